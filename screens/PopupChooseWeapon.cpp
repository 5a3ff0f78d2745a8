// PopupChooseWeapon: see the header.
#include "screens/PopupChooseWeapon.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Touch.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "screens/PopupConfirm.h"
#include "screens/SceneHandler.h"
#include "screens/ScreenButtons.h"

namespace {

// The order is a rule: entry i is the picture of weapon type i + 1, because _initWeaponData pairs
// them by position. Moving an entry would put a wrong picture on a weapon whose stats and price
// stay the same.
const char* const kWeaponImages[18] = {
    "playing/weapons/weapon_l1_sword.png",
    "playing/weapons/weapon_l1_sword_black.png",
    "playing/weapons/weapon_l1_dagger.png",
    "playing/weapons/weapon_l1_darkness_sword.png",
    "playing/weapons/weapon_l2_bastard_sword.png",
    "playing/weapons/weapon_l2_normal_sabre.png",
    "playing/weapons/weapon_l2_emerald_dagger.png",
    "playing/weapons/weapon_l2_katana.png",
    "playing/weapons/weapon_l2_kukri.png",
    "playing/weapons/weapon_l3_blade.png",
    "playing/weapons/weapon_l3_great_falchion.png",
    "playing/weapons/weapon_l3_rapier.png",
    "playing/weapons/weapon_l3_special_sabre.png",
    "playing/weapons/weapon_l3_claw.png",
    "playing/weapons/weapon_l4_strange_sword.png",
    "playing/weapons/weapon_l4_sun_sword.png",
    "playing/weapons/weapon_l4_super_chakram.png",
    "playing/weapons/weapon_l4_great_sword_green.png",
};

std::string fmt(int value) {
    return Common::getScoreWithFormat(value);
}

bw::Sprite* frameSprite(const char* frame) {
    return bw::Sprite::createWithSpriteFrameName(frame);
}

// Makes a label that grows to the right from its point, centred on it in height. It is not yet in
// any parent, so the caller has to add it, and it is null when the font gives no label.
bw::Label* leftLabel(const char* text, float scale, bw::Vec2 position) {
    bw::Label* label = Common::createBMFont(text, "font_default.fnt");
    if (!label) return nullptr;
    label->setScale(scale);
    label->setAnchorPoint(bw::Vec2(0, 0.5f));
    label->setPosition(position);
    return label;
}

// The middle in the node's own space, where its children are placed, so the node's position and
// anchor do not matter. A 200 by 160 node gives (100, 80).
bw::Vec2 centreOf(bw::Node* node) {
    const bw::Size s = node->getContentSize();
    return bw::Vec2(s.width / 2, s.height / 2);
}

}  // namespace

// Without an owner there is no go action, so Go stores the choice and closes the popup, nothing
// more.
PopupChooseWeapon* PopupChooseWeapon::create() {
    return makePopup<PopupChooseWeapon>(nullptr);
}

// The action is kept only when there is also an owner; given without one, it is dropped. It is set
// after the popup is built, so nothing that runs during building may count on go_.
PopupChooseWeapon* PopupChooseWeapon::create(bw::Node* owner, Action go) {
    PopupChooseWeapon* popup = makePopup<PopupChooseWeapon>(owner);
    if (popup && owner && go) popup->go_ = std::move(go);
    return popup;
}

// Balances the retains in _initWeaponData and _addSwordStats. These lists hold plain pointers, so
// each entry added there needs its retain, and each retain its release here.
PopupChooseWeapon::~PopupChooseWeapon() {
    for (GameWeapon* w : weapons_) w->release();
    for (bw::Sprite* s : skillIcons_) s->release();
    for (bw::Label* l : skillTexts_) l->release();
}

// Has to run before _initView, which uses the table sizes, the weapons and the selected indices
// set here. The table takes 0.96 of the width, leaving the 0.02 on each side that _addTables
// places it by.
void PopupChooseWeapon::_initData() {
    touchBegin_ = bw::Vec2(0, 0);
    skillRows_ = 5;
    tableWidth_ = Common::getScreenSize().width * 0.96f;
    tableHeight_ = 200;
    cellWidth_ = 200;
    cellHeight_ = 200;
    _initWeaponData();
    // Comes after the weapons exist and before any cell or the Go button asks whether a weapon is
    // unlocked.
    _unlockWeaponInfo();
}

void PopupChooseWeapon::_initWeaponData() {
    for (int i = 0; i < 18; ++i) {
        weaponImages_.push_back(kWeaponImages[i]);
        weaponTypes_.push_back(i + 1);
        // These weapons serve for their stats, skills, prices and save names. Their own sprites
        // are hidden below, and the list cells draw their pictures from weaponImages_.
        GameWeapon* weapon = GameWeapon::create(this, i + 1);
        // The vector does not keep its entries alive by itself; the destructor gives this hold
        // back.
        weapon->retain();
        if (bw::Sprite* sprite = weapon->getSpriteWeapon()) sprite->setVisible(false);
        weapons_.push_back(weapon);
    }
    weaponCount_ = static_cast<int>(weaponImages_.size());
    // At least 1, so a new player still has level 1 to choose and levels_[selectedLevel_] has an
    // element to read.
    const int best = std::max(1, CommonStorage::sharedStorage()->getBestLevel());
    levelCount_ = best;
    // The newest level comes first: a best level of 7 gives 7, 6, 5 down to 1, so level 3 has
    // index 4. The index in the list and the level are different numbers; go through levels_ to
    // turn one into the other.
    for (int level = best; level >= 1; --level) levels_.push_back(level);
    CommonGame::mLevel = CommonStorage::sharedStorage()->getSaveLastSelectedLevel();
    CommonGame::mWeaponType = CommonStorage::sharedStorage()->getSaveLastSelectedWeapon();
    // The stored values are a weapon type and a level, while the tables work with indices, so both
    // are looked up here.
    selectedWeapon_ = _getIndexWeapon(CommonGame::mWeaponType);
    selectedLevel_ = _getIndexLevel(CommonGame::mLevel);
    if (selectedWeapon_ >= weaponCount_) selectedWeapon_ = 0;
    GameWeapon* w = weapons_[selectedWeapon_];
    attackFrom_ = w->getStatAttackFrom();
    attackTo_ = w->getStatAttackTo();
    range_ = w->getStatRange();
    speed_ = w->getStatSpeed();
    totalTarget_ = w->getStatTotalTarget();
    maxLife_ = w->getStatMaxLife();
}

