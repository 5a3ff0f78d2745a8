/*
 * Queues a render-target pass on the Director's renderer, fills it by visiting nodes, and later
 * draws the texture as one quad. The begin calls go through open(), which caches the renderer that
 * drawNode() and end() then use. A second begin before end() is ignored, so one end() closes the
 * pass.
 */
#include "engine/RenderTexture.h"

#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace bw {

RenderTexture* RenderTexture::create(int width, int height) {
    Texture2D* texture = Texture2D::createRenderTarget(width, height);
    if (!texture) return nullptr;
    auto* rt = new RenderTexture();
    rt->anchorPoint_ = Vec2(0.5f, 0.5f);
    rt->texture_ = texture;
    rt->setContentSize(texture->getContentSize());
    rt->autorelease();
    return rt;
}

void RenderTexture::open(const Color4F* clear) {
    if (drawing_) {
        logMessage(">>> render texture: begin while already drawing; ignored");
        return;
    }
    // Set even when there is no renderer, so begin and end still pair up headless.
    drawing_ = true;
    renderer_ = Director::getInstance()->getRenderer();
    if (renderer_) renderer_->beginRenderTarget(texture_.get(), clear);
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    const Color4F clear(r, g, b, a);
    // A pointer to this local is enough: beginRenderTarget copies the colour into its pass.
    open(&clear);
}

void RenderTexture::begin() {
    open(nullptr);
}

void RenderTexture::drawNode(Node* node) {
    if (!node || !drawing_ || !renderer_) return;
    node->visit(*renderer_, AffineTransform::identity());
}

void RenderTexture::end() {
    if (!drawing_) return;
    drawing_ = false;
    // The renderer may have been swapped since begin; only close what was opened.
    if (renderer_ && renderer_ == Director::getInstance()->getRenderer())
        renderer_->endRenderTarget();
    renderer_ = nullptr;
}

void RenderTexture::draw(Renderer& renderer, const AffineTransform& transform, float globalZ) {
    if (!texture_) return;
    const float w = contentSize_.width, h = contentSize_.height;
    Quad q;
    const Color4B color = premultipliedColor(displayedColor_, displayedOpacity_);
    // Texture v runs downward while y runs up: for a 100x50 node, the corner (0, 50) samples (0,
    // 0) and (100, 0) samples (1, 1).
    q.tl = {Vec2(0, h), color, Vec2(0, 0)};
    q.bl = {Vec2(0, 0), color, Vec2(0, 1)};
    q.tr = {Vec2(w, h), color, Vec2(1, 0)};
    q.br = {Vec2(w, 0), color, Vec2(1, 1)};
    renderer.addQuad(texture_.get(), BlendFunc::kPremultiplied, transformQuad(q, transform),
                     globalZ);
}

}  // namespace bw
