// PicturedNode: what a node that draws a sprite's picture as its own, reshaped, shows and where
// (the level-up board with its stripes moved to parted rows), for whoever measures the screen
// as the player sees it (the browser page's layout report). It owns nothing and draws nothing.
#pragma once

#include "engine/Math.h"
#include "engine/Sprite.h"

namespace screens {

class PicturedNode {
  public:
    virtual ~PicturedNode() = default;
    // The sprite whose picture is drawn (its frame names the picture), not itself on show.
    virtual const bw::Sprite* getPicture() const = 0;
    // What is drawn of it, in the node's own space, at the node's scale.
    virtual bw::Rect getDrawnRect() const = 0;
};

}  // namespace screens
