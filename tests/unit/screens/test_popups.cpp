// The popup framework, the confirmation, and the level-up, pause and game-over popups, on the
// real playing scene.
#include <cmath>
#include <optional>

#include "gameplay/PlayingSword.h"
#include "screens/PicturedNode.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupConfirm.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupLevelUp.h"
#include "screens/PopupMore.h"
#include "screens/PopupPause.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// Drives the real playing scene with button presses and stepped frames, then reads the outcome
// from the popup nodes, the static CommonGame state, the CommonStorage singleton and the recorded
// sounds and host calls. A test that needs a running game calls startGame() first, because
// elementActionsPaused() goes through CommonGame::gManager. Storage, gold and sound counts carry
// over between steps, so the tests take a baseline and compare differences.
class Popups : public ScreensTest {
  protected:
    // The playing scene with a game started from the weapon choice, one element on the field.
    PlayingSword* startGame() {
        CommonStorage::sharedStorage()->setSaveLastSelectedLevel(1);  // no level-up at the start
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        frames(8);  // the weapon choice opens 0.1 s after the layer
        auto* choose = popup<PopupChooseWeapon>();
        // The fatal ASSERT macros need a void function, so this helper records the failure with
        // EXPECT and returns null. That does not stop the caller, which has to assert on the
        // result itself.
        EXPECT_NE(choose, nullptr);
        if (!choose) return nullptr;
        press(choose->getGoButton());
        seconds(1.1f);
        auto* layer = dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
        EXPECT_NE(layer, nullptr);
        EXPECT_NE(CommonGame::gManager, nullptr);
        return layer;
    }

    // The key goes in through the wrapper instead of a direct call on a popup, so the tests also
    // cover who answers it: the scene, a popup, or a question nested in one.
    void back() {
        CommonJavaWrapper::sharedJavaWrapper()->callFunctionName(0, "", "");
        frames(5);  // the question is built 0.05 s later
    }

    // Looks at direct children with tag 9 only. True needs at least one menu and no disabled one,
    // so a node without menus cannot pass as enabled. A false can also mean that no menu was
    // found, which is why the tests expect true again once the popup or question has gone.
    static bool menusEnabled(bw::Node* node) {
        bool any = false;
        for (bw::Node* child : node->getChildren())
            if (child->getTag() == 9)
                if (auto* menu = dynamic_cast<bw::Menu*>(child)) {
                    any = true;
                    if (!menu->isEnabled()) return false;
                }
        return any;
    }

    // Asks the action manager about the sprite of each element; one running sprite is enough for
    // false. An empty field gives false as well, so a test that relies on a false should first
    // know that there are elements.
    static bool elementActionsPaused() {
        bool any = false;
        for (const auto& e : CommonGame::gManager->getArrElements()) {
            any = true;
            if (!director()->getActionManager().isTargetPaused(e->getSpriteElement())) return false;
        }
        return any;
    }
};

TEST_F(Popups, PauseStopsTheGameWhileOpenAndTheWeaponChoiceDoesNot) {
    PlayingSword* layer = startGame();
    ASSERT_NE(layer, nullptr);
    // Without an element the next check would hold for the wrong reason, as the helper answers
    // false for an empty field.
    ASSERT_FALSE(CommonGame::gManager->getArrElements().empty());
    EXPECT_FALSE(elementActionsPaused());
    // The pause button has no getter here: it is the first child of the layer's menu with tag 9.
    // If several children had that tag, the last one would win.
    bw::Node* settings = nullptr;
    for (bw::Node* c : layer->getChildren())
        if (c->getTag() == 9) settings = c->getChildren().at(0);
    press(settings);
    auto* pause = popup<PopupPause>();
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(pause->getLocalZOrder(), 1);
    // Two separate stops are checked: the actions of the elements in the action manager, and the
    // layer's own callbacks in the scheduler. Both must also be lifted again when the popup
    // closes.
    EXPECT_TRUE(elementActionsPaused());
    EXPECT_FALSE(menusEnabled(layer)) << "the playing layer's menus stop under a popup";
    EXPECT_TRUE(director()->getScheduler().isTargetPaused(layer));
    press(pause->getBackButton());
    EXPECT_EQ(popup<PopupPause>(), nullptr);
    EXPECT_FALSE(elementActionsPaused());
    EXPECT_TRUE(menusEnabled(layer));
    EXPECT_FALSE(director()->getScheduler().isTargetPaused(layer));
}

