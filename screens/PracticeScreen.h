// PracticeScreen: the shapes without the falling boxes. The twenty symbols stand in a grid,
// weakest first (the fewest read right of those drawn, untried ones before them); one of them is
// the shape being practised (tap a cell to pick another). The player draws anywhere: the screen
// says what the stroke was read as, marks that cell (green when it is the practised shape, red
// when not) and counts the stroke for the practised shape ("read right / drawn", kept in the
// store). After a stroke, "Keep this drawing for <shape>" keeps it as the player's own drawing
// of the practised shape; "Forget my drawings" drops every one. The home button leaves.
#pragma once

#include <vector>

#include "engine/DrawNode.h"
#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class PracticeScreen : public bw::LayerColor {
  public:
    BW_CREATE_FUNC(PracticeScreen)
    static bw::Scene* scene();
    ~PracticeScreen() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Shape types in the order of the grid: weakest first, as the store has them now.
    static std::vector<int> weakestFirst();

    // A finished stroke of scene points: read, counted for the practised shape, answered.
    void _strokeFinished(const std::vector<bw::Vec2>& points);
    void _cbKeep(bw::Ref* sender);
    void _cbForget(bw::Ref* sender);
    void _cbHome(bw::Ref* sender);
    void _selectShape(int shapeType);

    int getPractisedShape() const { return practised_; }
    // The shape type the last stroke was read as (0: nothing read yet, or "Unknown").
    int getLastReadShape() const { return lastRead_; }
    const std::vector<int>& getGridOrder() const { return order_; }
    bw::Label* getAnswerLabel() const { return answer_; }
    bw::MenuItemSprite* getKeepButton() const { return keepButton_; }
    bw::Label* getKeepLabel() const { return keepLabel_; }
    bw::MenuItemSprite* getForgetButton() const { return forgetButton_; }
    bw::MenuItemSprite* getHomeButton() const { return homeButton_; }
    bw::Label* getHintLabel() const { return hint_; }
    // Keeps the hint clear of the home button as the screen changes shape (before drawing).
    void visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) override;
    // A shape's tile and its "read right / drawn" under it (null for no such shape).
    bw::Sprite* getTile(int shapeType) const;
    bw::Label* getTally(int shapeType) const;
    // The centre of a shape's cell, in the layer's space.
    bw::Vec2 cellCentre(int shapeType) const;

  protected:
    PracticeScreen() = default;

  private:
    struct Cell {
        int type = 0;
        bw::Sprite* background = nullptr;  // child of the layer
        bw::Label* tally = nullptr;
    };
    void _addGrid();
    void _addButtons();
    void _refreshCell(const Cell& cell);
    void _refreshKeep();
    void _placeHint();
    void _placeAnswer();
    Cell* cellOf(int shapeType);

    std::vector<int> order_;
    std::vector<Cell> cells_;
    int practised_ = 0;
    int lastRead_ = 0;
    std::vector<bw::Vec2> lastStroke_;  // the stroke a keep would keep; empty when none
    bool lastKept_ = false;

    int fingerId_ = -1;  // the finger drawing now, -1 when none
    std::vector<bw::Vec2> stroke_;
    bw::DrawNode* ink_ = nullptr;  // child: the stroke being drawn
    bw::EventListenerTouchAllAtOnce* touchListener_ = nullptr;  // retained while on stage

    bw::Label* answer_ = nullptr;
    bw::Label* hint_ = nullptr;  // child: "Tap a shape, then draw it anywhere"
    bw::Rect placedFor_;         // the visible rectangle the hint was placed for
    bw::Label* keepLabel_ = nullptr;
    bw::MenuItemSprite* keepButton_ = nullptr;
    bw::Node* wordMenu_ = nullptr;  // child: the keep and forget buttons
    bw::MenuItemSprite* forgetButton_ = nullptr;
    bw::MenuItemSprite* homeButton_ = nullptr;
};
