// Golden pictures: every screen and popup of the game, drawn by the real GLES2 renderer and
// compared with the pictures committed in tests/golden/images/.
//
//     make golden-bless        re-bless on purpose: every picture that changed is rewritten,
//                              and for each one a difference picture is left in
//                              build/release/golden/diff/NAME.png (expected | bad pixels in red
//                              | actual) for you to look at before committing
//
// How they are made: the whole game runs on the screens fixture (real application, popups and
// playing scene, seeded generators, fixed 1/60 s frames), reaches each screen through real taps
// and strokes, and draws every frame through the game's own GLES2 renderer into a 384 x 512
// offscreen framebuffer (SDL's offscreen driver, Mesa's llvmpipe rasteriser behind EGL). That is
// the rasteriser the desktop window uses under Xvfb, runs with no display at all, and gives the
// same pixels on every run on this kind of machine. The picture is read after the last frame.
//
// The comparison (GoldenImage.h) lets an edge move by up to a pixel and a colour by a few steps,
// so a renderer that rounds differently passes; a button moved by three pixels (six points of
// the 768 x 1024 design), a wrong image, or an opacity a tenth off fails. On a
// failure the actual picture and the difference picture are written to build/release/golden/
// (actual/ and diff/) and the message names them.
//
// The desktop window (window_matches.sh, under Xvfb) and the browser build
// (tests/browser/golden.test.mjs, in Chromium) are each compared once with the menu's picture,
// so a host that draws differently shows too.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>

#include "app/Autoplay.h"
#include "engine/TableView.h"
#include "gameplay/PlayingSword.h"
#include "screens/MainMenu.h"
#include "platform/KeptGameService.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupConfirm.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupLevelUp.h"
#include "screens/PopupMore.h"
#include "screens/PopupPause.h"
#include "screens/PracticeScreen.h"
#include "tests/golden/GlOffscreen.h"
#include "tests/golden/GoldenImage.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 384;  // half the design size: small files, every button still wide
constexpr int kHeight = 512;

class Golden;

// Frames of play before the playing picture: weapons on their way up.
constexpr int kPlayingFrames = 600;

struct Screen {
    const char* name;
    std::function<void(Golden&)> reach;  // from a fresh fixture to the moment of the picture
};

class Golden : public ScreensTest, public ::testing::WithParamInterface<Screen> {
  public:
    void SetUp() override {
        ScreensTest::SetUp();
        std::string error;
        gl = golden::offscreenRenderer(kWidth, kHeight, error);
        ASSERT_NE(gl, nullptr) << error;
        director()->setRenderer(gl);
    }
    void TearDown() override {
        director()->setRenderer(&renderer);
        ScreensTest::TearDown();
    }

    using ScreensTest::frames;
    using ScreensTest::launch;
    using ScreensTest::popup;
    using ScreensTest::press;
    using ScreensTest::running;
    using ScreensTest::seconds;
    using ScreensTest::tap;
    using ScreensTest::touch;