// A phone turned on its side shows the 1024-point field 390 CSS pixels tall: a popup's round
// buttons would be 38 CSS pixels. It is shown larger, its buttons 44 CSS pixels at least, as far
// as the screen's height allows; a question over it is as large, not larger again. At the
// field's own aspect the popups keep their size.
TEST_F(Popups, OnATurnedPhoneThePopupsShowLargerWithinTheScreen) {
    ASSERT_NE(startGame(), nullptr);
    bw::View* view = director()->getView();
    // The c and d terms are where the transform sends a unit step in y, so the root of their
    // squares is the vertical scale, parents included and correct under rotation too. Content
    // height times that scale gives world points, and the view turns points into CSS pixels.
    const auto drawnCss = [&](bw::Node* node) {  // the node's height on screen, CSS pixels
        const bw::AffineTransform t = node->getNodeToWorldTransform();
        return node->getContentSize().height * std::sqrt(t.c * t.c + t.d * t.d) *
               view->getCssPixelsPerPoint();
    };
    back();
    auto* pause = popup<PopupPause>();
    ASSERT_NE(pause, nullptr);
    EXPECT_FLOAT_EQ(pause->getMagnification(), 1.0f);

    // A named local lives until the test ends; an unnamed temporary would be gone after this line,
    // before the frames below are laid out.
    const PhoneFloors floors;
    // ShowAll fits the whole field into the frame, so the smaller ratio counts: 1688 / 768 is 2.20
    // and 780 / 1024 is 0.76 pixels per point. At 2 pixels each that is 0.38 CSS pixels per point,
    // so 44 CSS pixels take about 116 points.
    view->setDesignResolutionSize(768, 1024, bw::ResolutionPolicy::ShowAll);
    view->setFrameSize(bw::Size(1688, 780));  // 844 x 390 CSS pixels, 2 pixels each
    view->setFramePixelsPerCssPixel(2);
    frames(1);
    // The floor is 44; the hundredth below it leaves room for float rounding.
    EXPECT_GE(drawnCss(pause->getBackButton()), 43.99f);
    const bw::Rect screen = director()->getVisibleRect();
    for (bw::Node* child : pause->getChildren()) {
        // A child's bounding box is in the popup's space, so the popup's own transform,
        // magnification included, brings it into the world, where the visible rectangle is
        // measured. Only top and bottom are compared, since height is what runs short on this
        // screen.
        const bw::Rect box = pause->getNodeToWorldTransform().apply(child->getBoundingBox());
        if (dynamic_cast<bw::Menu*>(child)) continue;  // a menu spans the window
        EXPECT_GE(box.getMinY(), screen.getMinY());
        EXPECT_LE(box.getMaxY(), screen.getMaxY());
    }
    press(pause->getHomeButton());
    auto* confirm = dynamic_cast<PopupConfirm*>(pause->getChildByTag(10));
    ASSERT_NE(confirm, nullptr);
    frames(1);
    EXPECT_GE(drawnCss(confirm->getYesButton()), 43.99f);
    // The question is a child of the pause, so its world scale contains the pause's. It must equal
    // the question's own magnification: if both were 1.2 and simply multiplied, the scale here
    // would be 1.44.
    EXPECT_NEAR(confirm->getNodeToWorldTransform().a, confirm->getMagnification(), 1e-4f);

    // Back to the field's own 3:4 with both popups still open: the magnification has to follow the
    // window down again, not just be chosen when a popup is built.
    view->setFrameSize(bw::Size(768, 1024));
    view->setFramePixelsPerCssPixel(1);
    frames(1);
    EXPECT_FLOAT_EQ(pause->getMagnification(), 1.0f);
    EXPECT_FLOAT_EQ(confirm->getMagnification(), 1.0f);
}

