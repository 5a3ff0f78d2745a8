// PopupParent: see the header.
#include "screens/PopupParent.h"

#include <algorithm>
#include <limits>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "gameplay/GameManager.h"

// Runs a popup's life on stage and chooses how large it is drawn. initPopup builds the contents
// through the subclass hooks; onEnter then takes a touch listener and pauses the owner, and onExit
// undoes both. Each visit compares the visible rectangle with the one last fitted and, when they
// differ, lets _fitToScreen lay the popup out again. _place then measures the children and picks a
// magnification, from which the scale of a nested popup is derived.
PopupParent::~PopupParent() {
    if (touchListener_) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener_);
        touchListener_->release();
    }
}

// owner_ is set last, so the three hooks run while getOwner still gives null and must not rely on
// it.
bool PopupParent::initPopup(bw::Node* owner) {
    if (!bw::Layer::init()) return false;
    _initData();
    _initBg();
    _initView();
    const bw::Size size = Common::getScreenSize();
    if (!initWithColor(_bgColor(), size.width, size.height)) return false;
    owner_ = owner;
    return true;
}

void PopupParent::onEnter() {
    bw::Node::onEnter();
    bw::logMessage(">>>Enter Popup %s...", _getName().c_str());
    touchListener_ = bw::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](bw::Touch* t, bw::Event* e) {
        return onTouchBegan(t, e);
    };
    touchListener_->onTouchMoved = [this](bw::Touch* t, bw::Event* e) { onTouchMoved(t, e); };
    touchListener_->onTouchEnded = [this](bw::Touch* t, bw::Event* e) { onTouchEnded(t, e); };
    // The popup keeps its own reference, so touchListener_ stays valid until onExit or the
    // destructor releases it.
    touchListener_->retain();
    bw::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        touchListener_, this);
    Common::layerPause(owner_);
    if (isTriggerPauseAndResume() && CommonGame::gManager) CommonGame::gManager->pauseGame();
}

void PopupParent::onExit() {
    if (touchListener_) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener_);
        touchListener_->release();
        // Cleared so that the destructor does not release the listener a second time.
        touchListener_ = nullptr;
    }
    bw::Node::onExit();
    bw::logMessage(">>>Exit Popup %s...", _getName().c_str());
    Common::layerResume(owner_);
    if (isTriggerPauseAndResume() && CommonGame::gManager) CommonGame::gManager->resumeGame();
}

namespace {

// What a popup shows, in its own space: the boxes of its children and of its menus' items (a
// menu itself spans the window), nested popups aside; and the smallest button side and label em.
struct PopupContent {
    // Means nothing until `any` is true. The two minimums below start at the largest float, which
    // _place reads as "none found".
    bw::Rect box;
    bool any = false;
    float smallestButton = std::numeric_limits<float>::max();
    float smallestLabelCss = std::numeric_limits<float>::max();

    void add(const bw::Rect& r) {
        box = any ? box.unionWithRect(r) : r;
        any = true;
    }
};

// A hidden node hides its whole subtree from the measurement. Labels in a screen corner do count
// here, though contentOf leaves their boxes out.
void gatherLabels(const bw::Node* node, PopupContent& content) {
    if (!node->isVisible()) return;
    if (const auto* label = dynamic_cast<const bw::Label*>(node)) {
        if (!label->getString().empty())
            content.smallestLabelCss = std::min(
                content.smallestLabelCss, label->getScreenTextSize(label->getNodeToWorldTransform()));
    }
    for (const bw::Node* child : node->getChildren())
        if (child->getTag() != PopupParent::kTagPopup) gatherLabels(child, content);
}

PopupContent contentOf(const bw::Node* popup) {
    PopupContent content;
    for (const bw::Node* child : popup->getChildren()) {
        if (!child->isVisible() || child->getTag() == PopupParent::kTagPopup ||
            child->getName() == PopupParent::kNameScreenCorner)
            continue;
        if (dynamic_cast<const bw::Menu*>(child)) {
            // Item boxes are in the menu's space, so they are carried into the popup's before
            // being joined with the rest.
            const bw::AffineTransform toPopup = child->getNodeToParentTransform();
            for (const bw::Node* item : child->getChildren()) {
                if (!item->isVisible()) continue;
                const bw::Rect r = toPopup.apply(item->getBoundingBox());
                content.add(r);
                content.smallestButton = std::min({content.smallestButton, r.size.width, r.size.height});
            }
            continue;
        }
        const bw::Size size = child->getContentSize();
        if (size.width > 0 && size.height > 0) content.add(child->getBoundingBox());
    }
    gatherLabels(popup, content);
    return content;
}

}  // namespace

