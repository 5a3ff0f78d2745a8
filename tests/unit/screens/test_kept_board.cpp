// The leaderboard and achievements the game keeps itself, and the link buttons, through taps.
#include <memory>

#include "engine/FileStore.h"
#include "screens/MainMenu.h"
#include "screens/PopupBoard.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupMore.h"
#include "screens/PopupPause.h"
#include "tests/unit/engine/TempDir.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// Noon of 24 December 2026 (UTC): the same day in every time zone within 11 hours of it.
constexpr std::int64_t kChristmasEve = 1798113600;

class KeptBoard : public ScreensTest {
  protected:
    void SetUp() override {
        ScreensTest::SetUp();
        KeptGameService::setClock([this] { return clock; });
    }
    void TearDown() override {
        KeptGameService::setClock({});
        ScreensTest::TearDown();
    }

    static bw::MenuItem* item(bw::Menu* menu, std::size_t i) {
        return menu && i < menu->getChildren().size()
                   ? dynamic_cast<bw::MenuItem*>(menu->getChildren()[i])
                   : nullptr;
    }
    // The board open over the scene or nested in its popup.
    static PopupBoard* board() {
        if (auto* top = popup<PopupBoard>()) return top;
        bw::Node* top = running() ? running()->getChildByTag(10) : nullptr;
        return top ? dynamic_cast<PopupBoard*>(top->getChildByTag(10)) : nullptr;
    }
    static std::vector<std::string> rowTexts(PopupBoard* b, std::size_t row) {
        std::vector<std::string> out;
        for (bw::Label* l : b->getRows().at(row)) out.push_back(l ? l->getString() : "?");
        return out;
    }
    MainMenu* menu() {
        seconds(3.1f);  // the loading screen
        auto* m = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
        EXPECT_NE(m, nullptr);
        return m;
    }

    std::int64_t clock = kChristmasEve;
};

// A whole game by taps: menu, go, the field left to itself until the game is over; the game
// over's leaderboard button shows the best level with today's date; after a restart of the
// program on the same data folder the main menu's button shows the same row.
TEST_F(KeptBoard, AFinishedGameIsKeptAndSurvivesARestart) {
    bw::test::TempDir dir;
    bw::FileStoreDesc desc;
    desc.folder = dir.path();
    auto file = std::make_unique<bw::FileStore>(desc);
    bw::KeyValueStore::setInstance(file.get());
    CommonStorage::sharedStorage()->setSaveLastSelectedLevel(1);
    // A player who has drawn before: the first game's lesson would hold the untouched field.
    CommonStorage::sharedStorage()->setFirstStrokeDone(true);
    launch();
    press(menu()->getPlayButton());
    frames(8);
    ASSERT_NE(popup<PopupChooseWeapon>(), nullptr);
    press(popup<PopupChooseWeapon>()->getGoButton());
    for (int s = 0; s < 900 && !popup<PopupGameOver>(); ++s) seconds(1);
    PopupGameOver* over = popup<PopupGameOver>();
    ASSERT_NE(over, nullptr) << "the elements reach the bottom and the game ends";
    const int best = CommonStorage::sharedStorage()->getBestLevel();
    press(item(over->getMenu(1), 0));
    PopupBoard* shown = board();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTitle()->getString(), "LEADERBOARD");
    ASSERT_EQ(shown->getRows().size(), 1u);
    EXPECT_EQ(rowTexts(shown, 0),
              (std::vector<std::string>{"1.", "Level " + std::to_string(best), "24 Dec 2026"}));
    press(shown->getBackButton());
    EXPECT_EQ(board(), nullptr);
    EXPECT_NE(popup<PopupGameOver>(), nullptr) << "back leaves the game over as it was";

    // The program ends and starts again on the folder, a day later.
    app.reset();
    director()->reset();
    bw::AutoreleasePool::current().drain();
    bw::KeyValueStore::setInstance(nullptr);
    file.reset();
    file = std::make_unique<bw::FileStore>(desc);
    bw::KeyValueStore::setInstance(file.get());
    clock += 86400;
    director()->setRenderer(&renderer);
    launch();
    MainMenu* m = menu();
    ASSERT_NE(m, nullptr);
    press(item(m->getTopMenu(), 2));
    shown = board();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->getRows().size(), 1u);
    EXPECT_EQ(rowTexts(shown, 0)[2], "24 Dec 2026") << "kept with the day it was reached";
    // The back key closes it too.
    CommonJavaWrapper::sharedJavaWrapper()->callFunctionName(0, "", "");
    frames(5);
    EXPECT_EQ(board(), nullptr);
    app.reset();
    director()->reset();
    bw::AutoreleasePool::current().drain();
    bw::KeyValueStore::setInstance(&store);
}