    // The weapon choice, opened from the playing scene as the menu's play button does, with
    // its opening animation over.
    PopupChooseWeapon* chooseWeapon() {
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        seconds(1.0f);
        return popup<PopupChooseWeapon>();
    }
    // The weapon cell's picture tapped (a tap, so the list takes it as a choice).
    void touchWeapon(PopupChooseWeapon* choose, long index) {
        bw::TableViewCell* cell = choose->getWeaponTable()->cellAtIndex(index);
        ASSERT_NE(cell, nullptr) << index;
        tap(cell->convertToWorldSpace(bw::Vec2(100, 100)));
    }
    // The weapon choice with weapon `index` chosen and its unlock button pressed (null, and a
    // failure, when either is missing).
    PopupChooseWeapon* pressUnlock(long index) {
        PopupChooseWeapon* choose = chooseWeapon();
        if (!choose) {
            ADD_FAILURE() << "no weapon choice";
            return nullptr;
        }
        touchWeapon(choose, index);
        bw::MenuItemSprite* unlock = choose->getUnlockButton(static_cast<int>(index));
        if (!unlock) {
            ADD_FAILURE() << "no unlock button on weapon " << index;
            return nullptr;
        }
        press(unlock);
        return choose;
    }
    // A finger dragged straight from `from` to `to` over `steps` frames, then lifted.
    void drag(bw::Vec2 from, bw::Vec2 to, int steps = 10, int id = 1) {
        touch(bw::TouchPhase::Began, id, from);
        for (int i = 1; i <= steps; ++i)
            touch(bw::TouchPhase::Moved, id, from + (to - from) * (static_cast<float>(i) / steps));
        touch(bw::TouchPhase::Ended, id, to);
    }
    // A game begun with go on the weapon choice, at `level` (1: no points to spend at the start).
    PlayingSword* startGame(int level = 1) {
        CommonStorage::sharedStorage()->setBestLevel(std::max(3, level));
        CommonStorage::sharedStorage()->setSaveLastSelectedLevel(level);
        PopupChooseWeapon* choose = chooseWeapon();
        EXPECT_NE(choose, nullptr);
        if (!choose) return nullptr;
        press(choose->getGoButton());
        seconds(1.1f);
        return dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    }
    // The first button of a menu (tag 9) among `node`'s children holding `items` items.
    static bw::Node* menuButton(bw::Node* node, std::size_t items, std::size_t which = 0) {
        for (bw::Node* child : node->getChildren())
            if (child->getTag() == 9 && child->getChildrenCount() == items) return child->getChildren().at(which);
        return nullptr;
    }

    bw::Renderer* gl = nullptr;
};

// The picture after one last frame drawn on a cleared framebuffer.
golden::Image picture() {
    golden::clearFramebuffer();
    bw::Director::getInstance()->stepFrame(bw::test::kFrame);
    return golden::readFramebuffer();
}

