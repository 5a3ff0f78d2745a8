// GameDrawLine: one stroke on the playing layer, drawn under the finger as gold segments. When
// the finger lifts it shows a trail of star splashes and is dropped 0.75 s later; taking the
// object away takes the drawing away.
#pragma once

#include <vector>

#include "engine/DrawNode.h"
#include "engine/Math.h"
#include "engine/Ref.h"
#include "game/GameProperty.h"

class GameDrawLine : public bw::Ref {
  public:
    // Autoreleased; the draw node is already in `parent` (z-order 9).
    static GameDrawLine* create(bw::Node* parent);
    ~GameDrawLine() override;

    virtual bw::DrawNode* getDrawNodeLine() const { return drawNodeLine.get(); }
    virtual void setDrawNodeLine(bw::DrawNode* node) { drawNodeLine = node; }
    virtual std::vector<bw::Vec2> getArrPos() const { return arrPos; }
    virtual void setArrPos(const std::vector<bw::Vec2>& points) { arrPos = points; }
    BW_PROPERTY(bool, isOnRemove, IsOnRemove)
    BW_PROPERTY(bool, isCleanup, IsCleanup)

  public:
    void addPoint(bw::Vec2 point) { arrPos.push_back(point); }
    const std::vector<bw::Vec2>& points() const { return arrPos; }
    float getLineRadius() const { return lineRadius; }

    // Star splashes along the stroke: every 5th point (every n/10th on long strokes) and the last.
    void showStarSplash();
    // Marks the stroke as ending; 0.75 s later it may be dropped.
    void prepareToRemove();
    // The point indexes showStarSplash uses for a stroke of n points.
    static std::vector<int> splashIndexes(int n);

  private:
    explicit GameDrawLine(bw::Node* parent);

    bw::Node* nodeParent = nullptr;  // the playing layer; not owned
    float lineRadius = 5.0f;
    bw::RefPtr<bw::DrawNode> drawNodeLine;
    std::vector<bw::Vec2> arrPos;
};