// A level not in the list gives index 0, which is the best level reached, as the list runs
// downwards.
int PopupChooseWeapon::_getIndexLevel(int level) const {
    for (std::size_t i = 0; i < levels_.size(); ++i)
        if (levels_[i] == level) return static_cast<int>(i);
    return 0;
}

// Type 7 gives index 6; an unknown type gives 0, the first weapon.
int PopupChooseWeapon::_getIndexWeapon(int type) const {
    for (std::size_t i = 0; i < weaponTypes_.size(); ++i)
        if (weaponTypes_[i] == type) return static_cast<int>(i);
    return 0;
}

// The stored flag means the opposite of what its name suggests: true stands for unlocked.
bool PopupChooseWeapon::_isUnlockWeapon(GameWeapon* weapon) const {
    return CommonStorage::sharedStorage()->getWeaponLockInfo(weapon->getWeaponNameForSave());
}

void PopupChooseWeapon::_unlockWeaponInfo() {
    _unlockWeaponInfoByLevel();
    _unlockWeaponInfoByPrice();
}

// Types 5, 10 and 15 open by progress. The check runs each time the popup is built, so a best
// level reached since the last time takes effect then, and setting the flag again changes nothing.
void PopupChooseWeapon::_unlockWeaponInfoByLevel() {
    const int best = CommonStorage::sharedStorage()->getBestLevel();
    for (int type : {5, 10, 15}) {
        GameWeapon* weapon = weapons_[type - 1];
        if (best >= weapon->getWeaponLockInfoLevel())
            CommonStorage::sharedStorage()->setWeaponLockInfo(weapon->getWeaponNameForSave(), true);
    }
}

// A weapon with neither a level nor a price costs nothing and is unlocked at once. One with either
// of them is left as stored.
void PopupChooseWeapon::_unlockWeaponInfoByPrice() {
    for (GameWeapon* weapon : weapons_)
        if (weapon->getWeaponLockInfoLevel() == 0 && weapon->getWeaponLockInfoPrice() == 0)
            CommonStorage::sharedStorage()->setWeaponLockInfo(weapon->getWeaponNameForSave(), true);
}

// The buttons come first because _addSwordStats ends by enabling or disabling Go for the selected
// weapon. The places are recorded last, so that _arrange moves all that was laid out here, while
// notes and popups added later stay where they are put.
void PopupChooseWeapon::_initView() {
    _addButtons();
    _addSwordStats();
    _addOthers();
    _addTables();
    for (bw::Node* child : getChildren()) laidOut_.emplace_back(child, child->getPosition());
}

// The middle of the buttons, gold and lists (0.51 to 0.99 of the height), and that of the stats
// with up to three skills under them (0.47 down to -0.03 of the height).
constexpr float kListsMiddle = 0.75f;
constexpr float kStatsMiddle = 0.22f;

// Chooses between one column and two blocks side by side, then places the recorded nodes. Each
// position is worked out from the recorded place, not from the present one, so calling this again
// does not add up the shifts, and the column comes back when the wide layout no longer applies.
void PopupChooseWeapon::_arrange() {
    bw::Director* director = bw::Director::getInstance();
    const bw::Size field = Common::getScreenSize();
    const bw::View* view = director->getView();
    const float cssPerPoint = view ? view->getCssPixelsPerPoint() : 1.0f;
    const float text = bw::Label::getMinimumTextSize();
    // True when the words on the unlock buttons would be shown smaller than the least text size.
    // If they came to 8 CSS pixels where 12 are needed, magnifyTo_ below would be 12 / 8 * 1.02 =
    // 1.53. Requiring cssPerPoint above zero also keeps that division valid.
    const bool small = cssPerPoint > 0 && kUnlockWordEm * cssPerPoint < text;
    // Two blocks, each as wide as the field, need about twice its width; on a narrower view the
    // column stays, even with small words.
    sideways_ = small && director->getVisibleRect().size.width >= 2 * field.width;
    // No larger than the unlock buttons' words need: the skills' texts, drawn no smaller than
    // the least text size, then keep to the screen.
    magnifyTo_ = sideways_ ? text / (kUnlockWordEm * cssPerPoint) * 1.02f : 1.0f;
    bw::Vec2 lists, stats, skills;
    if (sideways_) {
        const float half = field.width * 0.52f;  // half the field and a gap of 0.04 between
        // The heights bring the middle of each block to the middle of the field: the lists go down
        // by 0.25 of the height (0.75 to 0.5) and the stats up by 0.28 (0.22 to 0.5).
        lists = bw::Vec2(-half, (0.5f - kListsMiddle) * field.height);
        stats = bw::Vec2(half, (0.5f - kStatsMiddle) * field.height);
        // In the wide layout the skills move from beside the stats to below them. Relative to the
        // stats, their title goes from (0.335, 0.45) to (0.035, 0.15): the same left edge as
        // "Stats:", and under the last stat row at 0.2.
        skills = stats + bw::Vec2(-0.3f * field.width, -0.3f * field.height);
    }
    // Kept for later work in the same layout: _fitSkillTexts takes the skills' shift out of its
    // measuring, and _showNotEnoughGold moves its note along with the lists.
    skillsShiftX_ = skills.x;
    listsShift_ = lists;
    // A node in neither block moves with the lists, so a new stat or skill node has to be entered
    // in its block or it will land on the wrong side.
    const auto in = [](const std::vector<bw::Node*>& block, const bw::Node* node) {
        return std::find(block.begin(), block.end(), node) != block.end();
    };
    for (const auto& [node, place] : laidOut_)
        node->setPosition(place + (in(skillsBlock_, node)  ? skills
                                   : in(statsBlock_, node) ? stats
                                                           : lists));
}

