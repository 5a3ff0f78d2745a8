/*
 * Measures how far the visible rectangle reaches past the field, and draws mirrored copies of a
 * sprite into that space. A fill made by attach looks its picture up in its parent at each draw,
 * while one made by coverAbove holds the picture in source_ and hangs under another parent. Either
 * way draw builds quads in the picture's own space, shifts and flips them there, and only then
 * transforms them to the screen, dropping those that miss it.
 */
#include "game/ScreenMargins.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/Director.h"

ScreenMargins screenMargins() {
    const bw::Director* director = bw::Director::getInstance();
    const bw::Rect visible = director->getVisibleRect();
    const bw::Size field = director->getWinSize();
    ScreenMargins m;
    // A visible rectangle that starts at x -100 gives a left margin of 100; one that starts inside
    // the field gives 0.
    m.left = std::max(0.0f, -visible.getMinX());
    m.bottom = std::max(0.0f, -visible.getMinY());
    m.right = std::max(0.0f, visible.getMaxX() - field.width);
    m.top = std::max(0.0f, visible.getMaxY() - field.height);
    return m;
}

MarginFill* MarginFill::attach(bw::Sprite* picture, float bandAbove, float bandBelow) {
    if (!picture) return nullptr;
    auto* fill = new MarginFill();
    fill->autorelease();
    fill->bandAbove_ = std::clamp(bandAbove, 0.0f, 1.0f);
    fill->bandBelow_ = std::clamp(bandBelow, 0.0f, 1.0f);
    picture->addChild(fill, -1);
    return fill;
}

MarginFill* MarginFill::coverAbove(bw::Sprite* picture, bw::Node* parent, int zOrder) {
    if (!picture || !parent) return nullptr;
    auto* fill = new MarginFill();
    fill->autorelease();
    fill->source_ = picture;
    fill->aboveOnly_ = true;
    // With the picture's own row off as well, only upward bands remain, and bandAbove_ keeps its
    // default of 1, so they are whole pictures.
    fill->bandBelow_ = 0;
    // Placed as the picture is, so its space is the picture's.
    fill->setContentSize(picture->getContentSize());
    // Read once here: the fill does not follow a picture that is moved later.
    fill->setAnchorPoint(picture->getAnchorPoint());
    fill->setPosition(picture->getPosition());
    parent->addChild(fill, zOrder);
    return fill;
}

namespace {

// Only position and texture coordinates are blended; the rest of the vertex, colour included,
// comes from `from`.
bw::Vertex mix(const bw::Vertex& from, const bw::Vertex& to, float t) {
    bw::Vertex v = from;
    v.position = from.position + (to.position - from.position) * t;
    v.texCoord = from.texCoord.toVec2() + (to.texCoord.toVec2() - from.texCoord.toVec2()) * t;
    return v;
}

// The share [from, to] of the quad's height (0 at the bottom edge).
bw::Quad band(const bw::Quad& q, float from, float to) {
    bw::Quad b;
    b.bl = mix(q.bl, q.tl, from);
    b.br = mix(q.br, q.tr, from);
    b.tl = mix(q.bl, q.tl, to);
    b.tr = mix(q.br, q.tr, to);
    return b;
}

// The corners stay where they are and only their texture coordinates change places, so the picture
// flips within the same area.
void mirrorX(bw::Quad& q) {
    std::swap(q.tl.texCoord, q.tr.texCoord);
    std::swap(q.bl.texCoord, q.br.texCoord);
}

void mirrorY(bw::Quad& q) {
    std::swap(q.tl.texCoord, q.bl.texCoord);
    std::swap(q.tr.texCoord, q.br.texCoord);
}

void shift(bw::Quad& q, bw::Vec2 by) {
    for (bw::Vertex* v : {&q.tl, &q.bl, &q.tr, &q.br}) v->position = v->position + by;
}

}  // namespace

