// The weapon and level choice: the lists, selection by touch, unlocking by level and by gold.
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupConfirm.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

// Drives the weapon and level popup inside the running game and checks what it shows, what it
// stores and what it hands to the game on go. The tests put gold, best level or last choice into
// the storage, open the popup through its scene, then touch it or call its callbacks and read the
// popup and the storage back. Weapons are counted in two ways: the popup's lists and callbacks
// take an index from 0, the storage and the game a type from 1, so index 3 is type 4. A table cell
// has to be on screen before a test can use it.
class Choose : public ScreensTest {
  protected:
    // The popup is built by the scene change, so stored values a test wants it to start from must
    // be set before this call. The result is null when the scene's child with tag 10 is another
    // type or absent.
    PopupChooseWeapon* open() {
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        frames(8);
        return popup<PopupChooseWeapon>();
    }
    // The point is in the cell's own coordinates and is converted at the time of the call, so a
    // scrolled table is touched where the cell now stands. The assertion leaves only this helper:
    // the calling test goes on after a failure.
    static void touchCell(bw::TableView* table, long index, bw::Vec2 inCell = bw::Vec2(100, 100)) {
        bw::TableViewCell* cell = table->cellAtIndex(index);
        ASSERT_NE(cell, nullptr) << index;
        tap(cell->convertToWorldSpace(inCell));
    }
    // Asks the storage, not the popup, so a lock picture that is out of date cannot hide a wrong
    // state. The weapon is made on a throwaway node just to learn the name its lock is saved
    // under.
    static bool unlocked(int type) {
        bw::RefPtr<bw::Node> scratch = bw::Node::create();
        bw::RefPtr<GameWeapon> w = GameWeapon::create(scratch.get(), type);
        return CommonStorage::sharedStorage()->getWeaponLockInfo(w->getWeaponNameForSave());
    }
    // The pictures hang two levels down, under the cell's background node. Null means the
    // background or the tagged child is absent; the cell itself must exist.
    static bw::Node* cellChild(bw::TableView* table, long index, int tag) {
        bw::Node* bg = table->cellAtIndex(index)->getChildByTag(PopupChooseWeapon::kTagWeaponTable);
        return bg ? bg->getChildByTag(tag) : nullptr;
    }
};

TEST_F(Choose, AFirstStartOffersLevelsThreeToOneAndTheFreeWeapons) {
    PopupChooseWeapon* choose = open();
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->getLevels(), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(choose->getSelectedLevelIndex(), 0);
    bw::Node* level3 = choose->getLevelTable()->cellAtIndex(0)->getChildByTag(98);
    ASSERT_NE(level3, nullptr);
    // Green marks the selected level, here index 0, which is level 3.
    EXPECT_EQ(level3->getColor(), bw::Color3B(0, 255, 0));
    EXPECT_EQ(choose->getSelectedWeaponIndex(), 0);
    for (int type = 1; type <= 18; ++type) EXPECT_EQ(unlocked(type), type <= 3) << "type " << type;
    EXPECT_TRUE(choose->getGoButton()->isEnabled());
    EXPECT_EQ(choose->getGoldLabel()->getString(), "10,000");
    EXPECT_EQ(choose->getStatLabel(0)->getString(), "10 - 20") << "type 1's attack";

    // Go turns both selections into game values: level index 0 becomes level 3, weapon index 0
    // becomes type 1. It also saves the level and closes the popup.
    press(choose->getGoButton());
    EXPECT_EQ(CommonGame::mLevel, 3);
    EXPECT_EQ(CommonGame::mWeaponType, 1);
    EXPECT_EQ(CommonStorage::sharedStorage()->getSaveLastSelectedLevel(), 3);
    EXPECT_EQ(popup<PopupChooseWeapon>(), nullptr);
    EXPECT_NE(CommonGame::gManager, nullptr) << "go starts the game";
}