// Walks down and up the stack: back opens the pause, home puts a question on it, the next back
// removes the question alone, and the last one closes the pause.
TEST_F(Popups, AQuestionOverThePauseHoldsItsMenusAndTheBackKeyTakesOnlyTheQuestion) {
    ASSERT_NE(startGame(), nullptr);
    back();
    auto* pause = popup<PopupPause>();
    ASSERT_NE(pause, nullptr) << "the back key while playing opens the pause";
    // Taken after the pause has opened, so that the presses in startGame() are not counted and the
    // home button accounts for exactly one click.
    const int clicks = effectsPlayed("click.mp3");
    press(pause->getHomeButton());
    auto* confirm = dynamic_cast<PopupConfirm*>(pause->getChildByTag(10));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getLocalZOrder(), 9);
    EXPECT_FALSE(menusEnabled(pause));
    EXPECT_EQ(confirm->getTextImage()->getSpriteFrame(),
              bw::SpriteFrameCache::getInstance()->getSpriteFrameByName("setting/popup_text_save.png"));
    const int clicksWithQuestion = effectsPlayed("click.mp3");
    EXPECT_EQ(clicksWithQuestion, clicks + 1);
    back();
    EXPECT_EQ(pause->getChildByTag(10), nullptr) << "the nested question goes";
    EXPECT_EQ(popup<PopupPause>(), pause) << "the pause stays";
    EXPECT_EQ(effectsPlayed("click.mp3"), clicksWithQuestion) << "no click, no action";
    // Answering yes would have set this status, as the next test shows, so a false proves that
    // back did not count as a yes.
    EXPECT_FALSE(CommonStorage::sharedStorage()->getSaveStatus());
    EXPECT_TRUE(menusEnabled(pause));
    back();
    EXPECT_EQ(popup<PopupPause>(), nullptr) << "the pause closes on back";
}

TEST_F(Popups, HomeFromThePauseSavesTheGameForLater) {
    ASSERT_NE(startGame(), nullptr);
    const int level = CommonGame::mLevel;
    back();
    auto* pause = popup<PopupPause>();
    ASSERT_NE(pause, nullptr);
    press(pause->getHomeButton());
    auto* confirm = dynamic_cast<PopupConfirm*>(pause->getChildByTag(10));
    ASSERT_NE(confirm, nullptr);
    press(confirm->getYesButton());
    // The scene change takes effect on the next frame, not inside the press.
    frames(1);
    EXPECT_EQ(sceneId(), 1);
    EXPECT_TRUE(CommonStorage::sharedStorage()->getSaveStatus());
    // The closing #### is part of the search on purpose: without it level 1 would also be found in
    // a saved level 12.
    EXPECT_NE(CommonStorage::sharedStorage()->getSaveOthersData().find(
                  "cur_level:" + std::to_string(level) + "####"),
              std::string::npos);
}

// Pressing restart banks the score at once, before the question is answered. The run can still go
// on after a no, so later banking must add just the difference.
TEST_F(Popups, RestartFromThePauseBanksTheScoreOnceWhateverTheAnswer) {
    ASSERT_NE(startGame(), nullptr);
    CommonGame::lCurScore = 40;
    const int gold = CommonStorage::sharedStorage()->getGold();
    back();
    auto* pause = popup<PopupPause>();
    ASSERT_NE(pause, nullptr);
    press(pause->getRestartButton());
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), gold + 40);
    auto* confirm = dynamic_cast<PopupConfirm*>(pause->getChildByTag(10));
    ASSERT_NE(confirm, nullptr);
    press(confirm->getNoButton());
    EXPECT_EQ(popup<PopupPause>(), pause) << "answered no: the run goes on";
    // The score has grown from 40 to 100 with 40 already banked, so this call may add 60. Adding
    // the full score again would leave the gold 140 up instead of 100.
    CommonGame::lCurScore = 100;
    CommonGame::saveGoldScore();  // the game over banks what was not banked yet
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), gold + 100);
}