void PopupChooseWeapon::_addButtons() {
    const bw::Size size = Common::getScreenSize();
    // The third picture is for the disabled state, which _updateWeaponStats sets while a locked
    // weapon is selected.
    goButton_ = bw::MenuItemSprite::create(
        frameSprite("buttons/btn_go.png"), frameSprite("buttons/btn_go_clicked.png"),
        frameSprite("buttons/btn_go_disabled.png"), [this](bw::Ref*) { _cbGo(); });
    bw::Menu* goMenu = bw::Menu::create({goButton_});
    goMenu->setPosition(bw::Vec2(size.width * 0.9f, size.height * 0.94f));
    addChild(goMenu, 9, kTagMenu);

    // Leaves without storing the level and weapon picked here; storing them is left to _cbGo.
    auto* home = bw::MenuItemSprite::create(
        frameSprite("buttons/btn_home.png"), frameSprite("buttons/btn_home_clicked.png"),
        [](bw::Ref*) {
            screens::playClick();
            SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kSceneMainMenu);
        });
    bw::Menu* homeMenu = bw::Menu::create({home});
    homeMenu->setPosition(bw::Vec2(size.width * 0.1f, size.height * 0.94f));
    addChild(homeMenu, 9, kTagMenu);
}

// Turns both indices into a level and a weapon type, then writes them to storage for the next
// visit and to CommonGame for the game about to start. This happens before go_ runs, so the action
// can already read the choice.
void PopupChooseWeapon::_cbGo() {
    screens::playClick();
    const int level = levels_[selectedLevel_];
    const int type = weaponTypes_[selectedWeapon_];
    CommonStorage::sharedStorage()->setSaveLastSelectedLevel(level);
    CommonStorage::sharedStorage()->setSaveLastSelectedWeapon(type);
    CommonGame::mLevel = level;
    CommonGame::mWeaponType = type;
    retain();  // the go action may replace the scene
    // Runs while the popup is still in place, as it receives the popup itself. The hold taken
    // above keeps the object valid for the removal afterwards, even if the action has dropped the
    // scene that held it.
    if (go_) go_(this);
    removeFromParentAndCleanup(true);
    // May destroy the popup, so nothing may follow it.
    release();
}

void PopupChooseWeapon::_addSwordStats() {
    const bw::Size size = Common::getScreenSize();
    const float w = size.width, h = size.height;
    // Adds a node to the popup and enters it in the block that _arrange moves as one.
    const auto add = [this](bw::Node* node, std::vector<bw::Node*>& block) {
        addChild(node, 1);
        block.push_back(node);
    };
    if (auto* l = leftLabel("Stats:", 0.75f, bw::Vec2(0.035f * w, 0.45f * h))) add(l, statsBlock_);
    if (auto* l = leftLabel("Skills:", 0.75f, bw::Vec2(0.335f * w, 0.45f * h)))
        add(l, skillsBlock_);
    // The order is shared with _updateWeaponStats, which writes attack, range, speed, life and
    // targets into labels 0 to 4; change both together.
    const char* const icons[5] = {"playing/attr/attack.png", "playing/attr/range.png",
                                  "playing/attr/speed.png", "playing/attr/life.png",
                                  "playing/attr/shot.png"};
    const float rows[5] = {0.4f, 0.35f, 0.3f, 0.25f, 0.2f};
    for (int r = 0; r < 5; ++r) {
        if (auto* icon = frameSprite(icons[r])) {
            // The icon ends at 0.1 of the width and its number starts at 0.11, so icons of
            // different widths keep the same gap.
            icon->setAnchorPoint(bw::Vec2(1, 0.5f));
            icon->setPosition(bw::Vec2(0.1f * w, rows[r] * h));
            add(icon, statsBlock_);
        }
        if ((lblStats_[r] = leftLabel("", 0.65f, bw::Vec2(0.11f * w, rows[r] * h))))
            add(lblStats_[r], statsBlock_);
    }
    for (int r = 0; r < skillRows_; ++r) {
        // Rows go down by 0.06 of the height: 0.4, 0.34, 0.28, 0.22 and 0.16.
        const float y = (0.4f - 0.06f * r) * h;
        // This picture only gives the sprite something to start with: the row is hidden, and
        // _updateWeaponStats sets the right frame before showing it.
        bw::Sprite* icon = frameSprite("playing/weapon_skills/rotate.png");
        bw::Label* text = leftLabel("", 0.45f, bw::Vec2(0.41f * w, y + 5));
        // A row is kept whole or not at all, so skillIcons_, skillTexts_ and skillDescs_ stay
        // equally long and index k means the same row in each.
        if (!icon || !text) continue;
        icon->setAnchorPoint(bw::Vec2(1, 0.5f));
        icon->setPosition(bw::Vec2(0.4f * w, y));
        icon->setVisible(false);
        text->setAlignment(bw::TextHAlignment::Left);
        text->setVisible(false);
        add(icon, skillsBlock_);
        add(text, skillsBlock_);
        icon->retain();
        text->retain();
        skillIcons_.push_back(icon);
        skillTexts_.push_back(text);
        skillDescs_.emplace_back();
    }
    _updateWeaponStats();
}