TEST_F(Choose, ABossLevelShowsTheBossContainer) {
    CommonStorage::sharedStorage()->setBestLevel(5);
    PopupChooseWeapon* choose = open();
    ASSERT_NE(choose, nullptr);
    auto* first =
        dynamic_cast<bw::Sprite*>(choose->getLevelTable()->cellAtIndex(0)->getChildByTag(98));
    auto* second =
        dynamic_cast<bw::Sprite*>(choose->getLevelTable()->cellAtIndex(1)->getChildByTag(98));
    bw::SpriteFrameCache* cache = bw::SpriteFrameCache::getInstance();
    // Frames are compared by pointer, which works because the cache hands out the one object it
    // keeps per name.
    EXPECT_EQ(first->getSpriteFrame(),
              cache->getSpriteFrameByName("playing/container/level_boss.png"));
    EXPECT_EQ(second->getSpriteFrame(),
              cache->getSpriteFrameByName("playing/container/level_normal.png"));
}

TEST_F(Choose, TouchingAWeaponSelectsItAndGoFollowsItsLock) {
    PopupChooseWeapon* choose = open();
    ASSERT_NE(choose, nullptr);
    touchCell(choose->getWeaponTable(), 3);  // type 4, sold for gold
    EXPECT_EQ(choose->getSelectedWeaponIndex(), 3);
    EXPECT_TRUE(cellChild(choose->getWeaponTable(), 3, PopupChooseWeapon::kTagMarker)->isVisible());
    EXPECT_FALSE(
        cellChild(choose->getWeaponTable(), 0, PopupChooseWeapon::kTagMarker)->isVisible());
    EXPECT_FALSE(choose->getGoButton()->isEnabled());
    // The icons follow the selected weapon even while it is locked, so a player can see what it
    // does before unlocking it.
    EXPECT_TRUE(choose->getSkillIcon(0)->isVisible());
    EXPECT_TRUE(choose->getSkillIcon(1)->isVisible()) << "type 4 has two skills";
    EXPECT_FALSE(choose->getSkillIcon(2)->isVisible());
    touchCell(choose->getWeaponTable(), 1);
    EXPECT_TRUE(choose->getGoButton()->isEnabled());
    // Every skill line stays on the screen (the longer ones shrink below 0.45).
    const float right = director()->getWinSize().width;
    // Selecting by index rather than by touch reaches all 18 weapons without scrolling the table.
    // Rows the weapon does not use are hidden and skipped.
    for (int index = 0; index < 18; ++index) {
        choose->setSelectedWeaponIndex(index);
        for (int row = 0; row < 5; ++row) {
            bw::Label* text = choose->getSkillText(row);
            if (!text->isVisible()) continue;
            EXPECT_LE(text->getBoundingBox().getMaxX(), right) << "weapon " << index + 1;
            EXPECT_LE(text->getScale(), 0.45f);
        }
    }
    // The loop ended on index 17. Going back to 1 gives the next check a known selection that
    // differs from the touched cell, index 2.
    choose->setSelectedWeaponIndex(1);

    // A touch that starts off the cell's picture and ends on it selects nothing.
    bw::TableViewCell* cell = choose->getWeaponTable()->cellAtIndex(2);
    // At y 219.5 the finger lands above the picture, at y 100 inside it. Both belong to the same
    // cell, so only the starting point can be what rejects the touch.
    const bw::Vec2 off = cell->convertToWorldSpace(bw::Vec2(100, 199.5f + 20));
    const bw::Vec2 on = cell->convertToWorldSpace(bw::Vec2(100, 100));
    touch(bw::TouchPhase::Began, 1, off);
    touch(bw::TouchPhase::Ended, 1, on);
    EXPECT_EQ(choose->getSelectedWeaponIndex(), 1);
}

