// Buttons: the menu (a full-window layer that tracks one touch at a time) and its items.
// Owns: which item a touch is pressing, item states (normal, selected, disabled) and the item
// layouts. An item is selected when a touch begins inside it, follows the touch (leaving the
// item unselects it, entering another selects that one), and is activated when the touch ends
// inside it. Disabled items and a disabled menu ignore touches.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/Scene.h"

namespace bw {

class EventListenerTouchOneByOne;
class Touch;

// The sender is the item.
using MenuCallback = std::function<void(Ref* sender)>;

class MenuItem : public Node {
  public:
    static MenuItem* create(MenuCallback callback = {});

    // Runs the callback when the item is enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    bool isSelected() const { return selected_; }
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    void setCallback(MenuCallback callback) { callback_ = std::move(callback); }
    // True when a point in world space lies on the item's content rectangle.
    bool hitTest(Vec2 worldPoint) const;
    // The world-space area that takes the item's touches: its content rectangle's bounds,
    // grown about their centre to the menus' minimum touch size where smaller (to twice their
    // own size at most).
    Rect getTouchRect() const;

  protected:
    explicit MenuItem(MenuCallback callback);

    MenuCallback callback_;
    bool selected_ = false;
    bool enabled_ = true;
};

// An item drawn by up to three image nodes: normal, selected (pressed) and disabled. The item
// takes the normal image's size; a missing selected or disabled image shows the normal one.
class MenuItemSprite : public MenuItem {
  public:
    static MenuItemSprite* create(Node* normal, Node* selected, MenuCallback callback = {});
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled,
                                  MenuCallback callback = {});

    void setNormalImage(Node* image);
    void setSelectedImage(Node* image);
    void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normal_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabled_; }

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

  private:
    explicit MenuItemSprite(MenuCallback callback) : MenuItem(std::move(callback)) {}
    void replaceImage(Node*& slot, Node* image);
    void updateImages();

    Node* normal_ = nullptr;  // children of the item
    Node* selectedImage_ = nullptr;
    Node* disabled_ = nullptr;
};

class Menu : public Layer {
  public:
    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    static Menu* createWithArray(const std::vector<MenuItem*>& items);

    // Centred on the window, no items.
    bool init() override;
    bool initWithArray(const std::vector<MenuItem*>& items);

    // Only menu items may be added.
    using Node::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }

    // Side by side, centred on the menu's origin, `padding` points apart (default 5).
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(5); }
    void alignItemsHorizontallyWithPadding(float padding);
    // Top to bottom, centred on the menu's origin.
    void alignItemsVertically() { alignItemsVerticallyWithPadding(5); }
    void alignItemsVerticallyWithPadding(float padding);

    void onEnter() override;
    void onExit() override;
    ~Menu() override;

    MenuItem* getSelectedItem() const { return selectedItem_.get(); }

    // The smallest touch area, in CSS pixels a side, of every menu item (0, the default: the
    // item's content rectangle). A touch off every item's own rectangle but inside grown areas
    // goes to the item whose centre is nearest.
    static void setMinimumTouchSize(float cssPixels) { minimumTouchSize_ = cssPixels; }
    static float getMinimumTouchSize() { return minimumTouchSize_; }

  protected:
    Menu() = default;

  private:
    static float minimumTouchSize_;

    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);
    MenuItem* itemForTouch(const Touch* touch) const;

    bool enabled_ = true;
    bool tracking_ = false;
    const Touch* tracked_ = nullptr;  // claimed by our listener while tracking_
    RefPtr<MenuItem> selectedItem_;
    RefPtr<EventListenerTouchOneByOne> listener_;
};

}  // namespace bw
