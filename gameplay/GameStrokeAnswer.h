// GameStrokeAnswer: the game's answer to one stroke, shown small where the stroke ended. The
// symbol the stroke was read as, in the containers' icon style, fades in over half a second:
// bright when weapons leave for it, dimmed (with a soft miss sound) when no container shows
// that shape, and a "?" when the stroke was too short or read as nothing. It then fades away
// and removes itself. Any screen that reads strokes shows its answers through this.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/Node.h"

enum class StrokeAnswer {
    Hit,          // weapons leave for the shape read
    NoContainer,  // a shape was read, but no container shows it
    Unread,       // too short to read, or read as nothing
};

// What the game made of one stroke: the shape type read (0 for none) and how many containers
// weapons left for.
struct StrokeReading {
    int shapeType = 0;
    std::size_t targets = 0;

    StrokeAnswer answer() const {
        if (shapeType <= 0) return StrokeAnswer::Unread;
        return targets > 0 ? StrokeAnswer::Hit : StrokeAnswer::NoContainer;
    }
};

class GameStrokeAnswer : public bw::Node {
  public:
    static constexpr float kFadeInSeconds = 0.5f;
    static constexpr float kHoldSeconds = 0.4f;
    static constexpr float kFadeOutSeconds = 0.3f;
    static constexpr float kRise = 40.0f;        // points above the stroke's end, clear of the finger
    static constexpr float kIconScale = 0.75f;   // of a container's icon
    static constexpr std::uint8_t kBright = 255;
    static constexpr std::uint8_t kDimmed = 110;
    static constexpr int kZOrder = 10;           // above the stroke being drawn
    static constexpr const char* kMissSound = "stroke_miss.mp3";
    static constexpr const char* kName = "stroke_answer";

    // Shows the answer in `parent` at `where` (the parent's coordinates, kept on the screen);
    // `shapeType` is ignored for an Unread answer. The node belongs to `parent`.
    static GameStrokeAnswer* show(bw::Node* parent, bw::Vec2 where, int shapeType,
                                  StrokeAnswer kind);

    StrokeAnswer getKind() const { return kind; }
    int getShapeType() const { return shapeType; }
    // The opacity the answer fades in to.
    std::uint8_t getShownOpacity() const { return kind == StrokeAnswer::NoContainer ? kDimmed : kBright; }

  private:
    GameStrokeAnswer(int shapeType, StrokeAnswer kind) : shapeType(shapeType), kind(kind) {}
    void build();

    int shapeType;
    StrokeAnswer kind;
};
