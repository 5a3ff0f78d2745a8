// Sprites: a textured (or plain coloured) rectangle, and the sprite batch.
// A sprite shows a rectangle of a texture — usually a sprite frame of a pack — at its content
// size, which is the frame's original size; a trimmed frame sits at its offset inside it. An
// untextured sprite is a rectangle of its colour. Colour and opacity tint the texels; flipping
// mirrors the picture inside the content rectangle.
//
// The sprite batch is the node the game uses to load a texture (it keeps the texture retained);
// its children draw as any children do, and the renderer batches consecutive quads of one
// texture by itself.
#pragma once

#include <string>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"

namespace bw {

// The premultiplied vertex colour of a displayed colour and opacity.
inline Color4B premultipliedColor(const Color3B& c, std::uint8_t opacity) {
    const unsigned a = opacity;
    return Color4B(static_cast<std::uint8_t>((c.r * a + 127) / 255),
                   static_cast<std::uint8_t>((c.g * a + 127) / 255),
                   static_cast<std::uint8_t>((c.b * a + 127) / 255), opacity);
}

// Final: a parent draws its leaf sprites itself (see Node::visit); other drawing is a Node
// subclass's draw().
class Sprite final : public Node {
  public:
    // Untextured, zero size.
    static Sprite* create();
    // The whole image of a texture file (through the texture cache); null when it cannot load.
    static Sprite* create(const std::string& textureFile);
    static Sprite* createWithTexture(Texture2D* texture);
    // `rect` in texels, y down from the top of the texture.
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    // Null when the frame is null.
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null when the cache has no such frame (the cache logs the name once).
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    bool init() override;

    // --- frame and texture ---
    // Shows the frame: its texture, rectangle, rotation and offset; the content size becomes
    // the frame's original size. A null frame changes nothing.
    void setSpriteFrame(SpriteFrame* frame);
    // Through the sprite-frame cache; a name it does not hold changes nothing.
    void setSpriteFrame(const std::string& frameName);
    void setDisplayFrame(SpriteFrame* frame) { setSpriteFrame(frame); }
    // The frame shown, or null when the sprite shows a texture rectangle of its own.
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    bool isFrameDisplayed(const SpriteFrame* frame) const;

    // A texture without a rectangle yet shows the whole texture. Null makes the sprite plain.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // Shows `rect` (texels, y down) of the texture at its size; for an untextured sprite only
    // the size counts. The content size becomes the rectangle's size.
    void setTextureRect(const Rect& rect, bool rotated = false);
    void setTextureRect(const Rect& rect, bool rotated, const Size& untrimmedSize);
    const Rect& getTextureRect() const { return rect_; }
    bool isTextureRectRotated() const { return rotated_; }
    // Back to an untextured sprite of zero size.
    void clearImage();

    // --- look ---
    void setFlippedX(bool flipped) {
        if (flipped != flippedX_) localDirty_ = true;
        flippedX_ = flipped;
    }
    void setFlippedY(bool flipped) {
        if (flipped != flippedY_) localDirty_ = true;
        flippedY_ = flipped;
    }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendFunc(BlendFunc blend) { blend_ = blend; }
    BlendFunc getBlendFunc() const { return blend_; }

    // The quad in node space (points, y up) with texture coordinates and premultiplied
    // displayed colour; what draw() transforms and submits.
    Quad getQuad() const;

    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override {
        drawQuad(renderer, transform, globalZ);
    }

    // What visit() does for a sprite without children, called by the parent's visit.
    void visitLeaf(Renderer& renderer, const AffineTransform& parentTransform) {
        if (!visible_) return;
        const AffineTransform& p = parentTransform;
        if (rotation_ == 0 && scaleX_ == 1 && scaleY_ == 1 && isShift(p)) {
            // Shifted in a shifted parent, as most sprites are: its world transform is a
            // shift too, the same sums as the products below with their ones and zeros left out.
            const Vec2 anchor = getAnchorPointInPoints();
            Vec2 at = position_;
            if (ignoreAnchorPointForPosition_) at += anchor;
            drawShifted(renderer, (at.x - anchor.x) + p.tx, (at.y - anchor.y) + p.ty,
                        globalZOrder_);
            return;
        }
        drawQuad(renderer, p * getNodeToParentTransform(), globalZOrder_);
    }

  private:
    Sprite() {
        isSprite_ = true;
        plainVisit_ = true;
    }

    static bool isShift(const AffineTransform& t) {
        return t.a == 1 && t.b == 0 && t.c == 0 && t.d == 1;
    }
    inline void drawQuad(Renderer& renderer, const AffineTransform& t, float globalZ);
    // drawQuad under a shift by (tx, ty).
    inline void drawShifted(Renderer& renderer, float tx, float ty, float globalZ);

