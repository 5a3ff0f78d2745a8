// The screen beyond the 768 × 1024 field. A window or a phone of another aspect than 3:4 shows
// the field whole and centred, and margins beside it (wider screens) or above and below it
// (taller ones). Owns the helpers that fill them: `MarginFill` repeats a picture into them,
// mirrored so every seam continues the picture, and `screenMargins` says how large they are.
// At 3:4 there are no margins and nothing here draws.
#pragma once

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

// Design points of screen beyond each edge of the field.
struct ScreenMargins {
    float left = 0, right = 0, top = 0, bottom = 0;
};
ScreenMargins screenMargins();

// A child of a sprite that draws mirrored copies of the sprite's picture into the margins, as
// far as the screen reaches, following its parent as it moves. Beside the picture the copies
// are whole; above and below it they repeat a band of it: `bandAbove` is the top share of the
// picture repeated upwards and `bandBelow` the bottom share repeated downwards (0: nothing
// drawn that way). The screen's size is read at every frame, so a resized window is filled.
class MarginFill : public bw::Node {
  public:
    // Adds the fill to `picture`; null when there is no picture.
    static MarginFill* attach(bw::Sprite* picture, float bandAbove = 1.0f, float bandBelow = 1.0f);
    // Only the copies above `picture` (a full-screen one), as a node of its own added to
    // `parent` at `zOrder`, so they can be drawn over what passes beneath: what enters the
    // field from above comes out from under them, as it comes in from the edge of a 3:4 screen.
    static MarginFill* coverAbove(bw::Sprite* picture, bw::Node* parent, int zOrder);

    void draw(bw::Renderer& renderer, const bw::AffineTransform& transform,
              float globalZ) override;

  private:
    MarginFill() = default;

    float bandAbove_ = 1.0f;
    float bandBelow_ = 1.0f;
    bw::RefPtr<bw::Sprite> source_;  // the picture when it is not the parent
    bool aboveOnly_ = false;
};