TEST_F(Popups, BackDoesNothingOnTheWeaponChoiceLevelUpAndGameOver) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(3);
    frames(8);
    ASSERT_NE(popup<PopupChooseWeapon>(), nullptr);
    back();
    EXPECT_NE(popup<PopupChooseWeapon>(), nullptr);

    ASSERT_NE(startGame(), nullptr);
    auto* layer = running()->getChildByTag(1);
    // The popup is built and added by hand, which saves playing up to a new level; the game over
    // below is opened the same way.
    running()->addChild(PopupLevelUp::create(layer, {}, 1), 1, 10);
    frames(1);
    back();
    EXPECT_NE(popup<PopupLevelUp>(), nullptr);
    // Taken away first, so that the back key further down meets the game over with no other popup
    // beside it.
    popup<PopupLevelUp>()->removeFromParent();
    frames(1);
    running()->addChild(PopupGameOver::create(layer), 1, 10);
    frames(1);
    back();
    EXPECT_NE(popup<PopupGameOver>(), nullptr);
}

// In the seconds between the end of a game and its game-over popup the back key opens no pause
// (as the pause button does not): home from it would leave with the run's score never banked.
TEST_F(Popups, BackBetweenTheGamesEndAndItsGameOverOpensNoPauseAndTheScoreIsBanked) {
    ASSERT_NE(startGame(), nullptr);
    const int gold = CommonStorage::sharedStorage()->getGold();
    CommonGame::lCurScore = 120;
    // Emptying the life ends the game on the next frame, while its popup is still to come. The
    // back key below falls into that gap, and the assertion on isOver makes sure of it.
    CommonGame::mLifePoint = 0;
    frames(1);
    ASSERT_TRUE(CommonGame::isOver);
    back();
    EXPECT_EQ(popup<PopupPause>(), nullptr);
    seconds(2.6f);
    EXPECT_NE(popup<PopupGameOver>(), nullptr);
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), gold + 120);
}

TEST_F(Popups, TheConfirmationShowsItsNumbersImages) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(1);
    bw::SpriteFrameCache* cache = bw::SpriteFrameCache::getInstance();
    struct Row { int number; const char* text; const char* title; };
    // Numbers 1 to 4 have pictures of their own. The rows for 0 and 7 check that a number outside
    // that range falls back to the exit pair; number 2 shares the exit title but has its own text.
    const Row rows[] = {
        {1, "setting/popup_text_restart.png", "setting/popup_title_restart.png"},
        {2, "setting/popup_text_save.png", "setting/popup_title_exit.png"},
        {3, "setting/popup_text_change_weapon.png", "setting/popup_title_change_weapon.png"},
        {4, "setting/popup_text_unlock.png", "setting/popup_title_unlock.png"},
        {0, "setting/popup_text_exit.png", "setting/popup_title_exit.png"},
        {7, "setting/popup_text_exit.png", "setting/popup_title_exit.png"},
    };
    for (const Row& r : rows) {
        PopupConfirm* c = PopupConfirm::create();
        ASSERT_NE(c, nullptr);
        // The text picture stays hidden until a number is set, so a question without one does not
        // show a leftover image.
        EXPECT_FALSE(c->getTextImage()->isVisible());
        c->setSpriteText(r.number, bw::Vec2(10, 20));
        EXPECT_EQ(c->getTextImage()->getSpriteFrame(), cache->getSpriteFrameByName(r.text)) << r.number;
        EXPECT_EQ(c->getTitleImage()->getSpriteFrame(), cache->getSpriteFrameByName(r.title)) << r.number;
        EXPECT_TRUE(c->getTextImage()->isVisible());
        bw::test::expectNear(c->getTextImage()->getPosition(), bw::Vec2(10, 20));
    }
    PopupConfirm* c = PopupConfirm::create();
    c->setText("Ana", 0.65f, bw::Vec2(1, 2));
    EXPECT_EQ(c->getTextLabel()->getString(), "Ana is challenging\n\nyou to a game! Accept?");
    // A null name keeps the sentence built before, while the new scale still applies.
    c->setText(nullptr, 0.5f, bw::Vec2(3, 4));
    EXPECT_EQ(c->getTextLabel()->getString(), "Ana is challenging\n\nyou to a game! Accept?");
    EXPECT_FLOAT_EQ(c->getTextLabel()->getScale(), 0.5f);
    EXPECT_TRUE(c->getTextLabel()->isVisible());
    EXPECT_FALSE(c->getTitleImage()->isVisible());
}