    // The rectangle's corners in node space and the texture coordinates of the quad's
    // corners, worked out again only after the picture, the flips or the content size change.
    struct Local {
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        TexCoord tl, bl, tr, br;
    };
    const Local& local() const {
        if (localDirty_ || !(localSize_ == contentSize_)) updateLocal();
        return local_;
    }
    void updateLocal() const;

    // A draw reads these, right after the node's own (see Node's members): the blend, the
    // texture, the corners and the rectangle's size.
    mutable bool localDirty_ = true;
    BlendFunc blend_ = BlendFunc::kPremultiplied;
    bool flippedX_ = false, flippedY_ = false;
    RefPtr<Texture2D> texture_;
    mutable Local local_;
    mutable Size localSize_;  // the content size local_ was worked out for
    Rect rect_;               // texels, y down, unrotated size

    bool rotated_ = false;
    RefPtr<SpriteFrame> frame_;
    Vec2 offset_;  // of the trimmed rectangle's centre, points
};

// Applies a transform to every corner of a node-space quad.
Quad transformQuad(const Quad& quad, const AffineTransform& transform);

void Sprite::drawShifted(Renderer& renderer, float tx, float ty, float globalZ) {
    if (rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const Local& l = local();
    RectQuad* out = renderer.addRectQuad(texture_.get(), blend_, globalZ);
    if (!out) return;
    out->x0 = l.x0 + tx;
    out->y0 = l.y0 + ty;
    out->x1 = l.x1 + tx;
    out->y1 = l.y1 + ty;
    out->color = premultipliedColor(displayedColor_, displayedOpacity_);
    out->tl = l.tl;
    out->bl = l.bl;
    out->tr = l.tr;
}

void Sprite::drawQuad(Renderer& renderer, const AffineTransform& t, float globalZ) {
    if (isShift(t)) {
        drawShifted(renderer, t.tx, t.ty, globalZ);
        return;
    }
    if (rect_.size.width <= 0 || rect_.size.height <= 0) return;
    const Local& l = local();
    if (t.b == 0 && t.c == 0) {
        // Scaled but not turned: still upright, its corners the same sums as below with the
        // zero terms left out.
        RectQuad* out = renderer.addRectQuad(texture_.get(), blend_, globalZ);
        if (!out) return;
        out->x0 = t.a * l.x0 + t.tx;
        out->y0 = t.d * l.y0 + t.ty;
        out->x1 = t.a * l.x1 + t.tx;
        out->y1 = t.d * l.y1 + t.ty;
        out->color = premultipliedColor(displayedColor_, displayedOpacity_);
        out->tl = l.tl;
        out->bl = l.bl;
        out->tr = l.tr;
        return;
    }
    Vertex* out = renderer.addQuadVertices(texture_.get(), blend_, globalZ);
    if (!out) return;
    const Color4B color = premultipliedColor(displayedColor_, displayedOpacity_);
    // The corners of a rectangle under an affine transform: each axis's share once, summed
    // in the order AffineTransform::apply sums them.
    const float ax0 = t.a * l.x0, ax1 = t.a * l.x1, bx0 = t.b * l.x0, bx1 = t.b * l.x1;
    const float cy0 = t.c * l.y0, cy1 = t.c * l.y1, dy0 = t.d * l.y0, dy1 = t.d * l.y1;
    out[0] = Vertex{Vec2(ax0 + cy1 + t.tx, bx0 + dy1 + t.ty), color, l.tl};
    out[1] = Vertex{Vec2(ax0 + cy0 + t.tx, bx0 + dy0 + t.ty), color, l.bl};
    out[2] = Vertex{Vec2(ax1 + cy1 + t.tx, bx1 + dy1 + t.ty), color, l.tr};
    out[3] = Vertex{Vec2(ax1 + cy0 + t.tx, bx1 + dy0 + t.ty), color, l.br};
}

class SpriteBatchNode : public Node {
  public:
    // Loads the texture through the texture cache; null when it cannot be loaded. The capacity
    // is a size hint only.
    static SpriteBatchNode* create(const std::string& textureFile, int capacity = 29);
    static SpriteBatchNode* createWithTexture(Texture2D* texture, int capacity = 29);
    Texture2D* getTexture() const { return texture_.get(); }
    int getCapacity() const { return capacity_; }

  private:
    SpriteBatchNode() = default;
    RefPtr<Texture2D> texture_;
    int capacity_ = 0;
};

}  // namespace bw