TEST_F(Choose, BuyingWithExactlyThePriceLeavesNothingAndNeverFreesAnotherWeapon) {
    CommonStorage::sharedStorage()->setGold(3000);  // type 4's price
    PopupChooseWeapon* choose = open();
    ASSERT_NE(choose, nullptr);
    // Cells are 200 wide, so an offset of -400 moves two of them out to the left.
    choose->getWeaponTable()->setContentOffset(bw::Vec2(-400, 0));  // cells 2 to 5 on screen
    frames(1);
    // Type 5 stays selected while type 4 is bought below, which shows that a purchase opens the
    // weapon asked for and not the selected one.
    touchCell(choose->getWeaponTable(), 4);  // type 5: opened by level only
    EXPECT_FALSE(choose->getGoButton()->isEnabled());
    // The callback takes the index, 3 for type 4, and only asks. The question is a child of the
    // popup, also with tag 10, so it is looked up on the popup and not on the scene.
    choose->_cbUnlockWeapon(3);
    auto* confirm = dynamic_cast<PopupConfirm*>(choose->getChildByTag(10));
    ASSERT_NE(confirm, nullptr);
    press(confirm->getYesButton());
    EXPECT_TRUE(unlocked(4));
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), 0);
    EXPECT_EQ(choose->getGoldLabel()->getString(), "0");
    EXPECT_EQ(effectsPlayed("weapon_unlock.mp3"), 1);
    // The cell must drop its lock at once, without being scrolled or selected again.
    EXPECT_FALSE(cellChild(choose->getWeaponTable(), 3, PopupChooseWeapon::kTagLock)->isVisible());
    EXPECT_FALSE(choose->getGoButton()->isEnabled()) << "the selected weapon is still locked";
    touchCell(choose->getWeaponTable(), 3);
    EXPECT_TRUE(choose->getGoButton()->isEnabled());

    // Short of gold: nothing bought.
    choose->_cbUnlockWeaponYes(5);  // type 6, 7000
    // Calling the yes callback directly skips the question, so this checks that the purchase
    // itself compares gold with price: 0 against 7,000 changes neither lock nor gold.
    EXPECT_FALSE(unlocked(6));
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), 0);
}

// Through taps only: the question names the price; what the gold cannot pay for looks
// disabled (also once a purchase has spent the gold) and, tapped, says "Not enough gold" with
// the click instead of asking.
TEST_F(Choose, AnUnlockStatesItsPriceAndGoldTooShortSaysSo) {
    // Enough for either weapon but not for both: 9,000 - 3,000 leaves 6,000, less than the 7,000
    // of type 6.
    CommonStorage::sharedStorage()->setGold(9000);
    PopupChooseWeapon* choose = open();
    ASSERT_NE(choose, nullptr);
    // Drag the weapons two cells to the left: types 4 (3,000) and 6 (7,000) on screen.
    const bw::Vec2 from =
        choose->getWeaponTable()->cellAtIndex(2)->convertToWorldSpace(bw::Vec2(150, 100));
    touch(bw::TouchPhase::Began, 1, from);
    // Eight moves of 50 make 400, two cells. Each position is counted from the starting point, and
    // the finger lifts where the last move left it.
    for (int i = 1; i <= 8; ++i) touch(bw::TouchPhase::Moved, 1, from - bw::Vec2(50.0f * i, 0));
    touch(bw::TouchPhase::Ended, 1, from - bw::Vec2(400, 0));
    bw::SpriteFrameCache* cache = bw::SpriteFrameCache::getInstance();
    bw::SpriteFrame* active = cache->getSpriteFrameByName("buttons/btn_unlock.png");
    bw::SpriteFrame* disabled = cache->getSpriteFrameByName("buttons/btn_unlock_disabled.png");
    // Looks the button up anew at each call, so the same expression serves before and after a
    // purchase.
    const auto looks = [&](int index) {
        auto* image = dynamic_cast<bw::Sprite*>(choose->getUnlockButton(index)->getNormalImage());
        return image ? image->getSpriteFrame() : nullptr;
    };
    ASSERT_NE(choose->getUnlockButton(5), nullptr);
    EXPECT_EQ(looks(3), active);
    EXPECT_EQ(looks(5), active);

    // The question states the price and yes buys; 6,000 left no longer pays for type 6.
    press(choose->getUnlockButton(3));
    auto* confirm = dynamic_cast<PopupConfirm*>(choose->getChildByTag(10));
    ASSERT_NE(confirm, nullptr);
    EXPECT_TRUE(confirm->getTextLabel()->isVisible());
    EXPECT_EQ(confirm->getTextLabel()->getString(), "Unlock this weapon\nfor 3,000 gold?");
    EXPECT_FALSE(confirm->getTextImage()->isVisible());
    EXPECT_TRUE(confirm->getTitleImage()->isVisible());
    press(confirm->getYesButton());
    EXPECT_TRUE(unlocked(4));
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), 6000);
    // Buying one weapon has to repaint the buttons of the others, since the gold they are measured
    // against has changed.
    EXPECT_EQ(looks(5), disabled);

    // Too little gold: no question, the message and the click; the message goes by itself.
    const int clicks = effectsPlayed("click.mp3");
    press(choose->getUnlockButton(5));
    EXPECT_EQ(choose->getChildByTag(10), nullptr) << "nothing to confirm";
    bw::Node* note = choose->getChildByName(PopupChooseWeapon::kNotEnoughGoldName);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(dynamic_cast<bw::Label*>(note)->getString(), "Not enough gold");
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(effectsPlayed("click.mp3"), clicks + 1);
    EXPECT_FALSE(unlocked(6));
    // Two seconds are 120 frames. The message must be gone from the popup by then, not merely
    // hidden.
    seconds(2);
    EXPECT_EQ(choose->getChildByName(PopupChooseWeapon::kNotEnoughGoldName), nullptr);

    // The gold falls short between the question and the answer: yes says so as well.
    CommonStorage::sharedStorage()->setGold(7000);
    // The gold was changed behind the popup's back, so the buttons need this call to notice it.
    // Exactly the price, 7,000, counts as enough.
    choose->_refreshUnlockButtons();
    EXPECT_EQ(looks(5), active);
    press(choose->getUnlockButton(5));
    confirm = dynamic_cast<PopupConfirm*>(choose->getChildByTag(10));
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->getTextLabel()->getString(), "Unlock this weapon\nfor 7,000 gold?");
    // One gold short, set while the question is open: the answer must check the gold again and not
    // rely on the check made before asking.
    CommonStorage::sharedStorage()->setGold(6999);
    press(confirm->getYesButton());
    EXPECT_FALSE(unlocked(6));
    EXPECT_NE(choose->getChildByName(PopupChooseWeapon::kNotEnoughGoldName), nullptr);
}

