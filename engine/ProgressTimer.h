// The bar progress timer: shows the part of a sprite its percentage says.
// The midpoint is where the bar grows from (fractions of the sprite, (0, 0) lower-left) and the
// bar change rate says along which axes it grows ((1, 0): horizontally only; an axis with rate
// 0 is always shown whole). At p percent the shown rectangle is p/100 of the sprite along each
// growing axis, kept around the midpoint and pushed back inside the sprite when it would leave
// it. The timer takes the sprite's content size; the sprite itself is drawn by the timer (it is
// not a child), with the sprite's colour and the two opacities multiplied.
#pragma once

#include "engine/Node.h"
#include "engine/Sprite.h"

namespace bw {

class ProgressTimer : public Node {
  public:
    enum class Type { Radial, Bar };

    // Null when the sprite is null. Starts as a bar at 0 percent.
    static ProgressTimer* create(Sprite* sprite);

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    void setMidpoint(Vec2 midpoint);
    Vec2 getMidpoint() const { return midpoint_; }
    void setBarChangeRate(Vec2 rate);
    Vec2 getBarChangeRate() const { return barChangeRate_; }
    // Clamped to [0, 100].
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }

    // The shown part as fractions of the sprite: (minX, minY) to (maxX, maxY) in [0, 1]; an
    // empty rectangle when nothing shows.
    Rect getShownFraction() const;
    // The node-space quad drawn, if any.
    bool getShownQuad(Quad* out) const;

    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override;

  private:
    ProgressTimer() { plainVisit_ = true; }

    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_ = Vec2(0.5f, 0.5f);
    Vec2 barChangeRate_ = Vec2(1, 1);
    float percentage_ = 0;
};

}  // namespace bw