// Ten per leaderboard, best first; a value sent again keeps its first date; a store entry that
// does not read is dropped, not fatal.
TEST_F(KeptBoard, KeepsTheTenBestWithTheDayEachWasFirstReached) {
    store.setString(KeptGameService::kKeyLeaderboard, "grp.runeward.mission|x|1;broken");
    CommonPlatform* platform = CommonPlatform::sharedPlatform();
    for (long level : {3, 5, 4, 5, 12, 6, 7, 8, 9, 10, 11, 2, 13}) {
        platform->submitScore(level, "grp.runeward.mission");
        clock += 86400;
    }
    platform->submitScore(40, "another.board");
    const auto kept = KeptGameService::scores("grp.runeward.mission");
    ASSERT_EQ(kept.size(), 10u) << "3 and 2 fell off";
    std::vector<long> values;
    for (const auto& s : kept) values.push_back(s.value);
    EXPECT_EQ(values, (std::vector<long>{13, 12, 11, 10, 9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(kept[8].seconds, kChristmasEve + 86400) << "5 keeps the day it was first sent";
    EXPECT_EQ(KeptGameService::scores("").front().value, 40) << "the empty id shows every board";

    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(2);
    auto* m = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
    ASSERT_NE(m, nullptr);
    press(item(m->getTopMenu(), 2));  // the menu passes the empty id
    PopupBoard* shown = board();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getRows().size(), 10u);
    EXPECT_EQ(rowTexts(shown, 0), (std::vector<std::string>{"1.", "Level 40", "6 Jan 2027"}));
    EXPECT_FALSE(m->getTopMenu()->isEnabled()) << "the menu underneath is held";
}

TEST_F(KeptBoard, AchievementsKeepTheirHighestPercentAndAnEmptyBoardSaysSo) {
    CommonPlatform* platform = CommonPlatform::sharedPlatform();
    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(2);
    platform->showAchievements();
    PopupBoard* shown = board();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getTitle()->getString(), "ACHIEVEMENTS");
    ASSERT_NE(shown->getEmptyNote(), nullptr);
    EXPECT_TRUE(shown->getRows().empty());
    press(shown->getBackButton());

    platform->submitAchievement("first_boss", 50.9f);
    platform->submitAchievement("first_boss", 30.0f);
    platform->submitAchievement("all_weapons", 150.0f);
    platform->showAchievements();
    shown = board();
    ASSERT_NE(shown, nullptr);
    ASSERT_EQ(shown->getRows().size(), 2u);
    EXPECT_EQ(rowTexts(shown, 0), (std::vector<std::string>{"first_boss", "50%"}));
    EXPECT_EQ(rowTexts(shown, 1), (std::vector<std::string>{"all_weapons", "100%"}));
}

// The link buttons: where the host opens links, rate and a gallery page open web addresses;
// where it offers none, they show disabled and take no tap.
TEST_F(KeptBoard, LinkButtonsOpenOrShowDisabled) {
    struct Case { bool hostOpens; };
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.hostOpens ? "the host opens links" : "the host opens none");
        bw::HostMethods::getInstance()->unregisterAll();
        bwhost::registerHostMethods(
            [this](const std::string& name, const std::vector<std::string>& args) {
                hostCalls.push_back({name, args});
            },
            [&](const std::string& name) { return c.hostOpens || name != "openURL"; });
        hostCalls.clear();
        SceneHandler::sharedSceneHandler()->runSceneWithID(1);
        frames(2);
        auto* m = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
        ASSERT_NE(m, nullptr);
        bw::MenuItem* rate = item(m->getTopMenu(), 3);
        EXPECT_EQ(rate->isEnabled(), c.hostOpens);
        press(rate);
        EXPECT_EQ(callsOf("setGameScreen") > 1, c.hostOpens) << "the rating screen is counted";
        EXPECT_EQ(callsOf("openURL"), c.hostOpens ? 1 : 0);

        press(item(m->getTopMenu(), 4));
        PopupMore* more = popup<PopupMore>();
        ASSERT_NE(more, nullptr);
        bw::TableViewCell* page = more->getTable()->cellAtIndex(0);
        auto* image = dynamic_cast<bw::Sprite*>(page->getChildByTag(99));
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->getColor() == PopupMore::kUnopenedPage, !c.hostOpens);
        tap(page->convertToWorldSpace(bw::Vec2(384, 300)));
        EXPECT_EQ(callsOf("openURL"), c.hostOpens ? 2 : 0);
        if (c.hostOpens) {
            EXPECT_EQ(hostCalls.back().args.at(0),
                      std::string("market://details?id=") + PopupMore::promotedPackage(1));
        }
    }
}

}  // namespace
}  // namespace screenstest