// On a phone held sideways the stats stand beside the lists; "Not enough gold" still shows
// under the weapon list, not over the stats' numbers, upright or sideways.
TEST_F(Choose, NotEnoughGoldIsWrittenOverNoStatWhicheverWayThePhoneIsHeld) {
    // Must be a named object: the floors last as long as it does, and a temporary would drop them
    // at the end of this line.
    const PhoneFloors floors;
    bw::View* view = director()->getView();
    // A bounding box is given in the parent's coordinates. The note and the stat labels may have
    // different parents, so both are brought to world space before they are compared.
    const auto worldBox = [](const bw::Node* n) {
        return n->getParent()->getNodeToWorldTransform().apply(n->getBoundingBox());
    };
    for (const bool sideways : {true, false}) {
        SCOPED_TRACE(sideways ? "sideways" : "upright");
        view->setDesignResolutionSize(768, 1024, bw::ResolutionPolicy::ShowAll);
        // The frame is set before the popup opens, so the layout is built for it. At 2 device
        // pixels to the CSS pixel, 1688 x 780 is a phone of 844 x 390.
        view->setFrameSize(sideways ? bw::Size(1688, 780) : bw::Size(780, 1688));
        view->setFramePixelsPerCssPixel(2);
        PopupChooseWeapon* choose = open();
        ASSERT_NE(choose, nullptr);
        frames(2);
        // Makes sure the two rounds really see two layouts; otherwise the overlap check could pass
        // twice on the same one.
        EXPECT_EQ(choose->getMagnification() > 1.0f, sideways) << "the sideways layout";
        choose->_showNotEnoughGold();
        frames(1);
        bw::Node* note = choose->getChildByName(PopupChooseWeapon::kNotEnoughGoldName);
        ASSERT_NE(note, nullptr);
        const bw::Rect at = worldBox(note);
        for (int row = 0; row < 5; ++row) {
            ASSERT_NE(choose->getStatLabel(row), nullptr);
            EXPECT_FALSE(at.intersectsRect(worldBox(choose->getStatLabel(row))))
                << "stat row " << row;
        }
        // A note placed off the screen would overlap no stat either, so its middle must also be
        // visible.
        EXPECT_TRUE(
            director()->getVisibleRect().containsPoint(bw::Vec2(at.getMidX(), at.getMidY())));
    }
    view->setFrameSize(bw::Size(768, 1024));
    view->setFramePixelsPerCssPixel(1);
}

