// PlayingGuidance: the first game's lesson. On a store where no stroke was ever finished, the
// first container that arrives is answered by a small demonstration: its symbol drawn by a
// finger from the start dot along the arrow, and the line "Draw the symbol of a box to strike
// it". It goes with the player's first finished stroke, which the store remembers, so it never
// comes back. The game runs on beside it; only when the player has not drawn for five seconds
// does the game hold (nothing moves or spawns) until a finger comes down.
// The playing layer owns it, steps it from its own loop and tells it of strokes.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/DrawNode.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"

class GameManager;

class PlayingGuidance : public bw::Ref {
  public:
    // Null when the store has seen a stroke finished already (nothing to teach).
    static PlayingGuidance* createIfFirstGame(bw::Node* layer);
    ~PlayingGuidance() override;

    static constexpr float kHoldAfterSeconds = 5.0f;
    static constexpr int kTagOverlay = 77;
    // The fewest points of a stroke that is read (fewer make a tap, which teaches nothing).
    static constexpr std::size_t kFewestStrokePoints = 5;

    // Every frame of the playing loop: shows the lesson over the first container to arrive and
    // holds the game once the player has been idle for kHoldAfterSeconds.
    void step(float dt, GameManager* manager);
    // A finger came down: the game goes on.
    void strokeBegan(GameManager* manager);
    // A stroke was finished: the lesson is over for good.
    void strokeFinished(GameManager* manager);

    bool isShown() const { return overlay_.get() != nullptr; }
    bool isHolding() const { return holding_; }
    bool isDone() const { return done_; }
    // The shape the lesson draws (0 before it shows).
    int getShapeType() const { return shapeType_; }
    bw::Node* getOverlay() const { return overlay_.get(); }
    // The path the finger draws for a shape, about `centre` in layer space (y up).
    static std::vector<bw::Vec2> symbolPath(int shapeType, bw::Vec2 centre);

  private:
    explicit PlayingGuidance(bw::Node* layer) : layer_(layer) {}
    void _show(int shapeType, bw::Sprite* element);
    void _hide();
    void _animate(float dt);
    void _release(GameManager* manager);

    bw::Node* layer_ = nullptr;  // the playing layer; owns this
    bw::RefPtr<bw::Node> overlay_;
    bw::RefPtr<bw::Sprite> ring_;      // on the box the lesson is about, while it shows
    bw::DrawNode* ink_ = nullptr;      // child of the overlay
    bw::Sprite* finger_ = nullptr;     // child of the overlay
    std::vector<bw::Vec2> path_;       // the symbol, in layer space
    float clock_ = 0.0f;               // the demonstration's own time, looping
    std::size_t inkedTo_ = 0;          // the last point of path_ the ink reaches
    bool inked_ = false;               // whether the ink holds this demonstration's start
    float idle_ = 0.0f;                // since the lesson showed or the last finger came down
    int shapeType_ = 0;
    bool holding_ = false;
    bool done_ = false;
};