// One press spends the stored selection or what is left, whichever is less: with 7 points and a
// selection of 5 the presses take 5, then 2, then nothing. The shown values and the remaining
// points change at once, but mArrBonusPoint waits for OK.
TEST_F(Popups, LevelUpSpendsAtMostWhatIsLeftAndCommitsOnlyOnOk) {
    ASSERT_NE(startGame(), nullptr);
    auto* layer = running()->getChildByTag(1);
    CommonStorage::sharedStorage()->setPlusPointSelection(5);
    CommonGame::mBonusPoint = 7;
    PopupLevelUp* up = PopupLevelUp::create(layer, {}, 1);
    running()->addChild(up, 1, 10);
    frames(1);
    EXPECT_TRUE(elementActionsPaused());
    const int from = up->getShownAttackFrom(), to = up->getShownAttackTo();
    const int clicks = effectsPlayed("click.mp3");
    press(up->getPlusButton(PopupLevelUp::kAttack));
    EXPECT_EQ(CommonGame::mBonusPoint, 2);
    // Attack gains 5 per point, so 5 points show as 25 more, and all 7 as 35 after the second
    // press.
    EXPECT_EQ(up->getShownAttackFrom(), from + 25);
    EXPECT_EQ(up->getShownAttackTo(), to + 25);
    press(up->getPlusButton(PopupLevelUp::kAttack));
    EXPECT_EQ(CommonGame::mBonusPoint, 0);
    EXPECT_EQ(up->getShownAttackFrom(), from + 35);
    press(up->getPlusButton(PopupLevelUp::kAttack));
    EXPECT_EQ(effectsPlayed("click.mp3"), clicks + 2) << "no point left: no sound";
    EXPECT_EQ(CommonGame::mArrBonusPoint["attack"], 0) << "nothing committed before OK";
    EXPECT_EQ(up->getPointsLabel()->getString(), "0");

    // Lowered to 1 so that the refill shows; at full life the check after OK would pass without
    // it.
    CommonGame::mLifePoint = 1;
    press(up->getOkButton());
    EXPECT_EQ(CommonGame::mArrBonusPoint["attack"], 7);
    EXPECT_EQ(CommonGame::mLifePoint, CommonGame::gManager->getMaxLife()) << "OK refills life";
    EXPECT_EQ(popup<PopupLevelUp>(), nullptr);
    EXPECT_FALSE(elementActionsPaused());
}

TEST_F(Popups, LevelUpAllResetAndTheStoredSelection) {
    ASSERT_NE(startGame(), nullptr);
    auto* layer = running()->getChildByTag(1);
    CommonGame::mBonusPoint = 4;
    CommonGame::mArrBonusPoint["speed"] = 2;  // an earlier commitment
    PopupLevelUp* up = PopupLevelUp::create(layer, {}, 1);
    running()->addChild(up, 1, 10);
    frames(1);
    const int speed = up->getShownSpeed();
    // The all button is the third of the selection row.
    press(up->getSelectionSprite(2)->getParent());
    // A selection of -1 stands for all points at once. It goes into storage on the press, without
    // waiting for OK.
    EXPECT_EQ(up->getSelection(), -1);
    EXPECT_EQ(CommonStorage::sharedStorage()->getPlusPointSelection(), -1);
    press(up->getPlusButton(PopupLevelUp::kSpeed));
    EXPECT_EQ(CommonGame::mBonusPoint, 0);
    // All 4 points go in with one press, at 10 speed each.
    EXPECT_EQ(up->getShownSpeed(), speed + 4 * 10);
    bw::Node* reset = nullptr;
    // Several menus may carry tag 9; the row with exactly two children is reset and OK, and reset
    // is the first of them.
    for (bw::Node* c : up->getChildren())
        if (c->getTag() == 9 && c->getChildrenCount() == 2) reset = c->getChildren().at(0);
    press(reset);
    EXPECT_EQ(CommonGame::mBonusPoint, 4);
    // Reset gives back what this popup has spent and no more: the 4 points return, while the 2
    // committed to speed earlier are still in the shown value.
    EXPECT_EQ(up->getShownSpeed(), speed) << "the earlier commitment stays";
    EXPECT_EQ(CommonGame::mArrBonusPoint["speed"], 2);
    up->removeFromParent();
    frames(1);
    // The previous popup was removed without OK, yet the new one starts with all selected, because
    // it reads the stored selection when it is created.
    PopupLevelUp* next = PopupLevelUp::create(layer, {}, 1);
    EXPECT_EQ(next->getSelection(), -1);
    EXPECT_EQ(next->getSelectionSprite(2)->getSpriteFrame(),
              bw::SpriteFrameCache::getInstance()->getSpriteFrameByName("buttons/btn_plus_all_clicked.png"));
}