void PopupParent::_fitToScreen() {
    bw::Director* director = bw::Director::getInstance();
    // Recorded first: visit compares against it, so the fit is not repeated until the screen
    // changes again.
    fittedFor_ = director->getVisibleRect();
    _arrange();
    if (!_canMagnify()) {
        // Laid out again for a shape that shows it as it is.
        if (magnification_ != 1.0f) {
            magnification_ = 1.0f;
            setScale(1.0f / parentMagnification());
            _onFitted();
        }
        return;
    }
    _place();
}

void PopupParent::_place() {
    bw::Director* director = bw::Director::getInstance();
    const bw::Size field = director->getWinSize();
    const bw::View* view = director->getView();
    const float cssPerPoint = view ? view->getCssPixelsPerPoint() : 1.0f;
    float wanted = 1.0f;
    // The half point absorbs rounding: a field 768 wide on a visible 768.4 has no room, and the
    // popup stays at 1.
    const bool room = fittedFor_.size.width > field.width + 0.5f ||
                      fittedFor_.size.height > field.height + 0.5f;
    // Labels are measured through the world transform, so the previous scale must go first or each
    // refit would build on the last.
    setScale(1.0f);
    const PopupContent content = contentOf(this);
    if (room && content.any && cssPerPoint > 0 && content.box.size.width > 0 &&
        content.box.size.height > 0) {
        // As large as the smallest words and buttons need...
        const float text = bw::Label::getMinimumTextSize();
        const float touch = bw::Menu::getMinimumTouchSize();
        // With a minimum of 12 and 0.3 CSS pixels per point, 28-point words show at 8.4, so need
        // is about 1.43.
        float need = text / (_smallestPicturedWord() * cssPerPoint);
        if (content.smallestButton < std::numeric_limits<float>::max())
            need = std::max(need, touch / (content.smallestButton * cssPerPoint));
        // (labels are measured as the popup's owners show them: at the magnification above)
        const float above = parentMagnification();
        if (content.smallestLabelCss < std::numeric_limits<float>::max() && content.smallestLabelCss > 0)
            need = std::max(need, text / (content.smallestLabelCss / above));
        // ...as far as the screen has room around the field's centre.
        const bw::Vec2 centre(field.width * 0.5f, field.height * 0.5f);
        // Growth is about the centre, so the farther side decides. For a centre at 384 and a box
        // from 84 to 734, halfW is 350; a visible width of 1000 then allows 500 / 350, about 1.43.
        const float halfW = std::max(centre.x - content.box.getMinX(), content.box.getMaxX() - centre.x);
        const float halfH = std::max(centre.y - content.box.getMinY(), content.box.getMaxY() - centre.y);
        const float fit = std::min(halfW > 0 ? fittedFor_.size.width * 0.5f / halfW : need,
                                   halfH > 0 ? fittedFor_.size.height * 0.5f / halfH : need);
        // The 0.98 leaves a small margin at the screen's edge. The result is never below 1, even
        // where the contents already overfill the screen.
        wanted = std::clamp(std::min(need, _largestMagnification()), 1.0f, std::max(1.0f, fit * 0.98f));
    }
    magnification_ = wanted;
    // A nested popup is drawn inside the one beneath: it takes that one's magnification along.
    setScale(wanted / parentMagnification());
    _onFitted();
}

// Only the nearest popup above counts, because its magnification is already the total on screen.
// Inside one shown at 1.5, a popup wanting 2 is scaled by 1.33.
float PopupParent::parentMagnification() const {
    for (const bw::Node* p = getParent(); p; p = p->getParent())
        if (const auto* popup = dynamic_cast<const PopupParent*>(p)) return popup->getMagnification();
    return 1.0f;
}

// Fitting happens just before drawing, so a change of screen shape shows in the same frame.
void PopupParent::visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) {
    if (bw::Director::getInstance()->getVisibleRect() != fittedFor_) _fitToScreen();
    bw::LayerColor::visit(renderer, parentTransform);
}

// Reports the touch as not taken; a subclass that wants to hold touches overrides this, as
// PopupMore does.
bool PopupParent::onTouchBegan(bw::Touch*, bw::Event*) {
    touchProcess();
    return false;
}