// Shows the weapon at selectedWeapon_, so that index has to be set first. All skill rows are
// hidden before the needed ones are shown; otherwise a weapon with two skills would keep the third
// row of the one before it.
void PopupChooseWeapon::_updateWeaponStats() {
    GameWeapon* weapon = weapons_[selectedWeapon_];
    for (bw::Sprite* s : skillIcons_) s->setVisible(false);
    for (bw::Label* l : skillTexts_) l->setVisible(false);
    const std::vector<std::string> icons = weapon->getAllWeaponSkill();
    const std::vector<std::string> texts = weapon->getAllWeaponSkillDesc();
    // Skills beyond the rows that were built are not shown.
    for (std::size_t k = 0; k < icons.size() && k < skillIcons_.size(); ++k) {
        Common::setSpriteFrame(skillIcons_[k], icons[k].c_str());
        skillIcons_[k]->setVisible(true);
        // The text goes to skillDescs_ and not to the label: _fitSkillTexts writes it there,
        // perhaps on two lines, and needs the unbroken text each time. A skill without a
        // description gets an empty one.
        skillDescs_[k] = k < texts.size() ? texts[k] : std::string();
        skillTexts_[k]->setVisible(true);
    }
    // Has to follow the loop, because hidden labels are passed over and the texts are read from
    // skillDescs_.
    _fitSkillTexts();
    attackFrom_ = weapon->getStatAttackFrom();
    attackTo_ = weapon->getStatAttackTo();
    range_ = weapon->getStatRange();
    speed_ = weapon->getStatSpeed();
    totalTarget_ = weapon->getStatTotalTarget();
    maxLife_ = weapon->getStatMaxLife();
    if (lblStats_[0]) lblStats_[0]->setString(fmt(attackFrom_) + " - " + fmt(attackTo_));
    if (lblStats_[1]) lblStats_[1]->setString(fmt(range_));
    if (lblStats_[2]) lblStats_[2]->setString(fmt(speed_));
    if (lblStats_[3]) lblStats_[3]->setString(fmt(maxLife_));
    if (lblStats_[4]) lblStats_[4]->setString(fmt(totalTarget_));
    // A locked weapon can be selected and its stats read, but not taken into a game.
    if (goButton_) goButton_->setEnabled(_isUnlockWeapon(weapon));
}

void PopupChooseWeapon::_addOthers() {
    const bw::Size size = Common::getScreenSize();
    const float w = size.width, h = size.height;
    const std::pair<const char*, float> boards[3] = {
        {"playing/others/playing_board_gold.png", 0.95f},
        {"playing/others/playing_board_level.png", 0.8225f},
        {"playing/others/playing_board_weapon.png", 0.62f}};
    for (const auto& [frame, y] : boards)
        if (auto* board = frameSprite(frame)) {
            board->setPosition(bw::Vec2(0.5f * w, y * h));
            addChild(board, 1);
        }
    if ((lblGold_ = Common::createBMFont("", "font_purple.fnt"))) {
        lblGold_->setScale(0.85f);
        lblGold_->setAnchorPoint(bw::Vec2(0, 0.5f));
        lblGold_->setPosition(bw::Vec2(0.4f * w, 0.95f * h));
        addChild(lblGold_, 1);
    }
    _updateGold();
    // Fills the members through references, so one piece of code makes both pairs. The left arrow
    // starts hidden, as a list starts at its left end; _addTables then sets the arrows from the
    // actual offsets.
    auto arrows = [&](float y, bw::Sprite*& left, bw::Sprite*& right) {
        if ((left = frameSprite("playing/others/playing_arrow_left.png"))) {
            left->setAnchorPoint(bw::Vec2(0, 0.5f));
            left->setPosition(bw::Vec2(0, y * h));
            left->setVisible(false);
            addChild(left, 8);
        }
        if ((right = frameSprite("playing/others/playing_arrow_right.png"))) {
            right->setAnchorPoint(bw::Vec2(1, 0.5f));
            right->setPosition(bw::Vec2(w, y * h));
            addChild(right, 8);
        }
    };
    arrows(0.8225f, levelArrowLeft_, levelArrowRight_);
    arrows(0.62f, weaponArrowLeft_, weaponArrowRight_);
}

