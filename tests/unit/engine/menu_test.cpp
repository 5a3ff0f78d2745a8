// Menus and sprite menu items: press, release, leaving the item, disabled items and menus,
// images per state, alignment, and a scene replaced from an item's callback.
#include <vector>

#include "engine/Menu.h"
#include "EngineFixture.h"
#include "engine/EventDispatcher.h"

namespace bw::test {
namespace {

Node* image(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

class MenuTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }

    // A 100 × 50 button centred on (x, y) of the scene, counting its activations.
    MenuItemSprite* button(Menu* menu, float x, float y, int* presses) {
        auto* item = MenuItemSprite::create(image(100, 50), image(100, 50), image(100, 50),
                                            [presses](Ref*) { ++*presses; });
        menu->addChild(item);
        item->setPosition(menu->convertToNodeSpace(Vec2(x, y)));
        return item;
    }

    Menu* addMenu() {
        Menu* menu = Menu::create();
        scene_->addChild(menu, 1, 9);
        return menu;
    }

    Scene* scene_ = nullptr;
};

TEST_F(MenuTest, PressShowsTheSelectedImageReleaseTheNormalOne) {
    Menu* menu = addMenu();
    int presses = 0;
    MenuItemSprite* item = button(menu, 200, 300, &presses);

    touch(TouchPhase::Began, 1, Vec2(210, 310));
    EXPECT_TRUE(item->isSelected());
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    touch(TouchPhase::Ended, 1, Vec2(210, 310));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
}

// A finger's path over a 100 × 50 button at (200, 300): it acts only for a touch that began on
// it and lifts on it, wherever the finger went between; the item shows pressed while the finger
// is on it.
TEST_F(MenuTest, ReleaseActivatesOnlyATouchBegunAndEndedOnTheItem) {
    struct Case {
        const char* what;
        std::vector<Vec2> path;  // down at the first point, moved through the rest, lifted at the last
        bool selectedBeforeLift;
        int presses;
    };
    const Case cases[] = {
        {"down and up on it", {Vec2(210, 310)}, true, 1},
        {"out of the item and released outside", {Vec2(200, 300), Vec2(400, 300)}, false, 0},
        {"out and back in again", {Vec2(200, 300), Vec2(400, 300), Vec2(240, 290)}, true, 1},
        {"begun off every item", {Vec2(600, 600), Vec2(200, 300)}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Menu* menu = addMenu();
        int presses = 0;
        MenuItemSprite* item = button(menu, 200, 300, &presses);
        touch(TouchPhase::Began, 1, c.path.front());
        for (std::size_t i = 1; i < c.path.size(); ++i) touch(TouchPhase::Moved, 1, c.path[i]);
        EXPECT_EQ(item->isSelected(), c.selectedBeforeLift);
        touch(TouchPhase::Ended, 1, c.path.back());
        EXPECT_EQ(presses, c.presses);
        EXPECT_FALSE(item->isSelected());
        menu->removeFromParentAndCleanup(true);
    }
}

TEST_F(MenuTest, DisabledItemsAndDisabledMenusIgnoreTouches) {
    Menu* menu = addMenu();
    int presses = 0;
    MenuItemSprite* item = button(menu, 200, 300, &presses);

    item->setEnabled(false);
    EXPECT_TRUE(item->getDisabledImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    tap(Vec2(200, 300));
    EXPECT_EQ(presses, 0);
    item->setEnabled(true);
    EXPECT_TRUE(item->getNormalImage()->isVisible());

    menu->setEnabled(false);
    tap(Vec2(200, 300));
    EXPECT_EQ(presses, 0);
    menu->setEnabled(true);
    tap(Vec2(200, 300));
    EXPECT_EQ(presses, 1);

    // Disabled while pressed (a popup opening): the release does nothing.
    touch(TouchPhase::Began, 1, Vec2(200, 300));
    menu->setEnabled(false);
    EXPECT_FALSE(item->isSelected());
    menu->setEnabled(true);
    touch(TouchPhase::Ended, 1, Vec2(200, 300));
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, MenuHiddenWhilePressedLetsGoOfItsItem) {
    Menu* menu = addMenu();
    int presses = 0;
    MenuItemSprite* item = button(menu, 200, 300, &presses);
    touch(TouchPhase::Began, 1, Vec2(200, 300));
    menu->setVisible(false);
    touch(TouchPhase::Ended, 1, Vec2(200, 300));  // a hidden button is not pressed
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(item->isSelected());
    EXPECT_TRUE(item->getNormalImage()->isVisible());
    menu->setVisible(true);
    tap(Vec2(200, 300));
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(item->isSelected());
}

TEST_F(MenuTest, MenuSwallowsTouchesOnItsItemsOnly) {
    Menu* menu = addMenu();
    int presses = 0;
    button(menu, 200, 300, &presses);
    int layerTouches = 0;
    auto* behind = EventListenerTouchAllAtOnce::create();
    behind->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++layerTouches; };
    director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(behind, scene_);
    tap(Vec2(200, 300));
    EXPECT_EQ(layerTouches, 0);
    tap(Vec2(600, 900));
    EXPECT_EQ(layerTouches, 1);
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, ItemTakesItsNormalImageAndMissingImagesFallBack) {
    Node* normal = image(120, 40);
    auto* toggle = MenuItemSprite::create(normal, nullptr);
    EXPECT_EQ(toggle->getContentSize(), Size(120, 40));
    EXPECT_EQ(normal->getAnchorPoint(), Vec2(0, 0));
    toggle->selected();
    EXPECT_TRUE(normal->isVisible());
    toggle->setEnabled(false);
    EXPECT_TRUE(normal->isVisible());

    Node* other = image(60, 60);
    toggle->setNormalImage(other);
    EXPECT_EQ(normal->getParent(), nullptr);
    EXPECT_EQ(toggle->getContentSize(), Size(60, 60));
}

TEST_F(MenuTest, AlignmentCentresItemsWithPadding) {
    auto* a = MenuItemSprite::create(image(100, 40), nullptr);
    auto* b = MenuItemSprite::create(image(50, 20), nullptr);
    auto* c = MenuItemSprite::create(image(100, 40), nullptr);
    b->setScale(2);  // scaled items count at their drawn size
    Menu* menu = Menu::create({a, b, c});
    expectNear(menu->getPosition(), Vec2(384, 512));
    menu->alignItemsHorizontallyWithPadding(10);
    // 100 + 100 + 100 + 2 × 10 = 320 wide.
    expectNear(a->getPosition(), Vec2(-110, 0));
    expectNear(b->getPosition(), Vec2(0, 0));
    expectNear(c->getPosition(), Vec2(110, 0));
    menu->alignItemsVerticallyWithPadding(5);
    // 40 + 40 + 40 + 2 × 5 = 130 high, first on top.
    expectNear(a->getPosition(), Vec2(0, 45));
    expectNear(b->getPosition(), Vec2(0, 0));
    expectNear(c->getPosition(), Vec2(0, -45));
}

TEST_F(MenuTest, OpacityCascadesToItemsAndImages) {
    Menu* menu = addMenu();
    int presses = 0;
    MenuItemSprite* item = button(menu, 100, 100, &presses);
    menu->setOpacity(128);
    EXPECT_EQ(item->getDisplayedOpacity(), 128);
    EXPECT_EQ(item->getNormalImage()->getDisplayedOpacity(), 128);
}

// A small item in the screen's corner still takes touches over the whole minimum size: what
// would pass the screen's edges is added on its inner side, and never past the item itself.
TEST_F(MenuTest, GrownTouchAreaOfACornerItemStaysOnTheScreen) {
    struct Floor {
        Floor() { Menu::setMinimumTouchSize(44); }  // one CSS pixel a point in this view
        ~Floor() { Menu::setMinimumTouchSize(0); }
    } floor;
    Menu* menu = addMenu();
    int presses = 0;
    auto* corner = MenuItemSprite::create(image(30, 30), nullptr, [&](Ref*) { ++presses; });
    corner->setAnchorPoint(Vec2(1, 1));
    menu->addChild(corner);
    corner->setPosition(menu->convertToNodeSpace(Vec2(768, 1024)));
    auto* middle = MenuItemSprite::create(image(30, 30), nullptr, [](Ref*) {});
    menu->addChild(middle);
    middle->setPosition(menu->convertToNodeSpace(Vec2(300, 300)));

    const Rect area = corner->getTouchRect();
    EXPECT_FLOAT_EQ(area.size.width, 44);
    EXPECT_FLOAT_EQ(area.size.height, 44);
    EXPECT_FLOAT_EQ(area.getMaxX(), 768);
    EXPECT_FLOAT_EQ(area.getMaxY(), 1024);
    // Away from the edges the area grows about the item's centre.
    const Rect free = middle->getTouchRect();
    EXPECT_FLOAT_EQ(free.getMidX(), 300);
    EXPECT_FLOAT_EQ(free.getMidY(), 300);
    EXPECT_FLOAT_EQ(free.size.width, 44);

    // 40 points in from the corner: off the item, inside its moved area.
    touch(TouchPhase::Began, 1, Vec2(728, 984));
    touch(TouchPhase::Ended, 1, Vec2(728, 984));
    EXPECT_EQ(presses, 1);
}

TEST_F(MenuTest, SceneReplacedFromAnItemCallback) {
    Scene* next = nullptr;
    const long before = Ref::liveCount();
    Menu* menu = addMenu();
    auto* play = MenuItemSprite::create(image(100, 50), image(100, 50), [&](Ref* sender) {
        next = Scene::create();
        director()->replaceScene(next);
        // The old scene, its menu and the pressed item are all still in place.
        EXPECT_EQ(director()->getRunningScene(), scene_);
        EXPECT_EQ(static_cast<Node*>(sender)->getParent(), menu);
    });
    menu->addChild(play);
    play->setPosition(menu->convertToNodeSpace(Vec2(384, 600)));
    AutoreleasePool::current().drain();
    touch(TouchPhase::Began, 1, Vec2(384, 600));
    touch(TouchPhase::Ended, 1, Vec2(384, 600));
    EXPECT_EQ(director()->getRunningScene(), next);
    EXPECT_EQ(director()->getEventDispatcher().getListenerCount(), 0u);
    // The old scene with everything on it is gone; only the new scene is left.
    EXPECT_EQ(Ref::liveCount(), before);
}

}  // namespace
}  // namespace bw::test