// The inner board holds the stat rows; the reset and OK row stands below it, not across its
// edge, whatever the screen's shape (where the rows part to the touch size too).
TEST_F(Popups, LevelUpBoardHoldsTheRowsAndEndsAboveResetAndOk) {
    ASSERT_NE(startGame(), nullptr);
    const PhoneFloors floors;
    bw::View* view = director()->getView();
    view->setDesignResolutionSize(768, 1024, bw::ResolutionPolicy::ShowAll);
    CommonGame::mBonusPoint = 1;
    PopupLevelUp* up = PopupLevelUp::create(running()->getChildByTag(1), {}, 1);
    running()->addChild(up, 1, 10);
    const bw::SpriteFrame* picture = bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        "compressed/mix/popup_board_inner_level_up.png");
    // Takes a box in the node's own space to the world, so that nodes under different parents can
    // be compared on one scale.
    const auto world = [](const bw::Node* node, const bw::Rect& box) {
        return node->getNodeToWorldTransform().apply(box);
    };
    const struct {
        const char* screen;
        float width, height, pixelsPerCss;
    } screens[] = {
        {"the field's own 3:4", 768, 1024, 1},
        {"a phone upright", 780, 1688, 2},
        {"a phone on its side", 1688, 780, 2},
        {"a wide window", 1000, 500, 1},
    };
    // One popup stays open through all the shapes, so this covers rearranging after a resize as
    // well as the first layout.
    for (const auto& s : screens) {
        SCOPED_TRACE(s.screen);
        view->setFrameSize(bw::Size(s.width, s.height));
        view->setFramePixelsPerCssPixel(s.pixelsPerCss);
        frames(1);
        // Declared inside the loop so that it starts empty for each shape; a board found on the
        // previous screen cannot stand in for a missing one.
        std::optional<bw::Rect> board;  // the inner board as drawn, in the world
        for (const bw::Node* child : up->getChildren()) {
            if (!child->isVisible()) continue;
            // The board may be a pictured node or a plain sprite. A pictured node is measured by
            // the rectangle it draws, a sprite by its content size.
            if (const auto* pictured = dynamic_cast<const screens::PicturedNode*>(child)) {
                if (pictured->getPicture()->isFrameDisplayed(picture))
                    board = world(child, pictured->getDrawnRect());
            } else if (const auto* sprite = dynamic_cast<const bw::Sprite*>(child)) {
                if (sprite->isFrameDisplayed(picture))
                    board = world(child, bw::Rect(bw::Vec2(), child->getContentSize()));
            }
        }
        ASSERT_TRUE(board.has_value());
        // World y grows upwards, so the row lies inside when its lower edge is above the board's
        // lower edge.
        const bw::Label* lastRow = up->getStatLabel(PopupLevelUp::kMaxLife);
        EXPECT_GT(world(lastRow, bw::Rect(bw::Vec2(), lastRow->getContentSize())).getMinY(),
                  board->getMinY());
        const bw::Node* row = up->getOkButton()->getParent();
        // Pins the row to its two buttons, reset and OK, so the loop below is known to check both.
        ASSERT_EQ(row->getChildren().size(), 2u);
        for (const bw::Node* button : row->getChildren())
            EXPECT_LT(world(button, bw::Rect(bw::Vec2(), button->getContentSize())).getMaxY(),
                      board->getMinY());
    }
}