// The longer descriptions would run off the screen at 0.45: they shrink to fit. Text is drawn
// no smaller than the least readable size, though: a description too long for its room even so
// goes on two lines, parted at the space nearest its middle.
void PopupChooseWeapon::_fitSkillTexts() {
    for (std::size_t k = 0; k < skillTexts_.size(); ++k) {
        bw::Label* label = skillTexts_[k];
        if (!label->isVisible()) continue;
        // The room runs from the label to 0.98 of the width, measured at the place it had before
        // _arrange. On a field 1000 wide, a label at 410 has 570. Without taking out the shift,
        // the wide layout, which moves it right by 0.22 of the width, would leave it only 350.
        const float room =
            Common::getScreenSize().width * 0.98f - (label->getPositionX() - skillsShiftX_);
        // Sets the scale and returns the width the text will take up once the least size is
        // applied. With 570 of room, a text 1500 wide would take 675 at 0.45, so it gets 0.38. If
        // that shows at 10 where 12 is the least, the result is 570 * 1.2 = 684, too wide for one
        // line.
        const auto fit = [&] {
            const float width = label->getContentSize().width;
            label->setScale(width * 0.45f > room && width > 0 ? room / width : 0.45f);
            const float shown = label->getScreenTextSize(label->getNodeToWorldTransform());
            const float least = bw::Label::getMinimumTextSize();
            return width * label->getScale() * (shown > 0 && shown < least ? least / shown : 1.0f);
        };
        const std::string& text = skillDescs_[k];
        // Starts again from the whole text, because an earlier call may have left a line break
        // that is no longer needed.
        label->setString(text);
        // The half unit absorbs rounding: a text scaled to exactly fill its room could otherwise
        // come out a hair too wide and be split.
        if (fit() <= room + 0.5f) continue;
        std::size_t cut = std::string::npos;
        // Compares twice the position with the length, which avoids halving an odd length. In
        // "Deals double damage", 19 characters long, the spaces at 5 and 12 score 9 and 5, so it
        // parts after "double". Of two equally near spaces the first is kept. The 2.0 makes this
        // floating point, as an unsigned difference would wrap round below zero.
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == ' ' &&
                (cut == std::string::npos ||
                 std::abs(2.0 * i - text.size()) < std::abs(2.0 * cut - text.size())))
                cut = i;
        // A text without a space cannot be parted and stays on one line at the scale just set.
        if (cut == std::string::npos) continue;
        label->setString(text.substr(0, cut) + "\n" + text.substr(cut + 1));
        // The broken text is narrower, so its scale is worked out again and may return to 0.45.
        fit();
    }
}

// The fit depends on how large the text appears through the node's world transform, so a change in
// the popup's scale calls for a new one.
void PopupChooseWeapon::_onFitted() {
    _fitSkillTexts();
}

void PopupChooseWeapon::_updateGold() {
    if (lblGold_) lblGold_->setString(fmt(CommonStorage::sharedStorage()->getGold()));
}

void PopupChooseWeapon::_addTables() {
    const bw::Size size = Common::getScreenSize();
    // The member is set before reloadData because the data source methods tell the two lists apart
    // by pointer; a table they do not know gets no cells.
    weaponTable_ = bw::TableView::create(this, bw::Size(tableWidth_, tableHeight_));
    weaponTable_->setDelegate(this);
    // Half the table's height is taken off so that its middle lies at 0.62 of the height, level
    // with the weapon board and its arrows.
    weaponTable_->setPosition(bw::Vec2(0.02f * size.width, 0.62f * size.height - tableHeight_ / 2));
    addChild(weaponTable_, 5, kTagWeaponTable);
    weaponTable_->reloadData();

    levelTable_ = bw::TableView::create(this, bw::Size(tableWidth_, tableHeight_));
    levelTable_->setDelegate(this);
    levelTable_->setPosition(bw::Vec2(0.02f * size.width, 0.87f * size.height - tableHeight_ / 2));
    addChild(levelTable_, 5, kTagLevelTable);
    levelTable_->reloadData();

    // Brings the selected entries into view on opening. The offset is negative because the content
    // moves left to show later cells.
    weaponTable_->setContentOffset(bw::Vec2(-_getContentOffsetXWeapon(selectedWeapon_), 0), false);
    levelTable_->setContentOffset(bw::Vec2(-_getContentOffsetXLevel(selectedLevel_), 0), false);
    // Sets the arrows directly for the opening position, without relying on a scroll notice from
    // the table.
    _updateTableViewScrollWeapon(weaponTable_->getContentOffset().x);
    _updateTableViewScrollLevel(levelTable_->getContentOffset().x);
}

// Gives how far to scroll so that an entry can be seen. With 200-wide cells, 3 shown and a last
// index of 17: index 2 gives 0, as the start already shows it; index 10 gives 2000, putting it at
// the left edge; index 16 gives 13 * 200 = 2600, with three cells before it, so that the list is
// not pulled far past its end.
int PopupChooseWeapon::_getContentOffsetX(int cellWidth, int shown, int index, int lastIndex) {
    if (index <= shown) return 0;
    if (lastIndex - index > 2) return cellWidth * index;
    return cellWidth * (index - shown);
}

float PopupChooseWeapon::_getContentOffsetXWeapon(int index) const {
    return static_cast<float>(
        _getContentOffsetX(static_cast<int>(cellWidth_), 3, index, weaponCount_ - 1));
}

float PopupChooseWeapon::_getContentOffsetXLevel(int index) const {
    return static_cast<float>(
        _getContentOffsetX(static_cast<int>(cellWidth_), 3, index, levelCount_ - 1));
}

bool PopupChooseWeapon::onTouchBegan(bw::Touch* touch, bw::Event*) {
    // Remembered for tableCellTouched, which goes by where the finger came down and not by where
    // it was lifted.
    touchBegin_ = touch->getLocation();
    return true;
}

long PopupChooseWeapon::numberOfCellsInTableView(bw::TableView* table) {
    if (table == weaponTable_) return weaponCount_;
    if (table == levelTable_) return levelCount_;
    return 0;
}

bw::Size PopupChooseWeapon::tableCellSizeForIndex(bw::TableView*, long) {
    return bw::Size(cellWidth_, cellHeight_);
}

