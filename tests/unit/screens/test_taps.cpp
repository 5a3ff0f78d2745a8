// Every popup's buttons, pressed as a finger presses them: a touch that begins and ends on the
// button's middle, through the event dispatcher and the menus, never a call of the callback.
// One row a button: how to get to it, whether it takes taps, and what a player then sees
// (the popup that follows and the images of its question, the gold and the score).
#include <functional>
#include <ostream>

#include "gameplay/PlayingSword.h"
#include "screens/MainMenu.h"
#include "screens/PopupBoard.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupConfirm.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupLevelUp.h"
#include "screens/PopupMore.h"
#include "screens/PopupPause.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// Declared ahead because the two types need each other: the functions in Button take a Taps, and
// Taps has Button as its parameter type.
class Taps;

// One row of the table. The test calls reach, compares enabled with the button, presses it, runs a
// frame and calls after.
struct Button {
    const char* name;
    // May press other buttons on its way and may leave a count in the fixture for after to compare
    // with. A null result fails the test as a missing button.
    std::function<bw::Node*(Taps&)> reach;  // gets to the screen; the button to press
    // A row with false is pressed all the same, and its after then checks that nothing happened.
    bool enabled;
    std::function<void(Taps&)> after;       // what the press did
};

// The fixture and the parameter in one class. The using lines make the base's helpers public here,
// because the lambdas in kButtons are not members and could not reach protected ones.
class Taps : public ScreensTest, public ::testing::WithParamInterface<Button> {
  public:
    using ScreensTest::callsOf;
    using ScreensTest::effectsPlayed;
    using ScreensTest::hostCalls;
    using ScreensTest::frames;
    using ScreensTest::popup;
    using ScreensTest::press;
    using ScreensTest::running;
    using ScreensTest::sceneId;
    using ScreensTest::seconds;
    using ScreensTest::tap;