// Creating the popup settles everything at once: gold is banked, the resumable save is cleared and
// the result submitted. The shown gold then climbs from the old balance to the new one, frame by
// frame.
TEST_F(Popups, GameOverBanksTheScoreAndCountsTheGoldUp) {
    const auto plus = [](int amount) { return std::string("+").append(Common::getScoreWithFormat(amount)); };
    struct Case { int score; int step; int frames; };
    // 100 in steps of 5 takes 20 frames and 3000 in steps of 100 takes 30. A score of 0 still has
    // a step but must not move at all.
    for (Case c : {Case{100, 5, 20}, Case{3000, 100, 30}, Case{0, 5, 0}}) {
        SCOPED_TRACE(c.score);
        ASSERT_NE(startGame(), nullptr);
        // Set to true beforehand so that the popup's clearing of it can be seen.
        CommonStorage::sharedStorage()->setSaveStatus(true);
        // The best level, the level reached and the score all differ, so the submitted value tells
        // which one was used.
        CommonStorage::sharedStorage()->setBestLevel(9);
        CommonGame::lCurScore = c.score;
        CommonGame::mLevel = 4;
        const int gold = CommonStorage::sharedStorage()->getGold();
        const int coins = effectsPlayed("game_over_inc_coin.mp3");
        // The recorded calls pile up over the rounds; starting at this index leaves out
        // submissions from earlier ones.
        const std::size_t calls = hostCalls.size();
        auto* over = PopupGameOver::create(running()->getChildByTag(1));
        running()->addChild(over, 1, 10);
        EXPECT_FALSE(CommonStorage::sharedStorage()->getSaveStatus()) << "no resuming a finished run";
        EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), gold + c.score);
        EXPECT_EQ(over->getGoldStep(), c.step);
        EXPECT_EQ(over->getShownGold(), gold);
        bool submitted = false;
        for (std::size_t i = calls; i < hostCalls.size(); ++i)
            if (hostCalls[i].method == "submitScore") {
                submitted = true;
                EXPECT_EQ(hostCalls[i].args, (std::vector<std::string>{"9", "grp.runeward.mission"}))
                    << "the best level, not the score";
            }
        EXPECT_TRUE(submitted);
        // Beside the balance, the score still to be added: "+score" at first, then less by
        // every step, gone once all of it is in; a run of score 0 adds nothing and says nothing.
        bw::Label* added = over->getGoldAddedLabel();
        ASSERT_EQ(added != nullptr, c.score > 0);
        if (added) {
            EXPECT_EQ(added->getString(), plus(c.score));
            EXPECT_GT(added->getBoundingBox().getMinX(), over->getGoldLabel()->getBoundingBox().getMaxX());
        }
        // Counted up by the step each frame, the last step cut to land on the target.
        std::vector<int> steps;
        int shown = over->getShownGold();
        // 120 frames are far more than the longest count of 30, so a count that overshot or kept
        // going would show up as extra steps.
        for (int f = 0; f < 120; ++f) {
            frames(1);
            // Frames without a change are not recorded, so a pause before the counting starts does
            // not spoil the number of steps.
            if (over->getShownGold() != shown) steps.push_back(over->getShownGold() - shown);
            shown = over->getShownGold();
            if (added && shown < gold + c.score) {
                EXPECT_EQ(added->getString(), plus(gold + c.score - shown));
            }
        }
        if (added) {
            EXPECT_FALSE(added->isVisible());
        }
        EXPECT_EQ(static_cast<int>(steps.size()), c.frames);
        // The last step is left out because it may be shorter. Writing i + 1 < size() matters for
        // score 0: size() - 1 would wrap round to a huge number on the empty list.
        for (std::size_t i = 0; i + 1 < steps.size(); ++i) EXPECT_EQ(steps[i], c.step);
        EXPECT_EQ(over->getShownGold(), gold + c.score);
        EXPECT_EQ(over->getGoldLabel()->getString(), Common::getScoreWithFormat(gold + c.score));
        // The coin sound belongs to the whole count, not to each step: once for a positive score,
        // not at all for 0.
        EXPECT_EQ(effectsPlayed("game_over_inc_coin.mp3"), coins + (c.score ? 1 : 0));
        over->removeFromParent();
        frames(1);
    }
}

}  // namespace
}  // namespace screenstest