bw::TableViewCell* PopupChooseWeapon::tableCellAtIndex(bw::TableView* table, long idx) {
    // A cell already in the table is handed back as it is. A new one is built from the current
    // selection and lock state, so a cell that was scrolled away comes back up to date.
    if (bw::TableViewCell* shown = table->cellAtIndex(idx)) return shown;
    if (table == weaponTable_) return weaponCell(idx);
    if (table == levelTable_) return levelCell(idx);
    return nullptr;
}

// Builds the whole cell on its background, whose tag is how tableCellTouched, getUnlockButton and
// _cbUnlockWeaponYes find it again. The layers are the picture at 6, lock and price tag at 7, coin
// at 8 and unlock button at 9, so the button lies over the rest.
bw::TableViewCell* PopupChooseWeapon::weaponCell(long index) {
    GameWeapon* weapon = weapons_[index];
    bw::TableViewCell* cell = bw::TableViewCell::create();
    bw::Sprite* bg = frameSprite("playing/container/weapon_bg.png");
    // Without the background there is nothing to attach the parts to; the cell stays empty, and
    // the methods that look for the tag pass it over.
    if (!bg) return cell;
    bg->setAnchorPoint(bw::Vec2(0, 0));
    bg->setPosition(bw::Vec2(0, 0));
    cell->addChild(bg, 5, kTagWeaponTable);
    const bw::Size bs = bg->getContentSize();
    bw::Sprite* marker = frameSprite("playing/container/weapon_bg_selected.png");
    if (marker) {
        marker->setPosition(centreOf(bg));
        marker->setVisible(false);
        bg->addChild(marker, 5, kTagMarker);
    }
    if (auto* picture = frameSprite(weaponImages_[index].c_str())) {
        picture->setPosition(centreOf(bg));
        bg->addChild(picture, 6);
    }
    bw::Sprite* lock = frameSprite("playing/others/playing_lock.png");
    if (lock) {
        lock->setPosition(centreOf(bg));
        lock->setOpacity(175);
        bg->addChild(lock, 7, kTagLock);
    }
    bw::Sprite* coin = frameSprite("playing/others/playing_coin.png");
    if (coin) {
        coin->setScale(0.45f);
        coin->setAnchorPoint(bw::Vec2(0, 1));
        coin->setPosition(bw::Vec2(5, bs.height - 4));
        bg->addChild(coin, 8, kTagCoin);
    }
    bw::Sprite* priceTag = frameSprite("playing/container/price_tag.png");
    if (priceTag) {
        priceTag->setAnchorPoint(bw::Vec2(0.5f, 1));
        priceTag->setPosition(bw::Vec2(bs.width / 2, bs.height));
        priceTag->setOpacity(175);
        bg->addChild(priceTag, 7, kTagPriceTag);
        std::string text;
        // A weapon opened by progress shows the level it needs in place of a price, so its coin is
        // hidden.
        if (weapon->getWeaponLockInfoLevel() > 0) {
            text = "Level: " + fmt(weapon->getWeaponLockInfoLevel());
            if (coin) coin->setVisible(false);
        } else {
            text = fmt(weapon->getWeaponLockInfoPrice());
        }
        if (bw::Label* price = Common::createBMFont(text.c_str(), "font_white.fnt")) {
            const bw::Size ts = priceTag->getContentSize();
            price->setScale(0.5f);
            price->setPosition(bw::Vec2(ts.width / 2, ts.height * 0.575f));
            priceTag->addChild(price, 1);
        }
    }
    // Copied so that the button's callback holds the index by value and still has it after this
    // method returns.
    const int i = static_cast<int>(index);
    auto* unlock = bw::MenuItemSprite::create(frameSprite("buttons/btn_unlock.png"),
                                              frameSprite("buttons/btn_unlock_clicked.png"),
                                              frameSprite("buttons/btn_unlock_disabled.png"),
                                              [this, i](bw::Ref*) { _cbUnlockWeapon(i); });
    unlock->setAnchorPoint(bw::Vec2(0.5f, 0));
    bw::Menu* menu = bw::Menu::create({unlock});
    menu->setPosition(bw::Vec2(bs.width / 2, 0));
    menu->setVisible(false);
    bg->addChild(menu, 9, kTagMenu);
    // An unlocked weapon loses its lock, coin and price tag; for a locked one the unlock button,
    // hidden until now, appears.
    if (_isUnlockWeapon(weapon)) {
        if (lock) lock->setVisible(false);
        if (coin) coin->setVisible(false);
        if (priceTag) priceTag->setVisible(false);
    } else {
        menu->setVisible(true);
    }
    // Puts the marker back when the selected weapon's cell is built again after being scrolled out
    // of sight.
    if (index == selectedWeapon_ && marker) marker->setVisible(true);
    showAffordable(unlock, weapon);
    // Has to come after the lock check above, which shows the button for every locked weapon: one
    // that opens by level cannot be bought.
    if (weapon->getWeaponLockInfoLevel() > 0) menu->setVisible(false);
    return cell;
}