const Screen kScreens[] = {
    {"loading", [](Golden& g) {
         g.launch();
         g.seconds(1.5f);
     }},
    {"menu", [](Golden& g) {
         g.launch();
         g.seconds(4.0f);
     }},
    {"choose_weapon", [](Golden& g) { ASSERT_NE(g.chooseWeapon(), nullptr); }},
    {"choose_weapon_later_page", [](Golden& g) {
         PopupChooseWeapon* choose = g.chooseWeapon();
         ASSERT_NE(choose, nullptr);
         // Two drags to the left along the weapons show the list's last cells.
         const bw::Vec2 at = choose->getWeaponTable()->convertToWorldSpace(bw::Vec2(600, 100));
         g.drag(at, at - bw::Vec2(500, 0));
         g.drag(at, at - bw::Vec2(500, 0));
         g.seconds(0.5f);
     }},
    {"choose_weapon_locked", [](Golden& g) {
         PopupChooseWeapon* choose = g.chooseWeapon();
         ASSERT_NE(choose, nullptr);
         g.touchWeapon(choose, 3);  // sold for gold: go is disabled, the unlock button shows
         g.seconds(0.2f);
     }},
    {"confirm_unlock", [](Golden& g) {
         ASSERT_NE(g.pressUnlock(3), nullptr);
         g.seconds(0.6f);
     }},
    {"not_enough_gold", [](Golden& g) {
         CommonStorage::sharedStorage()->setGold(2999);
         ASSERT_NE(g.pressUnlock(3), nullptr);
         g.seconds(0.3f);  // the message holds for a second before it fades
     }},
    {"choose_weapon_bought", [](Golden& g) {
         PopupChooseWeapon* choose = g.pressUnlock(3);
         ASSERT_NE(choose, nullptr);
         g.seconds(0.6f);
         auto* confirm = dynamic_cast<PopupConfirm*>(choose->getChildByTag(10));
         ASSERT_NE(confirm, nullptr);
         g.press(confirm->getYesButton());
         g.seconds(1.5f);
     }},
    {"playing", [](Golden& g) {
         ASSERT_NE(g.startGame(), nullptr);
         // The built-in player strokes at the lowest element for a while; the picture is taken
         // with its weapons in the air.
         Autoplay player(AutoplayDesc{});
         for (int f = 0; f < kPlayingFrames; ++f) {
             player.beforeFrame();
             g.frames(1);
         }
         ASSERT_GT(player.strokes(), 0);
     }},
    {"first_game_lesson", [](Golden& g) {
         PlayingSword* layer = g.startGame();
         ASSERT_NE(layer, nullptr);
         for (int f = 0; f < 1200 && !layer->getChildByTag(PlayingGuidance::kTagOverlay); ++f)
             g.frames(1);
         ASSERT_NE(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr);
         g.seconds(1.2f);  // the finger half way along the symbol
     }},
    {"practice", [](Golden& g) {
         SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePractice);
         g.frames(2);
         auto* practice = dynamic_cast<PracticeScreen*>(g.running()->getChildByTag(1));
         ASSERT_NE(practice, nullptr);
         g.tap(practice->cellCentre(8));  // v, then a v drawn under it
         g.drag(bw::Vec2(250, 600), bw::Vec2(358, 408), 8);
         g.touch(bw::TouchPhase::Began, 2, bw::Vec2(250, 600));
         for (int i = 1; i <= 12; ++i)
             g.touch(bw::TouchPhase::Moved, 2,
                     bw::Vec2(250.0f + 18 * i, i <= 6 ? 600.0f - 32 * i : 408.0f + 32 * (i - 6)));
         g.touch(bw::TouchPhase::Ended, 2, bw::Vec2(466, 600));
         g.frames(6);
     }},
    {"level_up", [](Golden& g) {
         ASSERT_NE(g.startGame(3), nullptr);  // level 3 begins with two points to spend
         g.seconds(0.5f);
         ASSERT_NE(g.popup<PopupLevelUp>(), nullptr);
     }},
    {"level_up_spent", [](Golden& g) {
         ASSERT_NE(g.startGame(3), nullptr);
         g.seconds(0.5f);
         auto* up = g.popup<PopupLevelUp>();
         ASSERT_NE(up, nullptr);
         g.press(up->getPlusButton(PopupLevelUp::kAttack));
         g.press(up->getPlusButton(PopupLevelUp::kSpeed));
         g.seconds(0.3f);
     }},
    {"pause", [](Golden& g) {
         PlayingSword* layer = g.startGame();
         ASSERT_NE(layer, nullptr);
         g.seconds(2.0f);
         g.press(Golden::menuButton(layer, 1));
         g.seconds(0.6f);
         ASSERT_NE(g.popup<PopupPause>(), nullptr);
     }},
    {"confirm_save", [](Golden& g) {
         PlayingSword* layer = g.startGame();
         ASSERT_NE(layer, nullptr);
         g.press(Golden::menuButton(layer, 1));
         g.seconds(0.6f);
         auto* pause = g.popup<PopupPause>();
         ASSERT_NE(pause, nullptr);
         g.press(pause->getHomeButton());
         g.seconds(0.6f);
     }},
    {"game_over_counting", [](Golden& g) {
         ASSERT_NE(g.startGame(), nullptr);
         CommonGame::lCurScore = 2400;
         CommonGame::mLifePoint = 0;
         g.seconds(2.5f + 0.5f + 0.2f);  // opens 2.5 s after the end, counts from 0.5 s later
         ASSERT_NE(g.popup<PopupGameOver>(), nullptr);
     }},
    {"game_over", [](Golden& g) {
         ASSERT_NE(g.startGame(), nullptr);
         CommonGame::lCurScore = 2400;
         CommonGame::mLifePoint = 0;
         g.seconds(2.5f + 2.0f);
         ASSERT_NE(g.popup<PopupGameOver>(), nullptr);
     }},
    {"leaderboard", [](Golden& g) {
         KeptGameService::setClock([] { return std::int64_t{1798113600}; });  // noon, 24 Dec 2026 UTC
         ASSERT_NE(g.startGame(), nullptr);
         CommonGame::lCurScore = 2400;
         CommonGame::mLifePoint = 0;
         g.seconds(2.5f + 2.0f);
         auto* over = g.popup<PopupGameOver>();
         ASSERT_NE(over, nullptr);
         g.press(over->getMenu(1)->getChildren().at(0));
         g.seconds(0.3f);
         KeptGameService::setClock({});
     }},
    {"more_games", [](Golden& g) {
         SceneHandler::sharedSceneHandler()->runSceneWithID(1);
         g.seconds(1.0f);
         g.tap(bw::Vec2(683, 179.2f));  // the menu's last button
         g.seconds(0.6f);
         ASSERT_NE(g.popup<PopupMore>(), nullptr);
     }},
    {"more_games_second_page", [](Golden& g) {
         SceneHandler::sharedSceneHandler()->runSceneWithID(1);
         g.seconds(1.0f);
         g.tap(bw::Vec2(683, 179.2f));
         g.seconds(0.6f);
         g.drag(bw::Vec2(700, 512), bw::Vec2(316, 512));  // half a page: the next one glides in
         g.seconds(0.6f);
     }},
    {"promotion", [](Golden& g) {
         SceneHandler::sharedSceneHandler()->runSceneWithID(1);
         g.seconds(1.0f);
         Common::showPromoGame();
         g.seconds(0.6f);
         ASSERT_NE(g.popup<PopupPromo>(), nullptr);
     }},
};