void MarginFill::draw(bw::Renderer& renderer, const bw::AffineTransform& transform,
                      float globalZ) {
    auto* picture = source_ ? source_.get() : dynamic_cast<bw::Sprite*>(getParent());
    if (!picture || !picture->getTexture()) return;
    const bw::Size size = picture->getContentSize();
    if (size.width <= 0 || size.height <= 0) return;
    // The renderer's world is the screen, from (0, 0) to the visible size.
    const bw::Size screenSize = bw::Director::getInstance()->getVisibleSize();
    const bw::Rect screen(0, 0, screenSize.width, screenSize.height);
    const bw::Rect placed = transform.apply(bw::Rect(0, 0, size.width, size.height));
    // Bounds the number of copies as well as the divisions below: a picture half a point wide on a
    // screen of 768 would need 1537 columns each way.
    if (placed.size.width < 1 || placed.size.height < 1) return;
    // This node sits at the picture's origin: its space is the picture's.
    bw::Quad whole = picture->getQuad();
    if (source_) {
        // A fill of its own is tinted by its own colour too.
        const bw::Color3B tint = getDisplayedColor();
        for (bw::Vertex* v : {&whole.tl, &whole.bl, &whole.tr, &whole.br}) {
            // A tint of 255 changes nothing; a channel of 200 under a tint of 128 becomes 100.
            v->color.r = static_cast<std::uint8_t>(v->color.r * tint.r / 255);
            v->color.g = static_cast<std::uint8_t>(v->color.g * tint.g / 255);
            v->color.b = static_cast<std::uint8_t>(v->color.b * tint.b / 255);
        }
    }

    // Rows: the picture's own row, then bands going up and down, each band mirrored against the
    // one before; every row is repeated sideways, mirrored, until the screen is covered.
    const int across = static_cast<int>(std::ceil(screen.size.width / placed.size.width)) + 1;
    auto drawRow = [&](const bw::Quad& row, float rowWorldHeight) {
        if (rowWorldHeight <= 0) return;
        for (int i = -across; i <= across; ++i) {
            bw::Quad q = row;
            if (i % 2 != 0) mirrorX(q);
            shift(q, bw::Vec2(size.width * static_cast<float>(i), 0));
            // Compared by address: the middle of the picture's own row is the picture itself,
            // drawn by the sprite, but the middle of a band row is still needed.
            if (i == 0 && &row == &whole) continue;
            const bw::Quad world = bw::transformQuad(q, transform);
            // All four corners count, since the transform may turn or flip the quad.
            const bw::Rect bounds = bw::Rect(world.bl.position, bw::Size())
                                        .unionWithRect(bw::Rect(world.tr.position, bw::Size()))
                                        .unionWithRect(bw::Rect(world.tl.position, bw::Size()))
                                        .unionWithRect(bw::Rect(world.br.position, bw::Size()));
            if (bounds.getMaxX() <= screen.getMinX() || bounds.getMinX() >= screen.getMaxX() ||
                bounds.getMaxY() <= screen.getMinY() || bounds.getMinY() >= screen.getMaxY())
                continue;
            renderer.addQuad(picture->getTexture(), picture->getBlendFunc(), world, globalZ);
        }
    };
    if (!aboveOnly_) drawRow(whole, placed.size.height);

    const float scaleY = placed.size.height / size.height;
    if (bandAbove_ > 0) {
        const float h = size.height * bandAbove_;
        const bw::Quad up = band(whole, 1.0f - bandAbove_, 1.0f);
        // The lower edge of the next band, in the picture's space. For a picture 1000 high at y 0,
        // unscaled, with bandAbove_ 0.25 and a screen 1200 high, the band at 750 moves up by 250
        // to cover 1000 to 1250, and the loop ends.
        float bottom = size.height;
        for (int j = 1; placed.getMinY() + bottom * scaleY < screen.getMaxY(); ++j) {
            bw::Quad q = up;
            shift(q, bw::Vec2(0, bottom - size.height * (1.0f - bandAbove_)));
            // The first band is flipped so that the picture's top edge meets itself; the second is
            // upright and meets the first in the same way.
            if (j % 2 != 0) mirrorY(q);
            drawRow(q, h * scaleY);
            bottom += h;
        }
    }
    if (bandBelow_ > 0) {
        const float h = size.height * bandBelow_;
        const bw::Quad down = band(whole, 0.0f, bandBelow_);
        float top = 0;
        for (int j = 1; placed.getMinY() + top * scaleY > screen.getMinY(); ++j) {
            bw::Quad q = down;
            // The band already lies from 0 to h, so this puts its upper edge at top: with h 250
            // the first copy covers -250 to 0.
            shift(q, bw::Vec2(0, top - h));
            if (j % 2 != 0) mirrorY(q);
            drawRow(q, h * scaleY);
            top -= h;
        }
    }
}
