// Autoplay: a player made of code, for tests, soak runs and demos. Once per frame, before the
// frame runs, it looks at the screen and posts touches through the Director as a finger would:
// it taps the play button, the weapon choice's go, spends level-up points and confirms,
// restarts after a game over, closes any other popup; in play it picks the lowest element and
// draws its shape as a human-like stroke (a template drawing at a varied size and slant, with
// jitter, over several frames). With an accuracy below 1 it sometimes draws another shape.
//
// It draws from its own generator, seeded apart, so that the game's random numbers are the same
// with or without it. It does not change the game's state except through touches.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "engine/Director.h"
#include "engine/EventListener.h"
#include "engine/Math.h"

class GameElement;

namespace bw {
class Node;
}

struct AutoplayDesc {
    float accuracy = 1.0f;  // chance that a stroke is the target's shape
    std::uint32_t seed = 1;
};

class Autoplay {
  public:
    explicit Autoplay(const AutoplayDesc& desc);

    // Posts this frame's touches (if any).
    void beforeFrame();

    int strokes() const { return strokes_; }
    // Strokes the recognizer read as the shape the player meant to draw.
    int recognised() const { return recognised_; }
    int levelUpsHandled() const { return levelUps_; }
    int gameOvers() const { return gameOvers_; }
    int popupsClosed() const { return popupsClosed_; }

    static constexpr int kTouchId = 7;

    // The visible element lowest on the field, not on its way out: the one to strike next.
    // Null when there is none (or no game).
    static GameElement* lowestElement();

  private:
    struct Event {
        bw::TouchPhase phase;
        bw::Vec2 position;
    };
    using Frame = std::vector<Event>;

    void decide();
    bool handlePopup(bw::Node* popup);
    void tap(bw::Node* button);
    void drawStroke();
    std::vector<bw::Vec2> makeStroke(int shapeType);
    void wait(int frames) { wait_ = frames; }

    AutoplayDesc desc_;
    std::mt19937 rng_;
    std::vector<Frame> queue_;  // frames still to post, in order
    std::size_t next_ = 0;
    int wait_ = 0;
    int gameOverSeen_ = 0;  // frames the game-over popup has been showing
    bw::Node* lastGameOver_ = nullptr;
    int strokes_ = 0;
    int recognised_ = 0;
    int levelUps_ = 0;
    int gameOvers_ = 0;
    int popupsClosed_ = 0;
};