TEST_F(Choose, ALevelLockedWeaponOpensOnceTheBestLevelReachesIt) {
    PopupChooseWeapon* choose = open();
    ASSERT_NE(choose, nullptr);
    bw::TableView* table = choose->getWeaponTable();
    table->setContentOffset(bw::Vec2(-400, 0));
    frames(1);
    ASSERT_NE(table->cellAtIndex(4), nullptr);
    bw::Node* tag = cellChild(table, 4, PopupChooseWeapon::kTagPriceTag);
    ASSERT_NE(tag, nullptr);
    auto* text = dynamic_cast<bw::Label*>(tag->getChildren().at(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->getString(), "Level: 6");
    EXPECT_FALSE(cellChild(table, 4, PopupChooseWeapon::kTagCoin)->isVisible());
    EXPECT_FALSE(cellChild(table, 4, 9)->isVisible()) << "no unlock button";
    // Even with the 10,000 gold of a first start, the purchase path must not open a weapon that
    // waits for a level.
    choose->_cbUnlockWeaponYes(4);
    EXPECT_FALSE(unlocked(5));

    CommonStorage::sharedStorage()->setBestLevel(6);
    // Leaving for another scene and coming back builds the popup afresh, now with best level 6,
    // which just meets type 5's requirement.
    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(2);
    ASSERT_NE(open(), nullptr);
    EXPECT_TRUE(unlocked(5));
    EXPECT_FALSE(unlocked(10)) << "type 10 waits for level 16";
}

TEST_F(Choose, TheListsStartScrolledToTheStoredChoice) {
    // The arguments are cell size, cells in view, index and last index. Up to index 3 nothing
    // scrolls; from there the chosen cell comes first, 4 x 200 = 800, up to 14 x 200 = 2800. Past
    // 14 that would overrun the end, so three cells are taken off: (15 - 3) x 200 = 2400, (17 - 3)
    // x 200 = 2800.
    EXPECT_EQ(PopupChooseWeapon::_getContentOffsetX(200, 3, 3, 17), 0);
    EXPECT_EQ(PopupChooseWeapon::_getContentOffsetX(200, 3, 4, 17), 800);
    EXPECT_EQ(PopupChooseWeapon::_getContentOffsetX(200, 3, 14, 17), 2800);
    EXPECT_EQ(PopupChooseWeapon::_getContentOffsetX(200, 3, 15, 17), 2400);
    EXPECT_EQ(PopupChooseWeapon::_getContentOffsetX(200, 3, 17, 17), 2800);

    CommonStorage::sharedStorage()->setSaveLastSelectedWeapon(9);
    PopupChooseWeapon* choose = open();
    ASSERT_NE(choose, nullptr);
    EXPECT_EQ(choose->getSelectedWeaponIndex(), 8);
    // Stored type 9 is index 8, and 8 x 200 = 1600; the sign is negative because the content moves
    // left.
    EXPECT_FLOAT_EQ(choose->getWeaponTable()->getContentOffset().x, -1600);
    EXPECT_TRUE(choose->getArrow(true, false)->isVisible()) << "scrolled: the left arrow shows";
    // The first argument of getArrow picks the weapon list when true and the level list when
    // false, the second the right arrow when true. The level list stands at its start, so it has
    // no left arrow.
    EXPECT_FALSE(choose->getArrow(false, false)->isVisible());
    EXPECT_TRUE(choose->getArrow(false, true)->isVisible()) << "three levels keep the right arrow";
}

}  // namespace
}  // namespace screenstest
