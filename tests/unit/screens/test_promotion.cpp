// The more-games gallery and the one-time promotion invitation.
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
