// The more-games gallery and the one-time promotion invitation.
#include <algorithm>
#include <memory>

#include "screens/MainMenu.h"
#include "screens/PopupMore.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

class Promotion : public ScreensTest {
  protected:
    PopupMore* openMore() {
        SceneHandler::sharedSceneHandler()->runSceneWithID(1);
        frames(2);
        auto* menu = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
        EXPECT_NE(menu, nullptr);
        menu->_cbMore(nullptr);
        frames(1);
        return popup<PopupMore>();
    }
    std::vector<std::string> urls() const {
        std::vector<std::string> out;
        for (const HostCall& c : hostCalls)
            if (c.method == "openURL") out.push_back(c.args.at(0));
        return out;
    }
};

TEST_F(Promotion, TheArrowsDimAtEitherEndOfTheGallery) {
    PopupMore* more = openMore();
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(more->getLeftArrow()->getOpacity(), 50);
    EXPECT_EQ(more->getRightArrow()->getOpacity(), 255);
    const float w = director()->getWinSize().width;
    more->getTable()->setContentOffset(bw::Vec2(-w, 0));
    EXPECT_EQ(more->getLeftArrow()->getOpacity(), 255);
    EXPECT_EQ(more->getRightArrow()->getOpacity(), 255);
    more->getTable()->setContentOffset(bw::Vec2(-6 * w, 0));
    EXPECT_EQ(more->getRightArrow()->getOpacity(), 50) << "the seventh page is the last";
    more->getTable()->setContentOffset(bw::Vec2(0, 0));
    EXPECT_EQ(more->getLeftArrow()->getOpacity(), 50);
}

// The close button stays by the pages: in the field's top-right corner on a window taller or
// wider than the field (not in the screen's far corner), and on the screen where the gallery
// shows larger than the field (a phone on its side).
TEST_F(Promotion, TheCloseButtonStaysByThePagesOnEveryScreen) {
    bw::View* view = director()->getView();
    struct Shape {
        const char* name;
        bw::Size frame;
        bool phone;  // text and touch floors
    };
    for (const Shape& shape :
         {Shape{"3:4 window", {576, 768}, false}, Shape{"tall window", {400, 866}, false},
          Shape{"wide window", {1280, 720}, false}, Shape{"phone upright", {780, 1688}, true},
          Shape{"phone on its side", {1688, 780}, true}}) {
        SCOPED_TRACE(shape.name);
        const auto floors = showOn(shape.frame, shape.phone ? 2 : 1, shape.phone);
        PopupMore* more = openMore();
        ASSERT_NE(more, nullptr);
        frames(1);
        bw::MenuItemSprite* close = more->getCloseButton();
        const bw::Rect at =
            close->getParent()->getNodeToWorldTransform().apply(close->getBoundingBox());
        const bw::Rect screen = director()->getVisibleRect();
        EXPECT_TRUE(screen.containsPoint(bw::Vec2(at.getMinX(), at.getMinY())) &&
                    screen.containsPoint(bw::Vec2(at.getMaxX() - 0.5f, at.getMaxY() - 0.5f)))
            << "on the screen";
        const bw::Rect page = more->getTable()->getParent()->getNodeToWorldTransform().apply(
            more->getTable()->getBoundingBox());
        // At 3:4 the button stands in the field's corner, 1024 - 811 = 213 points above the
        // pages' top: no other screen puts it further away, across or up.
        const float scale = more->getNodeToWorldTransform().a;
        EXPECT_LE(at.getMaxY() - page.getMaxY(), 220.0f * std::max(1.0f, scale))
            << "button top " << at.getMaxY() << ", pages' top " << page.getMaxY();
        EXPECT_LE(at.getMaxX() - page.getMaxX(), 1.0f) << "not beyond the pages' right edge";
        more->removeFromParentAndCleanup(true);
        frames(1);
    }
    view->setFramePixelsPerCssPixel(1);
    view->setFrameSize(bw::Size(768, 1024));
}

