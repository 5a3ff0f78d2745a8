// The launch, the scene registry, the shared composition of every scene, the interstitial ad
// pacing and the main menu.
#include "screens/Loading.h"
#include "screens/MainMenu.h"
#include "screens/StoreNotice.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

using Flow = ScreensTest;

// Frame counts bracket the change from both sides. One frame carries no time, 178 more still show
// scene 10, and three more make 181 timed frames, one past the 180 that are three seconds at 60 a
// second.
TEST_F(Flow, TheLoadingScreenStaysExactlyThreeSecondsThenTheMenu) {
    launch();
    frames(1);
    EXPECT_EQ(sceneId(), 10);
    ASSERT_NE(running(), nullptr);
    // The loading screen gets none of the shared layers.
    EXPECT_EQ(running()->getChildByTag(4), nullptr);
    frames(178);  // 2.98 s of frames after the first (which has no time)
    EXPECT_EQ(sceneId(), 10);
    frames(3);
    EXPECT_EQ(sceneId(), 1);
    // The id already reads 1, but the new scene takes the stage on a frame, so one more runs
    // before its layer is looked up.
    frames(1);
    ASSERT_NE(dynamic_cast<MainMenu*>(running()->getChildByTag(1)), nullptr);
}

TEST_F(Flow, EverySceneButLoadingGetsTheSharedComposition) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(1);
    bw::Scene* scene = running();
    ASSERT_NE(scene, nullptr);
    struct Expect {
        int tag;
        int z;
    };
    // Each layer's z-order is its tag less one, so the tags also give the drawing order from back
    // to front.
    for (Expect e : {Expect{1, 0}, Expect{2, 1}, Expect{3, 2}, Expect{4, 3}}) {
        bw::Node* layer = scene->getChildByTag(e.tag);
        ASSERT_NE(layer, nullptr) << e.tag;
        EXPECT_EQ(layer->getLocalZOrder(), e.z) << e.tag;
    }
    // The grid is not a direct child of the scene: it hangs in the layer tagged 1, under its own
    // tag 100.
    bw::Node* grid = scene->getChildByTag(1)->getChildByTag(100);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getLocalZOrder(), 1);
    EXPECT_EQ(callsOf("checkAdBanner"), 1);
    ASSERT_EQ(callsOf("setGameScreen"), 1);
    // Reading the last host call also fixes the order: the screen name must be reported after the
    // banner check, or another call would stand here.
    EXPECT_EQ(hostCalls.back().args.at(0), "Main Menu Screen");

    SceneHandler::sharedSceneHandler()->restartScene();
    frames(1);
    // The old pointer is only compared, not followed, since the restart has replaced that scene.
    EXPECT_NE(running(), scene) << "a restart builds the scene anew";
    EXPECT_EQ(callsOf("setGameScreen"), 2);

    SceneHandler::sharedSceneHandler()->runSceneWithID(3);
    frames(1);
    EXPECT_EQ(hostCalls.back().args.at(0), "Mode Mission");
    SceneHandler::sharedSceneHandler()->runSceneWithID(42);
    frames(1);
    EXPECT_EQ(running()->getChildByTag(1), nullptr) << "an unknown id is an empty scene";
}

TEST_F(Flow, TheInterstitialWaitsTenSecondsOfMenuThenFiveMinutes) {
    // The countdown starts at 10000 ms and falls by each frame's time in whole milliseconds
    // (16 ms a 1/60 s frame) on every scene but the loading screen.
    launch();
    seconds(3.0f);
    EXPECT_EQ(Common::admobPopupDelay, 10000) << "the loading screen does not count";
    frames(2);
    ASSERT_EQ(sceneId(), 1);
    // The order inside matters: the scene is asked for first, with the countdown as it stands, and
    // only then does a frame take 16 ms off. A request made with 16 ms left therefore shows no ad
    // but leaves 0 for the next one.
    const auto request = [] {
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        frames(1);
    };
    // Run the countdown down to its last frame above zero, then ask for the playing scene.
    frames((Common::admobPopupDelay - 1) / 16);
    ASSERT_GT(Common::admobPopupDelay, 0);
    request();
    EXPECT_EQ(callsOf("showAdPopup"), 0) << "within the first 10000 ms";
    ASSERT_LE(Common::admobPopupDelay, 0);
    request();
    EXPECT_EQ(callsOf("showAdPopup"), 1);
    // The ad sets the countdown to 300000 again, and the frame run by the request has already
    // taken its 16 ms.
    EXPECT_EQ(Common::admobPopupDelay, 300000 - 16);
    // From 299984 this is 299983 / 16 = 18748 frames, or 299968 ms, which leaves 16. Taking one
    // off before dividing keeps the rest above zero even when the delay is a multiple of 16.
    frames((Common::admobPopupDelay - 1) / 16);
    request();
    EXPECT_EQ(callsOf("showAdPopup"), 1) << "the next one only after 300000 ms more";
    request();
    EXPECT_EQ(callsOf("showAdPopup"), 2);
}

