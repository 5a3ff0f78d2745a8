/*
 * Sizes full-window nodes to the window and turns a colour layer into one untextured quad. Scene
 * and Layer take their size from fillWindow, and LayerColor reaches it through Layer::init before
 * putting its own content size in place. LayerColor's init and both create functions that take a
 * colour end in the three-argument initWithColor. Drawing reads the displayed colour and opacity,
 * not the arguments given there.
 */
#include "engine/Scene.h"

#include "engine/Director.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"

namespace bw {
namespace {
void fillWindow(Node* node) {
    node->setIgnoreAnchorPointForPosition(true);
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setContentSize(Director::getInstance()->getWinSize());
}
}  // namespace

bool Scene::init() {
    fillWindow(this);
    return true;
}

bool Layer::init() {
    fillWindow(this);
    return true;
}

LayerColor* LayerColor::create(const Color4B& color) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color)) {
        // The layer has not been handed to autorelease yet, so a failed init must delete it here.
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    if (!layer->initWithColor(color, width, height)) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

bool LayerColor::init() {
    return initWithColor(Color4B(0, 0, 0, 0));
}

bool LayerColor::initWithColor(const Color4B& color) {
    const Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // The qualified call avoids virtual dispatch to LayerColor::init, which would lead back here
    // without end. It sets the window size, so it has to run before setContentSize.
    if (!Layer::init()) return false;
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

}  // namespace bw

namespace bw {

void LayerColor::draw(Renderer& renderer, const AffineTransform& transform, float globalZ) {
    const Size size = getContentSize();
    if (size.width <= 0 || size.height <= 0 || displayedOpacity_ == 0) return;
    // A layer the size of the window covers the whole screen, the margins around the design
    // area included (they are empty at the design aspect).
    Rect area(0, 0, size.width, size.height);
    const Director* director = Director::getInstance();
    if (size == director->getWinSize()) area = director->getVisibleRect();
    Quad q;
    q.tl.position = Vec2(area.getMinX(), area.getMaxY());
    q.bl.position = Vec2(area.getMinX(), area.getMinY());
    q.tr.position = Vec2(area.getMaxX(), area.getMaxY());
    q.br.position = Vec2(area.getMaxX(), area.getMinY());
    // The channels are scaled by the opacity to suit kPremultiplied: red 200 at opacity 128
    // becomes (200 * 128 + 127) / 255 = 100.
    q.tl.color = q.bl.color = q.tr.color = q.br.color =
        premultipliedColor(displayedColor_, displayedOpacity_);
    renderer.addQuad(nullptr, BlendFunc::kPremultiplied, transformQuad(q, transform), globalZ);
}

}  // namespace bw