    static CommonStorage* storage() { return CommonStorage::sharedStorage(); }
    // Pictures are compared by the frame object the cache holds under a name, so a sprite matches
    // only if it shows that very frame.
    static bw::SpriteFrame* frame(const char* name) {
        return bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // Opens the playing scene and returns the weapon choice that comes up over it, or null if it
    // is not there. The popup opens a tenth of a second after the scene, so one second leaves
    // ample time.
    PopupChooseWeapon* choose() {
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        seconds(1.0f);
        return popup<PopupChooseWeapon>();
    }
    // The weapon at `index` chosen by a tap on its picture.
    void touchWeapon(PopupChooseWeapon* c, long index) {
        // Indexes count from 0, so index 3 is the weapon of type 4. The point (100, 100) lies in
        // the cell's own space and is turned into world space, which keeps the tap right wherever
        // the table has placed the cell.
        tap(c->getWeaponTable()->cellAtIndex(index)->convertToWorldSpace(bw::Vec2(100, 100)));
    }
    // Walks from the cell to its background, then to the menu tagged 9 on it, whose first item is
    // the unlock button.
    static bw::Node* unlockButton(PopupChooseWeapon* c, long index) {
        bw::Node* bg = c->getWeaponTable()->cellAtIndex(index)->getChildByTag(PopupChooseWeapon::kTagWeaponTable);
        return bg->getChildByTag(9)->getChildren().at(0);
    }
    // The question over the weapon choice, asked by the unlock button of type 4 (3,000 gold).
    PopupConfirm* unlockQuestion() {
        // The weapon is chosen before its unlock button is pressed, so the Yes and No rows can
        // also check what becomes of the go button. Null comes back if no question was asked.
        PopupChooseWeapon* c = choose();
        touchWeapon(c, 3);
        press(unlockButton(c, 3));
        return dynamic_cast<PopupConfirm*>(c->getChildByTag(10));
    }
    // Starts a game through the weapon choice, as a player would, and returns its playing layer.
    // The level is stored as the last one selected before the choice is built, so the popup opens
    // on it and only Go has to be pressed.
    PlayingSword* game(int level = 1) {
        // The best level is kept at 3 or above and not below the level asked for: game() stores 3
        // with level 1 selected, and game(5) would store 5 for both.
        storage()->setBestLevel(std::max(3, level));
        storage()->setSaveLastSelectedLevel(level);
        PopupChooseWeapon* c = choose();
        press(c->getGoButton());
        seconds(1.1f);
        return dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    }
    PopupLevelUp* levelUp() {
        game(3);  // a game begun at level 3 opens the level-up with two points
        seconds(0.5f);
        return popup<PopupLevelUp>();
    }
    // The pause popup, opened by the playing layer's settings button, with `score` scored.
    PopupPause* pause(int score = 40) {
        // The score is written straight into the running game, after the start and before the
        // popup opens, so the pause finds it without any play.
        PlayingSword* layer = game();
        CommonGame::lCurScore = score;
        bw::Node* settings = nullptr;
        // The settings button is the first item of a menu tagged 9. The loop does not stop at a
        // match, so the last such child counts.
        for (bw::Node* c : layer->getChildren())
            if (c->getTag() == 9) settings = c->getChildren().at(0);
        press(settings);
        seconds(0.5f);
        return popup<PopupPause>();
    }
    // Takes the getter of the pause button to press, so one path serves both the restart and the
    // home question. The question is looked up as a child of the pause popup, not of the scene;
    // null means that none was asked.
    PopupConfirm* pauseQuestion(bw::MenuItemSprite* (PopupPause::*button)() const) {
        PopupPause* p = pause();
        press((p->*button)());
        seconds(0.5f);
        return dynamic_cast<PopupConfirm*>(p->getChildByTag(10));
    }
    // The third row of the pause popup: leaderboard, rate, more.
    static bw::Node* pauseServiceButton(PopupPause* p, std::size_t which) {
        // The home button's row also carries tag 9 and holds music and sound beside it, so neither
        // tag nor size tells the two rows apart. It is found through the home button and left out
        // of the search.
        bw::Node* second = p->getHomeButton()->getParent();
        for (bw::Node* c : p->getChildren())
            if (c->getTag() == 9 && c != second && c->getChildrenCount() == 3) return c->getChildren().at(which);
        return nullptr;
    }
    // The game over of a run that scored 240, its popup up and counted.
    PopupGameOver* gameOver() {
        // The run is ended by setting life to 0, which the playing layer notices in its next step.
        game();
        CommonGame::lCurScore = 240;
        CommonGame::mLifePoint = 0;
        // Four seconds cover the whole course: 2.5 s until the popup opens, 0.5 s until it counts,
        // and 240 points at 10 a frame, which is 24 frames or 0.4 s. That makes 3.4 s.
        seconds(4.0f);
        return popup<PopupGameOver>();
    }
    // Opens the main menu and returns an item of its top menu by position, counted from 0: the
    // rows below use 2 for the leaderboard and 3 for the store page.
    bw::Node* menuItem(std::size_t i) {
        SceneHandler::sharedSceneHandler()->runSceneWithID(1);
        seconds(0.5f);
        return dynamic_cast<MainMenu*>(running()->getChildByTag(1))->getTopMenu()->getChildren().at(i);
    }
    // The kept leaderboard over the scene, or nested in the popup `in`.
    PopupBoard* board(bw::Node* in = nullptr) {
        // Tag 10 is shared by the questions, the gallery and the board, so the cast decides:
        // another popup under that tag gives null, as does a closed board.
        return dynamic_cast<PopupBoard*>((in ? in : running())->getChildByTag(10));
    }
    // Searches from the newest host call back, so calls made after the page was opened do not hide
    // it. Empty if no page was opened.
    std::string lastUrl() const {
        for (auto it = hostCalls.rbegin(); it != hostCalls.rend(); ++it)
            if (it->method == "openURL") return it->args.at(0);
        return "";
    }
    bw::Node* menuMore() {
        SceneHandler::sharedSceneHandler()->runSceneWithID(1);
        seconds(0.5f);
        return moreOnMenu();
    }
    // The menu's more-games button: the last item of its bottom row.
    bw::Node* moreOnMenu() {
        // Looks at each menu on the layer except the one that holds the play button and takes its
        // last item. Empty menus are passed over, because back() needs at least one child.
        auto* menu = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
        bw::Node* last = nullptr;
        for (bw::Node* c : menu->getChildren())
            if (auto* m = dynamic_cast<bw::Menu*>(c); m && m != menu->getPlayButton()->getParent())
                if (m->getChildrenCount() > 0) last = m->getChildren().back();
        return last;
    }
    // Checks a question that is asked by pictures. A failed ASSERT leaves only this function, not
    // the test that called it, so the caller's later checks still run.
    static void expectQuestion(PopupConfirm* q, const char* text, const char* title) {
        ASSERT_NE(q, nullptr) << "no question";
        EXPECT_TRUE(q->getTextImage()->isVisible());
        EXPECT_EQ(q->getTextImage()->getSpriteFrame(), frame(text));
        EXPECT_EQ(q->getTitleImage()->getSpriteFrame(), frame(title));
        // Half the width and 0.55 of the height of a 768 by 1024 screen, which is (384, 563.2).
        bw::test::expectNear(q->getTextImage()->getPosition(), bw::Vec2(0.5f * 768, 0.55f * 1024));
        EXPECT_EQ(q->getLocalZOrder(), 9);
    }

    int goldBefore = 0;
    // Set by reach just before the press under test. Getting to a button can make clicks of its
    // own, so after compares with this count and not with zero.
    int clicksBefore = 0;
};

// GoogleTest finds this by its name and argument type and prints the row's name for a parameter,
// where it would otherwise print the bytes of the struct.
void PrintTo(const Button& b, std::ostream* os) { *os << b.name; }

// The rows do not lean on each other: each gets a new fixture and builds its own way to the
// button. Many of the numbers rest on the fixture's 10,000 gold.
const Button kButtons[] = {
    // --- the main menu ---
    {"MenuPlayOpensTheWeaponChoice",
     [](Taps& t) -> bw::Node* {
         SceneHandler::sharedSceneHandler()->runSceneWithID(1);
         t.seconds(0.5f);
         return dynamic_cast<MainMenu*>(t.running()->getChildByTag(1))->getPlayButton();
     },
     true,
     [](Taps& t) {
         // The weapon choice opens six frames after the playing scene is asked for, so eight more
         // frames are enough to see it.
         t.frames(8);
         EXPECT_EQ(t.sceneId(), 3);
         EXPECT_NE(t.popup<PopupChooseWeapon>(), nullptr);
     }},
    {"MenuLeaderboardShowsTheKeptBoard", [](Taps& t) { return t.menuItem(2); }, true,
     [](Taps& t) {
         PopupBoard* b = t.board();
         ASSERT_NE(b, nullptr);
         // Over a scene the board lies at z-order 1; inside a popup it lies at 9, as the pause row
         // further down checks.
         EXPECT_EQ(b->getLocalZOrder(), 1);
         EXPECT_EQ(b->getTitle()->getString(), "LEADERBOARD");
         EXPECT_NE(b->getEmptyNote(), nullptr) << "no game finished yet";
     }},
    {"BoardBackClosesIt",
     [](Taps& t) -> bw::Node* {
         // The board is up as soon as the press returns, so its back button can be taken without
         // running more frames.
         t.press(t.menuItem(2));
         return t.board()->getBackButton();
     },
     true, [](Taps& t) { EXPECT_EQ(t.board(), nullptr); }},
    {"MenuRateOpensTheGamesStorePage", [](Taps& t) { return t.menuItem(3); }, true,
     [](Taps& t) {
         EXPECT_EQ(t.lastUrl(), std::string("market://details?id=") + CommonPlatform::getConfig().storePackageId);
     }},
    {"MenuMoreOpensTheGalleryOverTheMenu", [](Taps& t) { return t.menuMore(); }, true,
     [](Taps& t) {
         auto* more = t.popup<PopupMore>();
         ASSERT_NE(more, nullptr);
         EXPECT_EQ(more->getLocalZOrder(), 1);
     }},

    // --- the weapon choice ---
    {"GoStartsTheChosenLevelAndWeapon", [](Taps& t) -> bw::Node* { return t.choose()->getGoButton(); }, true,
     [](Taps& t) {
         EXPECT_EQ(t.popup<PopupChooseWeapon>(), nullptr);
         // The manager exists only once a game has begun, so this pointer tells a started game
         // from an open choice. The row for a locked weapon expects it to be null.
         EXPECT_NE(CommonGame::gManager, nullptr);
         EXPECT_EQ(CommonGame::mLevel, 3);
         EXPECT_EQ(CommonGame::mWeaponType, 1);
         EXPECT_EQ(Taps::storage()->getSaveLastSelectedLevel(), 3);
     }},
    {"GoOnALockedWeaponTakesNoTap",
     [](Taps& t) -> bw::Node* {
         PopupChooseWeapon* c = t.choose();
         // Choosing the locked weapon of type 4 is what disables the go button; with the weapon
         // chosen at first it takes taps.
         t.touchWeapon(c, 3);
         return c->getGoButton();
     },
     false,
     [](Taps& t) {
         EXPECT_NE(t.popup<PopupChooseWeapon>(), nullptr);
         EXPECT_EQ(CommonGame::gManager, nullptr);
     }},
    {"HomeLeavesTheWeaponChoiceForTheMenu",
     [](Taps& t) -> bw::Node* {
         PopupChooseWeapon* c = t.choose();
         // Two menus carry tag 9. The one that is not the go button's parent holds the home button
         // as its first item.
         for (bw::Node* child : c->getChildren())
             if (child->getTag() == 9 && child != c->getGoButton()->getParent()) return child->getChildren().at(0);
         return nullptr;
     },
     true, [](Taps& t) { EXPECT_EQ(t.sceneId(), 1); }},
    {"UnlockAsksTheUnlockQuestion",
     [](Taps& t) -> bw::Node* {
         PopupChooseWeapon* c = t.choose();
         t.touchWeapon(c, 3);
         return Taps::unlockButton(c, 3);
     },
     true,
     [](Taps& t) {
         auto* c = t.popup<PopupChooseWeapon>();
         auto* q = dynamic_cast<PopupConfirm*>(c->getChildByTag(10));
         ASSERT_NE(q, nullptr) << "no question";
         EXPECT_EQ(q->getTitleImage()->getSpriteFrame(), Taps::frame("setting/popup_title_unlock.png"));
         EXPECT_FALSE(q->getTextImage()->isVisible()) << "the words name the price instead";
         EXPECT_TRUE(q->getTextLabel()->isVisible());
         EXPECT_EQ(q->getTextLabel()->getString(), "Unlock this weapon\nfor 3,000 gold?");
         EXPECT_EQ(Taps::storage()->getGold(), 10000) << "nothing paid for a question";
     }},
    {"UnlockWithTooLittleGoldSaysSo",
     [](Taps& t) -> bw::Node* {
         // One gold short of the price of 3,000. The button still takes taps, because the press
         // has to tell the player what is missing.
         Taps::storage()->setGold(2999);
         PopupChooseWeapon* c = t.choose();
         t.touchWeapon(c, 3);
         // Counted after the tap on the weapon, so only the unlock press can add to it.
         t.clicksBefore = t.effectsPlayed("click.mp3");
         return Taps::unlockButton(c, 3);
     },
     true,
     [](Taps& t) {
         auto* c = t.popup<PopupChooseWeapon>();
         EXPECT_EQ(c->getChildByTag(10), nullptr) << "no question";
         auto* note = dynamic_cast<bw::Label*>(c->getChildByName(PopupChooseWeapon::kNotEnoughGoldName));
         ASSERT_NE(note, nullptr);
         EXPECT_EQ(note->getString(), "Not enough gold");
         EXPECT_EQ(t.effectsPlayed("click.mp3"), t.clicksBefore + 1);
         EXPECT_EQ(Taps::storage()->getGold(), 2999);
     }},
    {"UnlockWithExactlyThePriceTakesTaps",
     [](Taps& t) -> bw::Node* {
         // The other side of the limit: gold equal to the price is enough. The weapon is not
         // tapped first, so this also shows that the unlock button works on a weapon that is not
         // the chosen one.
         Taps::storage()->setGold(3000);
         PopupChooseWeapon* c = t.choose();
         return Taps::unlockButton(c, 3);
     },
     true, [](Taps& t) { EXPECT_NE(t.popup<PopupChooseWeapon>()->getChildByTag(10), nullptr); }},
    {"UnlockYesPaysAndFreesTheWeapon", [](Taps& t) -> bw::Node* { return t.unlockQuestion()->getYesButton(); },
     true,
     [](Taps& t) {
         auto* c = t.popup<PopupChooseWeapon>();
         EXPECT_EQ(c->getChildByTag(10), nullptr);
         // 10,000 less the price of 3,000. The label must follow at once, with its thousands
         // separator.
         EXPECT_EQ(Taps::storage()->getGold(), 7000);
         EXPECT_EQ(c->getGoldLabel()->getString(), "7,000");
         EXPECT_TRUE(c->getGoButton()->isEnabled()) << "the bought weapon is the one chosen";
         EXPECT_EQ(t.effectsPlayed("weapon_unlock.mp3"), 1);
     }},
    {"UnlockNoKeepsTheGoldAndTheLock", [](Taps& t) -> bw::Node* { return t.unlockQuestion()->getNoButton(); },
     true,
     [](Taps& t) {
         auto* c = t.popup<PopupChooseWeapon>();
         EXPECT_EQ(c->getChildByTag(10), nullptr);
         EXPECT_EQ(Taps::storage()->getGold(), 10000);
         // The locked weapon is still the one chosen, so the go button stays disabled after a No.
         EXPECT_FALSE(c->getGoButton()->isEnabled());
     }},

    // --- the level-up popup (two points to spend) ---
    {"PlusSpendsOnePointOnItsStat",
     [](Taps& t) -> bw::Node* { return t.levelUp()->getPlusButton(PopupLevelUp::kAttack); }, true,
     [](Taps& t) {
         auto* up = t.popup<PopupLevelUp>();
         // One of the two points is gone from the pool, and the label already shows the higher
         // attack, while the committed bonus is still 0. This gap is what lets a reset undo the
         // spending.
         EXPECT_EQ(CommonGame::mBonusPoint, 1);
         EXPECT_EQ(up->getPointsLabel()->getString(), "1");
         EXPECT_EQ(up->getStatLabel(PopupLevelUp::kAttack)->getString(), "15 - 25") << "10 - 20, 5 a point";
         EXPECT_EQ(CommonGame::mArrBonusPoint["attack"], 0) << "committed only by OK";
     }},
    {"FiveIsChosenAndKept",
     [](Taps& t) -> bw::Node* { return t.levelUp()->getSelectionSprite(1)->getParent(); }, true,
     [](Taps& t) {
         // Selection sprites count from 0: one, five and all. Choosing five must light its own
         // picture and put the first back to its plain one.
         auto* up = t.popup<PopupLevelUp>();
         EXPECT_EQ(up->getSelection(), 5);
         EXPECT_EQ(Taps::storage()->getPlusPointSelection(), 5);
         EXPECT_EQ(up->getSelectionSprite(1)->getSpriteFrame(), Taps::frame("buttons/btn_plus_five_clicked.png"));
         EXPECT_EQ(up->getSelectionSprite(0)->getSpriteFrame(), Taps::frame("buttons/btn_plus_one.png"));
     }},
    {"AllThenPlusSpendsEveryPoint",
     [](Taps& t) -> bw::Node* {
         PopupLevelUp* up = t.levelUp();
         // With "all" chosen, a single press of plus spends both points on speed: 150 + 2 * 10 =
         // 170.
         t.press(up->getSelectionSprite(2)->getParent());
         return up->getPlusButton(PopupLevelUp::kSpeed);
     },
     true,
     [](Taps& t) {
         EXPECT_EQ(CommonGame::mBonusPoint, 0);
         EXPECT_EQ(t.popup<PopupLevelUp>()->getStatLabel(PopupLevelUp::kSpeed)->getString(), "170")
             << "150 and 10 a point";
     }},
    {"ResetGivesBackWhatThisPopupSpent",
     [](Taps& t) -> bw::Node* {
         PopupLevelUp* up = t.levelUp();
         // A point is spent first so that the reset has something to give back; without it the
         // count of 2 would prove nothing.
         t.press(up->getPlusButton(PopupLevelUp::kRange));
         // The reset button is the first item in the row that also holds OK.
         return up->getOkButton()->getParent()->getChildren().at(0);
     },
     true,
     [](Taps& t) {
         EXPECT_EQ(CommonGame::mBonusPoint, 2);
         EXPECT_EQ(t.popup<PopupLevelUp>()->getStatLabel(PopupLevelUp::kRange)->getString(), "475");
     }},
    {"OkCommitsAndResumes",
     [](Taps& t) -> bw::Node* {
         PopupLevelUp* up = t.levelUp();
         t.press(up->getPlusButton(PopupLevelUp::kMaxLife));
         return up->getOkButton();
     },
     true,
     [](Taps& t) {
         EXPECT_EQ(t.popup<PopupLevelUp>(), nullptr);
         // OK moves the spent point into the committed bonus, which the plus alone had left
         // untouched.
         EXPECT_EQ(CommonGame::mArrBonusPoint["max_life"], 1);
         EXPECT_EQ(CommonGame::mLifePoint, 155) << "130 and 25 a point, refilled";
     }},
    {"ChangeWeaponBanksTheScoreAndGoesBackToTheChoice",
     [](Taps& t) -> bw::Node* {
         PopupLevelUp* up = t.levelUp();
         CommonGame::lCurScore = 70;
         // Of the popup's menus tagged 9, the one with a single item holds the change-weapon
         // button.
         for (bw::Node* c : up->getChildren())
             if (c->getTag() == 9 && c->getChildrenCount() == 1) return c->getChildren().at(0);
         return nullptr;
     },
     true,
     [](Taps& t) {
         t.frames(8);
         EXPECT_EQ(t.sceneId(), 3);
         EXPECT_NE(t.popup<PopupChooseWeapon>(), nullptr);
         // The 70 points are added to the 10,000 gold when the run is left, and no saved run stays
         // behind.
         EXPECT_EQ(Taps::storage()->getGold(), 10070);
         EXPECT_FALSE(Taps::storage()->getSaveStatus());
     }},

    // --- the pause popup (40 scored) ---
    {"BackResumesTheGame", [](Taps& t) -> bw::Node* { return t.pause()->getBackButton(); }, true,
     [](Taps& t) {
         EXPECT_EQ(t.popup<PopupPause>(), nullptr);
         // The popup going away is not enough: the playing layer's scheduled steps must run again,
         // or the game would stand still.
         EXPECT_FALSE(bw::Director::getInstance()->getScheduler().isTargetPaused(t.running()->getChildByTag(1)));
         // Going back to the game banks nothing; the 40 points still belong to the run.
         EXPECT_EQ(Taps::storage()->getGold(), 10000);
     }},
    {"RestartBanksTheScoreAndAsksTheRestartQuestion",
     [](Taps& t) -> bw::Node* { return t.pause()->getRestartButton(); }, true,
     [](Taps& t) {
         t.seconds(0.2f);
         Taps::expectQuestion(dynamic_cast<PopupConfirm*>(t.popup<PopupPause>()->getChildByTag(10)),
                              "setting/popup_text_restart.png", "setting/popup_title_restart.png");
         // The score is banked when the question is asked, before any answer, so both the Yes and
         // the No row expect 10,040.
         EXPECT_EQ(Taps::storage()->getGold(), 10040);
         EXPECT_FALSE(dynamic_cast<bw::Menu*>(t.popup<PopupPause>()->getBackButton()->getParent())->isEnabled())
             << "the pause's own buttons wait under the question";
     }},
    {"RestartYesBeginsAFreshGame", [](Taps& t) -> bw::Node* { return t.pauseQuestion(&PopupPause::getRestartButton)->getYesButton(); },
     true,
     [](Taps& t) {
         t.frames(8);
         EXPECT_EQ(t.sceneId(), 3);
         EXPECT_NE(t.popup<PopupChooseWeapon>(), nullptr);
         EXPECT_FALSE(Taps::storage()->getSaveStatus());
         EXPECT_EQ(Taps::storage()->getGold(), 10040) << "banked once";
     }},
    {"RestartNoGoesOnWithTheRun", [](Taps& t) -> bw::Node* { return t.pauseQuestion(&PopupPause::getRestartButton)->getNoButton(); },
     true,
     [](Taps& t) {
         ASSERT_NE(t.popup<PopupPause>(), nullptr);
         EXPECT_EQ(t.popup<PopupPause>()->getChildByTag(10), nullptr);
         // The run keeps its 40 points after a No, and the gold banked with the question is not
         // taken back.
         EXPECT_EQ(CommonGame::lCurScore, 40);
         EXPECT_EQ(Taps::storage()->getGold(), 10040);
     }},
    {"HomeAsksTheSaveQuestion", [](Taps& t) -> bw::Node* { return t.pause()->getHomeButton(); }, true,
     [](Taps& t) {
         t.seconds(0.2f);
         Taps::expectQuestion(dynamic_cast<PopupConfirm*>(t.popup<PopupPause>()->getChildByTag(10)),
                              "setting/popup_text_save.png", "setting/popup_title_exit.png");
         // Unlike restart, home banks nothing: the run may be saved, with its score in it.
         EXPECT_EQ(Taps::storage()->getGold(), 10000);
     }},
    {"HomeYesSavesTheRunAndShowsTheMenu", [](Taps& t) -> bw::Node* { return t.pauseQuestion(&PopupPause::getHomeButton)->getYesButton(); },
     true,
     [](Taps& t) {
         t.frames(1);
         EXPECT_EQ(t.sceneId(), 1);
         EXPECT_TRUE(Taps::storage()->getSaveStatus());
         // The signs after the number close the value, so a score such as 400 would not match.
         EXPECT_NE(Taps::storage()->getSaveOthersData().find("cur_score:40####"), std::string::npos);
     }},
    {"HomeNoStaysPaused", [](Taps& t) -> bw::Node* { return t.pauseQuestion(&PopupPause::getHomeButton)->getNoButton(); },
     true,
     [](Taps& t) {
         ASSERT_NE(t.popup<PopupPause>(), nullptr);
         EXPECT_EQ(t.popup<PopupPause>()->getChildByTag(10), nullptr);
         EXPECT_FALSE(Taps::storage()->getSaveStatus());
     }},
    {"MusicSwitchesOffWithoutAClick",
     [](Taps& t) -> bw::Node* {
         PopupPause* p = t.pause();
         // Opening the pause popup has pressed buttons already, so the count is taken after it and
         // must not change.
         t.clicksBefore = t.effectsPlayed("click.mp3");
         // In the home button's row, position 1 is the music switch and position 2 the sound
         // switch.
         return p->getHomeButton()->getParent()->getChildren().at(1);
     },
     true,
     [](Taps& t) {
         EXPECT_FALSE(Taps::storage()->getMusic());
         EXPECT_TRUE(Taps::storage()->getSound());
         EXPECT_EQ(t.effectsPlayed("click.mp3"), t.clicksBefore);
     }},
    {"SoundSwitchesOff",
     [](Taps& t) -> bw::Node* { return t.pause()->getHomeButton()->getParent()->getChildren().at(2); }, true,
     [](Taps&) {
         // Both settings are checked, so a press that turned off the wrong one or both would fail.
         EXPECT_FALSE(Taps::storage()->getSound());
         EXPECT_TRUE(Taps::storage()->getMusic());
     }},
    {"PauseLeaderboardShowsTheBoardOverThePause",
     [](Taps& t) -> bw::Node* { return Taps::pauseServiceButton(t.pause(), 0); }, true,
     [](Taps& t) {
         PopupBoard* b = t.board(t.popup<PopupPause>());
         ASSERT_NE(b, nullptr);
         EXPECT_EQ(b->getLocalZOrder(), 9);
     }},
    {"PauseRateOpensTheGamesStorePage",
     [](Taps& t) -> bw::Node* { return Taps::pauseServiceButton(t.pause(), 1); }, true,
     [](Taps& t) { EXPECT_EQ(t.callsOf("openURL"), 1); }},
    {"PauseMoreOpensTheGalleryOverThePause",
     [](Taps& t) -> bw::Node* { return Taps::pauseServiceButton(t.pause(), 2); }, true,
     [](Taps& t) {
         auto* more = dynamic_cast<PopupMore*>(t.popup<PopupPause>()->getChildByTag(10));
         ASSERT_NE(more, nullptr);
         EXPECT_EQ(more->getLocalZOrder(), 9);
     }},

    // --- the game over (240 scored) ---
    {"GameOverRestartBeginsAFreshGame", [](Taps& t) -> bw::Node* { return t.gameOver()->getRestartButton(); },
     true,
     [](Taps& t) {
         t.frames(8);
         EXPECT_EQ(t.sceneId(), 3);
         EXPECT_NE(t.popup<PopupChooseWeapon>(), nullptr);
         // The game over banks its 240 points by itself, with no question, and leaving by home
         // gives the same sum.
         EXPECT_EQ(Taps::storage()->getGold(), 10240);
     }},
    {"GameOverHomeShowsTheMenu", [](Taps& t) -> bw::Node* { return t.gameOver()->getHomeButton(); }, true,
     [](Taps& t) {
         t.frames(1);
         EXPECT_EQ(t.sceneId(), 1);
         EXPECT_EQ(Taps::storage()->getGold(), 10240);
         EXPECT_FALSE(Taps::storage()->getSaveStatus());
     }},
    {"GameOverLeaderboardShowsTheLevelJustKept",
     [](Taps& t) -> bw::Node* { return t.gameOver()->getMenu(1)->getChildren().at(0); }, true,
     [](Taps& t) {
         PopupBoard* b = t.board(t.popup<PopupGameOver>());
         ASSERT_NE(b, nullptr);
         ASSERT_EQ(b->getRows().size(), 1u);
         // The run was played at level 1, but game() stored 3 as the best level, and that is the
         // one the board shows.
         EXPECT_EQ(b->getRows()[0][1]->getString(), "Level 3") << "the best level of a first game";
     }},
    {"GameOverRateOpensTheGamesStorePage",
     [](Taps& t) -> bw::Node* { return t.gameOver()->getMenu(1)->getChildren().at(1); }, true,
     [](Taps& t) { EXPECT_EQ(t.callsOf("openURL"), 1); }},
    {"GameOverMoreOpensTheGalleryOverIt",
     [](Taps& t) -> bw::Node* { return t.gameOver()->getMenu(1)->getChildren().at(2); }, true,
     [](Taps& t) {
         auto* more = dynamic_cast<PopupMore*>(t.popup<PopupGameOver>()->getChildByTag(10));
         ASSERT_NE(more, nullptr);
         EXPECT_EQ(more->getLocalZOrder(), 9);
     }},

    // --- the gallery and the invitation ---
    {"CloseTakesTheGalleryAway",
     [](Taps& t) -> bw::Node* {
         t.press(t.menuMore());
         // Time for the gallery to settle before its close button is pressed.
         t.seconds(0.3f);
         return t.popup<PopupMore>()->getCloseButton();
     },
     true, [](Taps& t) { EXPECT_EQ(t.popup<PopupMore>(), nullptr); }},
    {"PromoYesOpensThePromotedGameOnce",
     [](Taps& t) -> bw::Node* {
         SceneHandler::sharedSceneHandler()->runSceneWithID(1);
         t.seconds(0.5f);
         // The invitation is opened by a direct call, since no button on the menu leads to it.
         Common::showPromoGame();
         t.seconds(0.3f);
         // Yes has no getter used here; it is the first item of the menu that also holds No.
         return t.popup<PopupPromo>()->getNoButton()->getParent()->getChildren().at(0);
     },
     true,
     [](Taps& t) {
         EXPECT_EQ(t.popup<PopupPromo>(), nullptr);
         // Either answer sets this flag, as the row for No checks too; only Yes opens a page.
         EXPECT_TRUE(Taps::storage()->getPromo());
         ASSERT_EQ(t.callsOf("openURL"), 1);
         EXPECT_EQ(t.hostCalls.back().args.at(0), std::string("market://details?id=") + PopupMore::promotedPackage(1));
     }},
    {"PromoNoOpensNothing",
     [](Taps& t) -> bw::Node* {
         SceneHandler::sharedSceneHandler()->runSceneWithID(1);
         t.seconds(0.5f);
         Common::showPromoGame();
         t.seconds(0.3f);
         return t.popup<PopupPromo>()->getNoButton();
     },
     true,
     [](Taps& t) {
         EXPECT_EQ(t.popup<PopupPromo>(), nullptr);
         EXPECT_TRUE(Taps::storage()->getPromo());
         EXPECT_EQ(t.callsOf("openURL"), 0);
     }},
};

// Runs once for each row of the table.
TEST_P(Taps, PressedByAFinger) {
    const Button& b = GetParam();
    bw::Node* button = b.reach(*this);
    // A fatal failure inside reach or its helpers only returns from that function, so it has to be
    // asked for here before the button is used.
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(button, nullptr) << "no such button on the screen";
    auto* item = dynamic_cast<bw::MenuItem*>(button);
    ASSERT_NE(item, nullptr) << "not a menu item";
    // An EXPECT and not an ASSERT, so a wrong state is reported and the press still goes ahead.
    EXPECT_EQ(item->isEnabled(), b.enabled);
    press(button);
    // One frame lets changes that wait for the next frame take effect before the results are read.
    frames(1);
    b.after(*this);
}

// The row names become part of the test names, so they must be unique and made only of letters and
// digits, as GoogleTest asks.
INSTANTIATE_TEST_SUITE_P(Buttons, Taps, ::testing::ValuesIn(kButtons),
                         [](const ::testing::TestParamInfo<Button>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace screenstest