TEST_F(Flow, TheMenuSwitchesShowAndStoreTheirState) {
    // Opposite settings are stored before the menu is built, so a menu that mixed up the two
    // switches or ignored the storage would fail. Tag 1 stands for on and tag 2 for off.
    CommonStorage::sharedStorage()->setMusic(true);
    CommonStorage::sharedStorage()->setSound(false);
    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(2);
    auto* menu = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getMusicToggle()->getTag(), 1);
    EXPECT_EQ(menu->getSoundToggle()->getTag(), 2);
    EXPECT_EQ(audio.getMusicFile(), "background.mp3");
    EXPECT_TRUE(audio.isMusicPlaying());

    // The toggle is the picture inside the button, so the press goes to its parent.
    press(menu->getMusicToggle()->getParent());
    EXPECT_FALSE(CommonStorage::sharedStorage()->getMusic());
    EXPECT_FALSE(audio.isMusicPlaying()) << "off stops the music at once";
    EXPECT_EQ(menu->getMusicToggle()->getTag(), 2);
    press(menu->getMusicToggle()->getParent());
    EXPECT_TRUE(CommonStorage::sharedStorage()->getMusic());
    EXPECT_TRUE(audio.isMusicPlaying());

    press(menu->getSoundToggle()->getParent());
    EXPECT_TRUE(CommonStorage::sharedStorage()->getSound());
    // Two presses came while sound was off, but the third turned it on, and even that one may not
    // add a click.
    EXPECT_EQ(effectsPlayed("click.mp3"), 0) << "the switches make no click";

    // A switch whose tag is neither 1 nor 2 shows "off".
    bw::Sprite* fresh = bw::Sprite::createWithSpriteFrameName("buttons/btn_music_on.png");
    // The sprite starts with the "on" picture and no tag set, so finding the "off" picture proves
    // the call changed it.
    MainMenu::_displayByTag(fresh, MainMenu::kKindMusic);
    EXPECT_EQ(fresh->getSpriteFrame(), bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                                           "buttons/btn_music_off.png"));
}

TEST_F(Flow, TheMenuButtonsSitWhereThePlayerLooksForThem) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(2);
    auto* menu = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
    ASSERT_NE(menu, nullptr);
    const bw::Size win = director()->getWinSize();
    bw::Node* playMenu = menu->getPlayButton()->getParent();
    bw::test::expectNear(playMenu->getPosition(), bw::Vec2(0.5f * win.width, 0.6f * win.height));
    EXPECT_EQ(playMenu->getTag(), 9);
    // Two steps up from the picture: first its button, then the row that holds it. Both menus
    // carry tag 9, so the row is reached from a known button and not by tag.
    bw::Node* bottom = menu->getMusicToggle()->getParent()->getParent();
    bw::test::expectNear(bottom->getPosition(), bw::Vec2(0.5f * win.width, 0.175f * win.height));
    EXPECT_EQ(bottom->getTag(), 9);
    EXPECT_EQ(bottom->getLocalZOrder(), 3);
    EXPECT_EQ(bottom->getChildrenCount(), 5u) << "music, sound, leaderboard, rate, more";

    press(menu->getPlayButton());
    frames(1);
    EXPECT_EQ(sceneId(), 3);
    EXPECT_EQ(effectsPlayed("click.mp3"), 1);
}

// The store's message to the player stays up across a scene change, for six seconds and the
// fade, and then goes.
TEST_F(Flow, TheStoreNoticeOutlivesSceneChangesForItsSixSeconds) {
    launch();
    frames(1);
    StoreNotice::show("Your progress cannot be saved:\nthe disk is full.");
    frames(1);
    bw::Node* notice = StoreNotice::current();
    ASSERT_NE(notice, nullptr);
    bool shown = false;
    for (bw::Node* child : notice->getChildren())
        if (auto* label = dynamic_cast<bw::Label*>(child))
            shown |= label->getString() == "Your progress cannot be saved:\nthe disk is full.";
    EXPECT_TRUE(shown);
    // Three seconds more take the launch past the loading screen while the notice is about halfway
    // through its time.
    seconds(3.0f);
    EXPECT_EQ(sceneId(), 1) << "the loading screen made way for the menu";
    EXPECT_EQ(StoreNotice::current(), notice);
    // About 6.4 s after it was shown the notice is past its six seconds but still there; 0.2 s
    // later it must be gone.
    seconds(3.4f);
    EXPECT_NE(StoreNotice::current(), nullptr) << "fading";
    seconds(0.2f);
    EXPECT_EQ(StoreNotice::current(), nullptr);
}

}  // namespace
}  // namespace screenstest