bw::TableViewCell* PopupChooseWeapon::levelCell(long index) {
    const int level = levels_[index];
    bw::TableViewCell* cell = bw::TableViewCell::create();
    // Levels 5, 10, 15 and so on get the boss picture.
    bw::Sprite* bg = frameSprite(level % 5 == 0 ? "playing/container/level_boss.png"
                                                : "playing/container/level_normal.png");
    if (!bg) return cell;
    bg->setAnchorPoint(bw::Vec2(0, 0));
    bg->setPosition(bw::Vec2(0, 0));
    cell->addChild(bg, 5, kTagLevelTable);
    // Sixteen characters hold any 32-bit number: at most ten digits, a sign and the closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%d", level);
    if (bw::Label* label = Common::createBMFont(text, "font_yellow.fnt")) {
        label->setPosition(centreOf(bg));
        bg->addChild(label, 6);
    }
    // The green tint is the selection mark of this list, where weapons use a marker sprite;
    // tableCellTouched sets and clears it in the same way.
    if (index == selectedLevel_) bg->setColor(bw::Color3B(0, 255, 0));
    return cell;
}

// Moves the selection in either list. It wipes the marks from the cells on show, then stores the
// new index and marks the touched cell.
void PopupChooseWeapon::tableCellTouched(bw::TableView* table, bw::TableViewCell* cell) {
    const bool weaponList = table == weaponTable_;
    const int tag = weaponList ? kTagWeaponTable : kTagLevelTable;
    const int count = weaponList ? weaponCount_ : levelCount_;
    bw::Node* bg = cell->getChildByTag(tag);
    if (!bg) return;
    // The background's box is in the cell's space, so the touch point is brought there too. A
    // press that began outside the picture, on a gap or a neighbouring cell, selects nothing.
    if (!bg->getBoundingBox().containsPoint(cell->convertToNodeSpace(touchBegin_))) return;
    for (int i = 0; i < count; ++i) {
        bw::TableViewCell* shown = table->cellAtIndex(i);
        // Cells out of sight are skipped and need no clearing, since they are built again from the
        // selected index.
        if (!shown) continue;
        if (bw::Node* b = shown->getChildByTag(tag)) {
            b->setColor(bw::Color3B(255, 255, 255));
            if (weaponList)
                if (bw::Node* m = b->getChildByTag(kTagMarker)) m->setVisible(false);
        }
    }
    screens::playClick();
    if (weaponList) {
        // The index is stored before the stats are refreshed, because _updateWeaponStats reads the
        // weapon from it.
        selectedWeapon_ = static_cast<int>(cell->getIdx());
        _updateWeaponStats();
        if (bw::Node* m = bg->getChildByTag(kTagMarker)) m->setVisible(true);
    } else {
        selectedLevel_ = static_cast<int>(cell->getIdx());
        bg->setColor(bw::Color3B(0, 255, 0));
    }
}

void PopupChooseWeapon::scrollViewDidScroll(bw::TableView* table) {
    if (table == weaponTable_)
        _updateTableViewScrollWeapon(table->getContentOffset().x);
    else
        _updateTableViewScrollLevel(table->getContentOffset().x);
}

void PopupChooseWeapon::_updateTableViewScrollWeapon(float offsetX) {
    updateScroll(offsetX, weaponArrowLeft_, weaponArrowRight_, weaponCount_);
}

void PopupChooseWeapon::_updateTableViewScrollLevel(float offsetX) {
    updateScroll(offsetX, levelArrowLeft_, levelArrowRight_, levelCount_);
}

// The left arrow shows once the list has moved from its start, the right one until the list nears
// its end. At the start the method returns early and leaves the right arrow as it was.
void PopupChooseWeapon::updateScroll(float x, bw::Sprite* left, bw::Sprite* right, int count) {
    if (!left || !right) return;
    if (x >= 0) {
        left->setVisible(false);
        return;
    }
    left->setVisible(true);
    // The end is reckoned half a cell early. With 18 cells of 200 on a screen 1080 wide it is 17 *
    // 200 - 1080 + 100 = 2420, so at an offset of -2420 or beyond the right arrow goes.
    const double raw = (count - 1) * static_cast<double>(cellWidth_) -
                       Common::getScreenSize().width + cellWidth_ / 2;
    const int limit = std::abs(static_cast<int>(raw));
    right->setVisible(!(std::fabs(x) >= limit));
}

// A weapon the gold cannot pay for shows the disabled unlock picture, but its button still
// answers a tap: with "Not enough gold", so that the player learns why nothing can be bought.
void PopupChooseWeapon::showAffordable(bw::MenuItemSprite* unlock, GameWeapon* weapon) {
    // _refreshUnlockButtons passes on whatever getUnlockButton finds, which is null for a cell not
    // on show.
    if (!unlock) return;
    const bool affordable =
        CommonStorage::sharedStorage()->getGold() >= weapon->getWeaponLockInfoPrice();
    // Both pictures are set on each call, whichever way the answer goes, so a button can turn grey
    // or back again as the gold changes.
    unlock->setNormalImage(
        frameSprite(affordable ? "buttons/btn_unlock.png" : "buttons/btn_unlock_disabled.png"));
    unlock->setSelectedImage(frameSprite(affordable ? "buttons/btn_unlock_clicked.png"
                                                    : "buttons/btn_unlock_disabled.png"));
}

// Goes from the cell to its background, then to the menu and its first child, and gives null where
// a link is missing, as for a weapon scrolled out of sight. A button whose menu is hidden is still
// returned.
bw::MenuItemSprite* PopupChooseWeapon::getUnlockButton(int index) const {
    bw::TableViewCell* cell = weaponTable_ ? weaponTable_->cellAtIndex(index) : nullptr;
    bw::Node* bg = cell ? cell->getChildByTag(kTagWeaponTable) : nullptr;
    bw::Node* menu = bg ? bg->getChildByTag(kTagMenu) : nullptr;
    if (!menu || menu->getChildren().empty()) return nullptr;
    return dynamic_cast<bw::MenuItemSprite*>(menu->getChildren().front());
}