// Real drags of several lengths and speeds: wherever the finger leaves the gallery, it glides
// to a page; a short quick flick turns one page, a slow short drag springs back.
TEST_F(Promotion, TheGalleryLandsOnAPageAfterEveryDrag) {
    PopupMore* more = openMore();
    ASSERT_NE(more, nullptr);
    bw::TableView* table = more->getTable();
    const float page = 768;
    const bw::Vec2 middle = table->convertToWorldSpace(bw::Vec2(table->getViewSize().width / 2, 300));
    const auto drag = [&](float dx, int steps) {
        touch(bw::TouchPhase::Began, 1, middle);
        for (int i = 1; i <= steps; ++i)
            touch(bw::TouchPhase::Moved, 1, middle + bw::Vec2(dx * i / steps, 0));
        touch(bw::TouchPhase::Ended, 1, middle + bw::Vec2(dx, 0));
        frames(20);  // the glide takes 0.15 s
    };
    struct Case { int startPage; float dx; int steps; int endPage; };
    // 10 steps are 0.18 s with the end: a flick; 40 steps are 0.68 s: a drag.
    for (Case c : {Case{0, -100, 10, 1}, Case{0, -100, 40, 0}, Case{0, -20, 4, 0},
                   Case{0, -500, 40, 1}, Case{0, -1000, 40, 1}, Case{0, -1200, 40, 2},
                   Case{0, -1200, 10, 2}, Case{3, 100, 10, 2}, Case{3, 300, 40, 3},
                   Case{0, 200, 10, 0}, Case{6, -200, 10, 6}, Case{6, 3000, 40, 2}}) {
        SCOPED_TRACE(testing::Message() << "from page " << c.startPage << ", " << c.dx << " in "
                                        << c.steps << " steps");
        table->setContentOffset(bw::Vec2(-page * c.startPage, 0));
        drag(c.dx, c.steps);
        EXPECT_FLOAT_EQ(table->getContentOffset().x, -page * c.endPage);
    }

    // The arrows turn a page, and say so with the click; a dimmed arrow at the end does nothing.
    table->setContentOffset(bw::Vec2(0, 0));
    const auto arrowCentre = [](bw::Sprite* arrow) {
        return arrow->getParent()->convertToWorldSpace(bw::Vec2(arrow->getBoundingBox().getMidX(),
                                                                arrow->getBoundingBox().getMidY()));
    };
    const int clicks = effectsPlayed("click.mp3");
    tap(arrowCentre(more->getLeftArrow()));
    frames(20);
    EXPECT_FLOAT_EQ(table->getContentOffset().x, 0);
    EXPECT_EQ(effectsPlayed("click.mp3"), clicks);
    for (int p = 1; p <= 2; ++p) {
        tap(arrowCentre(more->getRightArrow()));
        frames(20);
        EXPECT_FLOAT_EQ(table->getContentOffset().x, -page * p);
    }
    tap(arrowCentre(more->getLeftArrow()));
    frames(20);
    EXPECT_FLOAT_EQ(table->getContentOffset().x, -page);
    EXPECT_EQ(effectsPlayed("click.mp3"), clicks + 3);
    EXPECT_TRUE(urls().empty()) << "the arrows open nothing";
}

TEST_F(Promotion, APageOpensItsGameAndItsMarginOpensNothing) {
    PopupMore* more = openMore();
    ASSERT_NE(more, nullptr);
    bw::TableViewCell* first = more->getTable()->cellAtIndex(0);
    ASSERT_NE(first, nullptr);
    const int clicks = effectsPlayed("click.mp3");
    // The picture is narrower than its 768-point page: a touch beside it is on the margin.
    tap(first->convertToWorldSpace(bw::Vec2(4, 300)));
    EXPECT_TRUE(urls().empty());
    EXPECT_EQ(effectsPlayed("click.mp3"), clicks);
    tap(first->convertToWorldSpace(bw::Vec2(384, 300)));
    ASSERT_EQ(urls().size(), 1u);
    EXPECT_EQ(urls()[0], std::string("market://details?id=") + PopupMore::promotedPackage(1));
    EXPECT_EQ(PopupMore::promotedPackage(8), PopupMore::promotedPackage(6)) << "outside 1-7";
    EXPECT_EQ(PopupMore::promotedPackage(0), PopupMore::promotedPackage(6));

    // The back key takes it away (it answers that it closes on back).
    CommonJavaWrapper::sharedJavaWrapper()->callFunctionName(0, "", "");
    frames(5);
    EXPECT_EQ(popup<PopupMore>(), nullptr);
}

TEST_F(Promotion, TheInvitationShowsOnceWhateverTheAnswer) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(2);
    Common::showPromoGame();
    frames(1);
    auto* promo = popup<PopupPromo>();
    ASSERT_NE(promo, nullptr);
    EXPECT_EQ(promo->getLocalZOrder(), 1);
    press(promo->getNoButton());
    EXPECT_EQ(popup<PopupPromo>(), nullptr);
    EXPECT_TRUE(CommonStorage::sharedStorage()->getPromo());
    EXPECT_TRUE(urls().empty());
    Common::showPromoGame();
    frames(1);
    EXPECT_EQ(popup<PopupPromo>(), nullptr) << "answered once: never again";

    CommonStorage::sharedStorage()->setPromo(false);
    Common::showPromoGame();
    frames(1);
    ASSERT_NE(popup<PopupPromo>(), nullptr);
    CommonJavaWrapper::sharedJavaWrapper()->callFunctionName(0, "", "");
    frames(5);
    EXPECT_EQ(popup<PopupPromo>(), nullptr) << "the back key answers no";
    EXPECT_TRUE(CommonStorage::sharedStorage()->getPromo());
}

}  // namespace
}  // namespace screenstest