std::string goldenPath(const std::string& name) { return std::string(BW_GOLDEN_DIR) + "/" + name + ".png"; }
std::string outPath(const std::string& kind, const std::string& name) {
    const fs::path dir = fs::path(BW_GOLDEN_OUT_DIR) / kind;
    fs::create_directories(dir);
    return (dir / (name + ".png")).string();
}

TEST_P(Golden, LooksAsCommitted) {
    const Screen& screen = GetParam();
    screen.reach(*this);
    if (HasFatalFailure()) return;
    const golden::Image actual = picture();
    const bool bless = std::getenv("BW_GOLDEN_BLESS") != nullptr;

    golden::Image expected;
    std::string error;
    const bool have = golden::loadPng(goldenPath(screen.name), expected, error);
    const golden::Comparison c = golden::compare(have ? expected : actual, actual);
    if (have && c.matches(golden::Tolerance{})) return;
    if (bless) {
        ASSERT_TRUE(golden::savePng(goldenPath(screen.name), actual)) << goldenPath(screen.name);
        if (have) {
            const std::string diff = outPath("diff", screen.name);
            golden::savePng(diff, golden::differencePicture(expected, actual, c));
            std::printf("blessed %s: %s; see %s\n", screen.name, c.describe().c_str(), diff.c_str());
        } else {
            std::printf("blessed %s: a new picture\n", screen.name);
        }
        return;
    }
    const std::string actualFile = outPath("actual", screen.name);
    golden::savePng(actualFile, actual);
    ASSERT_TRUE(have) << error << "\n(a new screen: `make golden-bless` writes its picture; the actual one is "
                      << actualFile << ")";
    const std::string diff = outPath("diff", screen.name);
    golden::savePng(diff, golden::differencePicture(expected, actual, c));
    ADD_FAILURE() << screen.name << " does not look as committed: " << c.describe()
                  << "\n  actual: " << actualFile << "\n  difference (expected | bad pixels | actual): " << diff
                  << "\n  if the change is meant, `make golden-bless` takes it";
}

// Test names and failure messages name the screen.
void PrintTo(const Screen& screen, std::ostream* os) { *os << screen.name; }

INSTANTIATE_TEST_SUITE_P(Screens, Golden, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screenstest