// A purchase can put other weapons out of reach: with 500 gold, buying one for 300 leaves 200, and
// a weapon at 250 turns grey. Cells not on show get the right picture when they are built.
void PopupChooseWeapon::_refreshUnlockButtons() {
    for (int i = 0; i < weaponCount_; ++i) showAffordable(getUnlockButton(i), weapons_[i]);
}

void PopupChooseWeapon::_showNotEnoughGold() {
    const bw::Size size = Common::getScreenSize();
    // Repeated taps replace the note and restart its time, where otherwise several would lie over
    // each other.
    if (bw::Node* old = getChildByName(kNotEnoughGoldName)) old->removeFromParentAndCleanup(true);
    bw::Label* note = Common::createBMFont("Not enough gold", "font_default.fnt");
    if (!note) return;
    note->setName(kNotEnoughGoldName);
    note->setScale(0.8f);
    // Under the weapon list, which stands beside the stats on a phone held sideways.
    note->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f) + listsShift_);
    // One step above the height used for the confirm popup, so the note can be read even while
    // that is open.
    addChild(note, kZOrderOnPopup + 1);
    // The note stands for a second, rises by 40 while fading for half a second, and then removes
    // itself, 1.5 seconds in all.
    note->runAction(bw::Sequence::create(
        {bw::DelayTime::create(1.0f),
         bw::Spawn::create({bw::MoveBy::create(0.5f, bw::Vec2(0, 40)), bw::FadeOut::create(0.5f)}),
         bw::RemoveSelf::create()}));
}

// Asks before buying. Nothing is paid or unlocked here; that is left to _cbUnlockWeaponYes, once
// the player agrees.
void PopupChooseWeapon::_cbUnlockWeapon(int index) {
    screens::playClick();
    GameWeapon* weapon = weapons_[index];
    if (CommonStorage::sharedStorage()->getGold() < weapon->getWeaponLockInfoPrice()) {
        _showNotEnoughGold();
        return;
    }
    const bw::Size size = Common::getScreenSize();
    PopupConfirm* confirm =
        PopupConfirm::create(this, [this, index](bw::Ref*) { _cbUnlockWeaponYes(index); });
    if (!confirm) return;
    confirm->setSpriteText(4, bw::Vec2(size.width * 0.5f, size.height * 0.55f));
    confirm->setDetail("Unlock this weapon\nfor " + fmt(weapon->getWeaponLockInfoPrice()) +
                       " gold?");
    addChild(confirm, kZOrderOnPopup, kTagPopup);
}

// Checks everything again at the moment of payment, since time passes between the question and the
// answer. A weapon already unlocked returns at once, so a second yes does not charge twice.
void PopupChooseWeapon::_cbUnlockWeaponYes(int index) {
    GameWeapon* weapon = weapons_[index];
    if (_isUnlockWeapon(weapon)) return;
    // A weapon tied to a level cannot be bought, whatever the gold; _unlockWeaponInfoByLevel opens
    // it.
    if (weapon->getWeaponLockInfoLevel() != 0) {
        bw::logMessage(">>> Only unlock by reach to needed level");
        return;
    }
    CommonStorage* storage = CommonStorage::sharedStorage();
    // Read once, so the amount compared with the price is the one it is taken from: 500 gold and a
    // price of 300 store 200.
    const int gold = storage->getGold();
    if (gold < weapon->getWeaponLockInfoPrice()) {
        bw::logMessage(">>> Don't have enough money");
        _showNotEnoughGold();
        return;
    }
    CommonSound::sharedSound()->playEffect("weapon_unlock.mp3");
    // The lock state and the gold are stored before the views are refreshed, as _updateGold,
    // _refreshUnlockButtons and the Go button read them back from storage.
    storage->setWeaponLockInfo(weapon->getWeaponNameForSave(), true);
    storage->setGold(gold - weapon->getWeaponLockInfoPrice());
    _updateGold();
    // If the cell has been scrolled away there is nothing to change or animate; weaponCell will
    // build it unlocked from the stored state.
    if (bw::TableViewCell* cell = weaponTable_ ? weaponTable_->cellAtIndex(index) : nullptr) {
        if (bw::Node* bg = cell->getChildByTag(kTagWeaponTable)) {
            bw::Vec2 lockPosition;
            for (int tag : {kTagLock, kTagPriceTag, kTagCoin, kTagMenu})
                if (bw::Node* child = bg->getChildByTag(tag)) {
                    // The lock's place is in the background's space, but the opening lock is added
                    // to the popup, so the point goes through world space. It then no longer
                    // depends on the cell, which may scroll away meanwhile.
                    if (tag == kTagLock)
                        lockPosition =
                            convertToNodeSpace(bg->convertToWorldSpace(child->getPosition()));
                    child->setVisible(false);
                }
            if (bw::Sprite* open = frameSprite("playing/others/playing_unlock.png")) {
                open->setPosition(lockPosition);
                addChild(open, 9);
                // Rising and fading run together for one second; the removal comes after the move
                // in the inner sequence, so the sprite leaves when both are done.
                open->runAction(bw::Spawn::create(
                    {bw::Sequence::create(
                         {bw::MoveBy::create(1.0f, bw::Vec2(0, 100)), bw::RemoveSelf::create()}),
                     bw::FadeOut::create(1.0f)}));
            }
        }
    }
    _refreshUnlockButtons();
    // Go follows the selected weapon: buying another weapon never lets a locked one start.
    if (goButton_) goButton_->setEnabled(_isUnlockWeapon(weapons_[selectedWeapon_]));
}
