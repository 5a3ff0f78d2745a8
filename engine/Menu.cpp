/*
 * Turns touches into button presses. A menu registers one touch listener when it enters the stage,
 * and the listener's four callbacks drive a small state: whether a touch is tracked, which one,
 * and the item it now presses. The item is looked up again on each move, told when it gains or
 * loses the press, and activated last, after the state has been cleared. Leaving the stage,
 * disabling the menu or removing the pressed item ends the press without activating anything.
 * Sprite items mirror their state by showing one of their image children.
 */
#include "engine/Menu.h"

#include <algorithm>
#include <cassert>

#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Touch.h"

namespace bw {

// --- MenuItem --------------------------------------------------------------------------------

MenuItem::MenuItem(MenuCallback callback) : callback_(std::move(callback)) {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
}

MenuItem* MenuItem::create(MenuCallback callback) {
    auto* item = new MenuItem(std::move(callback));
    item->autorelease();
    return item;
}

void MenuItem::activate() {
    if (!enabled_ || !callback_) return;
    // The callback may remove the item (or replace the scene); keep both alive until it returns.
    RefPtr<MenuItem> hold(this);
    // Runs a copy, so a callback that calls setCallback on this item does not replace the function
    // object being executed.
    MenuCallback callback = callback_;
    callback(this);
}

void MenuItem::selected() {
    selected_ = true;
}

void MenuItem::unselected() {
    selected_ = false;
}

void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

bool MenuItem::hitTest(Vec2 worldPoint) const {
    // Testing in the item's own space keeps the test exact for rotated and scaled items, where
    // world-space bounds would take in too much.
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(0, 0, contentSize_.width, contentSize_.height).containsPoint(local);
}

Rect MenuItem::getTouchRect() const {
    const Vec2 corners[4] = {convertToWorldSpace(Vec2(0, 0)),
                             convertToWorldSpace(Vec2(contentSize_.width, 0)),
                             convertToWorldSpace(Vec2(0, contentSize_.height)),
                             convertToWorldSpace(Vec2(contentSize_.width, contentSize_.height))};
    // Starts as a zero-sized box on one corner and is stretched over the others, which gives the
    // world bounds under any rotation.
    Rect box(corners[0], Size());
    for (const Vec2& c : corners) box = box.unionWithRect(Rect(c, Size()));
    const View* view = Director::getInstance()->getView();
    const float cssPerPoint = view ? view->getCssPixelsPerPoint() : 1.0f;
    // Converts CSS pixels to points: a minimum of 44 at 2 CSS pixels per point is 22 points.
    // Without a view, or with a scale that is not positive, one point counts as one pixel.
    const float least = Menu::getMinimumTouchSize() / (cssPerPoint > 0 ? cssPerPoint : 1.0f);
    // On a very small screen the floor would dwarf the item: it grows twice its size at most.
    const float w = std::max(box.size.width, std::min(least, box.size.width * 2));
    // With a floor of 44, a height of 10 grows to 20, 30 grows to 44, and 60 stays as it is.
    const float h = std::max(box.size.height, std::min(least, box.size.height * 2));
    Rect area(box.getMidX() - w / 2, box.getMidY() - h / 2, w, h);
    // What the growth would put past the screen's edge (an item in a corner) it adds on the
    // inner side instead, never past the item's own rectangle.
    const Rect screen = Director::getInstance()->getVisibleRect();
    // Returns the shift along one axis. An item at 0..10 grown to -5..15 on a screen starting at 0
    // moves by 5 to 0..20. An item at -3..7 grown to -8..12 moves by 5, not 8, so its own low edge
    // stays covered.
    const auto inward = [](float low, float high, float screenLow, float screenHigh, float ownLow,
                           float ownHigh) {
        if (low < screenLow) return std::max(0.0f, std::min(screenLow - low, ownLow - low));
        if (high > screenHigh) return -std::max(0.0f, std::min(high - screenHigh, high - ownHigh));
        return 0.0f;
    };
    area.origin.x += inward(area.getMinX(), area.getMaxX(), screen.getMinX(), screen.getMaxX(),
                            box.getMinX(), box.getMaxX());
    area.origin.y += inward(area.getMinY(), area.getMaxY(), screen.getMinY(), screen.getMaxY(),
                            box.getMinY(), box.getMaxY());
    return area;
}

// --- MenuItemSprite --------------------------------------------------------------------------

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, MenuCallback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       MenuCallback callback) {
    auto* item = new MenuItemSprite(std::move(callback));
    item->setNormalImage(normal);
    item->setSelectedImage(selected);
    item->setDisabledImage(disabled);
    item->autorelease();
    return item;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image) {
    if (slot == image) return;
    // This gives up the item's reference to the old image, so a caller who wants to reuse that
    // image must hold its own.
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        // An image already used elsewhere is moved here.
        if (image->getParent()) image->removeFromParentAndCleanup(false);
        // With its lower left corner on the item's origin, the normal image covers exactly the
        // content rectangle that hitTest checks.
        image->setAnchorPoint(Vec2(0, 0));
        image->setPosition(Vec2(0, 0));
        addChild(image);
    }
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normal_, image);
    // Clearing the normal image leaves the last size in place, so the item keeps its touch area.
    if (normal_) setContentSize(normal_->getContentSize());
    updateImages();
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image);
    updateImages();
}

void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabled_, image);
    updateImages();
}

// A disabled item never shows the selected image, even if it has no disabled one. Just the chosen
// image is left visible; with no normal image to fall back on, none may be.
void MenuItemSprite::updateImages() {
    Node* shown = normal_;
    if (!enabled_ && disabled_) {
        shown = disabled_;
    } else if (enabled_ && selected_ && selectedImage_) {
        shown = selectedImage_;
    }
    for (Node* image : {normal_, selectedImage_, disabled_})
        if (image) image->setVisible(image == shown);
}

void MenuItemSprite::selected() {
    // The base class changes the flag first, because updateImages picks the image from it.
    MenuItem::selected();
    updateImages();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImages();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImages();
}

// --- Menu ------------------------------------------------------------------------------------

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    auto* menu = new Menu();
    if (!menu->initWithArray(items)) {
        // The menu has not been autoreleased yet, so it is deleted directly.
        delete menu;
        return nullptr;
    }
    menu->autorelease();
    return menu;
}

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width / 2, win.height / 2));
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    // Rising z puts later items in front, where they are also hit first. Null entries are skipped
    // and use up no z.
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);

    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(true);
    // The callbacks hold a bare pointer to the menu, which is why both onExit and the destructor
    // take the listener out of the dispatcher.
    listener_->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
    return true;
}

Menu::~Menu() {
    if (listener_)
        Director::getInstance()->getEventDispatcher().removeEventListener(listener_.get());
}

void Menu::addChild(Node* child, int localZOrder, int tag) {
    assert(dynamic_cast<MenuItem*>(child) && "a menu holds menu items only");
    // The assert disappears in release builds, but this check still refuses other nodes.
    // itemForTouch relies on it when it casts children without checking.
    if (!dynamic_cast<MenuItem*>(child)) return;
    Layer::addChild(child, localZOrder, tag);
}

void Menu::removeChild(Node* child, bool cleanupToo) {
    if (child && child == selectedItem_.get()) {
        // Ends the press before the item goes, so the rest of that touch cannot activate it.
        selectedItem_ = nullptr;
        tracking_ = false;
    }
    Layer::removeChild(child, cleanupToo);
}

void Menu::onEnter() {
    Layer::onEnter();
    auto& dispatcher = Director::getInstance()->getEventDispatcher();
    // The listener is added on entering, not at creation, and the check prevents a second
    // registration.
    if (listener_ && !listener_->isRegistered())
        dispatcher.addEventListenerWithSceneGraphPriority(listener_.get(), this);
}

void Menu::onExit() {
    if (tracking_ && selectedItem_) selectedItem_->unselected();
    tracking_ = false;
    selectedItem_ = nullptr;
    if (listener_)
        Director::getInstance()->getEventDispatcher().removeEventListener(listener_.get());
    Layer::onExit();
}

void Menu::setEnabled(bool enabled) {
    enabled_ = enabled;
    // Disabling in mid-press drops the press for good: enabling the menu again before the finger
    // lifts does not bring it back.
    if (!enabled && tracking_) {
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        tracking_ = false;
    }
}

namespace {
// Compares addresses only and never reads through the touch, so a remembered pointer may be
// checked after its touch has gone.
bool isClaimed(const EventListenerTouchOneByOne& listener, const Touch* touch) {
    const auto& claimed = listener.getClaimedTouches();
    return std::find(claimed.begin(), claimed.end(), touch) != claimed.end();
}
}  // namespace

float Menu::minimumTouchSize_ = 0;

// Looks twice: first for an item whose own rectangle holds the point, then, if a minimum size is
// set, among the grown areas. A neighbour's grown area therefore never takes a touch from an item
// that is hit directly.
MenuItem* Menu::itemForTouch(const Touch* touch) const {
    // Front-most first: the last drawn child wins where items overlap.
    const auto& items = getChildren();
    const Vec2 at = touch->getLocation();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = static_cast<MenuItem*>(*it);
        if (item->isVisible() && item->isEnabled() && item->hitTest(at)) return item;
    }
    if (minimumTouchSize_ <= 0) return nullptr;
    MenuItem* nearest = nullptr;
    float best = 0;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        auto* item = static_cast<MenuItem*>(*it);
        if (!item->isVisible() || !item->isEnabled()) continue;
        const Rect area = item->getTouchRect();
        if (!area.containsPoint(at)) continue;
        const float d = at.distance(Vec2(area.getMidX(), area.getMidY()));
        // The strict comparison keeps the front-most item when two centres are equally near.
        if (!nearest || d < best) nearest = item, best = d;
    }
    return nearest;
}

bool Menu::touchBegan(Touch* touch) {
    if (tracking_ && !isClaimed(*listener_, tracked_)) {
        // The end of the last touch never reached us (hidden or paused meanwhile).
        if (selectedItem_) selectedItem_->unselected();
        selectedItem_ = nullptr;
        tracking_ = false;
    }
    // A second finger is turned away while the first is tracked, so one menu has one pressed item
    // at most.
    if (!enabled_ || !visible_ || tracking_) return false;
    MenuItem* item = itemForTouch(touch);
    if (!item) return false;
    tracking_ = true;
    tracked_ = touch;
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::touchMoved(Touch* touch) {
    if (!tracking_) return;
    MenuItem* item = enabled_ ? itemForTouch(touch) : nullptr;
    if (item == selectedItem_.get()) return;
    if (selectedItem_) selectedItem_->unselected();
    // May become null when the finger slides off. Tracking goes on, so sliding back onto an item
    // selects it again.
    selectedItem_ = item;
    if (item) item->selected();
}

void Menu::touchEnded(Touch* touch) {
    (void)touch;
    if (!tracking_) return;
    tracking_ = false;
    // The press is taken out of the menu before any item code runs, so a callback finds the menu
    // idle and may remove the item, which this reference keeps alive.
    RefPtr<MenuItem> item = std::move(selectedItem_);
    selectedItem_ = nullptr;
    if (!item) return;
    item->unselected();
    // Checked after unselected(), since an override may have taken the item out or disabled the
    // menu.
    if (enabled_ && item->getParent() == this) item->activate();
}

void Menu::touchCancelled(Touch* touch) {
    (void)touch;
    if (selectedItem_) selectedItem_->unselected();
    selectedItem_ = nullptr;
    tracking_ = false;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starting at minus one padding cancels the one added after the last item. Widths 20 and 30
    // with padding 5 total 55, so x starts at -27.5 and the centres land at -17.5 and 12.5. Hidden
    // items take up space too.
    float width = -padding;
    for (Node* child : getChildren())
        width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width / 2.0f;
    for (Node* child : getChildren()) {
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w / 2.0f, 0));
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* child : getChildren())
        height += child->getContentSize().height * child->getScaleY() + padding;
    // With y upward, the first child goes at the top. Heights 10 and 20 with padding 5 total 35,
    // so y starts at 17.5 and the centres land at 12.5 and -7.5. The half-height offsets rely on
    // the items' centred anchor.
    float y = height / 2.0f;
    for (Node* child : getChildren()) {
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0, y - h / 2.0f));
        y -= h + padding;
    }
}

}  // namespace bw
