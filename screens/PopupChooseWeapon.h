// PopupChooseWeapon: where a game starts. The gold balance, a sideways list of the levels the
// player may start from (the best level reached down to 1), a sideways list of the eighteen
// weapons with their lock state and price, and the selected weapon's stats and skills. Go
// stores the choice, sets the game's level and weapon and runs the go action; a locked weapon
// can be bought with gold after a confirmation, or unlocks itself once its level is reached.
//
// Where the screen shows the field too small for the unlock buttons' words and has room beside
// it (a phone on its side), the stats stand to the right of the lists instead of below them,
// the skills under the stats, and the whole is shown larger as far as the screen has room.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"
#include "game/GameWeapon.h"
#include "screens/PopupParent.h"

class PopupChooseWeapon : public PopupParent,
                          public bw::TableViewDataSource,
                          public bw::TableViewDelegate {
  public:
    using Action = std::function<void(bw::Ref* sender)>;

    static constexpr int kTagWeaponTable = 99;
    static constexpr int kTagLevelTable = 98;
    static constexpr int kTagLock = 97;
    static constexpr int kTagPriceTag = 96;
    static constexpr int kTagCoin = 95;
    static constexpr int kTagMarker = 0;

    static PopupChooseWeapon* create();
    static PopupChooseWeapon* create(bw::Node* owner, Action go);
    ~PopupChooseWeapon() override;

    bool onTouchBegan(bw::Touch* touch, bw::Event* event) override;

    long numberOfCellsInTableView(bw::TableView* table) override;
    bw::Size tableCellSizeForIndex(bw::TableView* table, long idx) override;
    bw::TableViewCell* tableCellAtIndex(bw::TableView* table, long idx) override;
    void tableCellTouched(bw::TableView* table, bw::TableViewCell* cell) override;
    void scrollViewDidScroll(bw::TableView* table) override;

    int _getIndexLevel(int level) const;
    int _getIndexWeapon(int type) const;
    bool _isUnlockWeapon(GameWeapon* weapon) const;
    void _unlockWeaponInfo();
    void _unlockWeaponInfoByLevel();
    void _unlockWeaponInfoByPrice();
    void _updateGold();
    void _updateWeaponStats();
    void _fitSkillTexts();
    void _cbGo();
    void _cbUnlockWeapon(int index);
    void _cbUnlockWeaponYes(int index);
    // Every unlock button on screen shows whether the gold pays for its weapon.
    void _refreshUnlockButtons();
    // "Not enough gold" over the lists for a moment.
    void _showNotEnoughGold();
    static constexpr const char* kNotEnoughGoldName = "not_enough_gold";
    // Where a list starts so that the cell at `index` shows (0 for the first four cells).
    static int _getContentOffsetX(int cellWidth, int shown, int index, int lastIndex);
    float _getContentOffsetXWeapon(int index) const;
    float _getContentOffsetXLevel(int index) const;
    void _updateTableViewScrollWeapon(float offsetX);
    void _updateTableViewScrollLevel(float offsetX);

    // For tests and the autoplay bot.
    bw::TableView* getWeaponTable() const { return weaponTable_; }
    bw::TableView* getLevelTable() const { return levelTable_; }
    bw::MenuItemSprite* getGoButton() const { return goButton_; }
    // The unlock button of a weapon cell on screen, or null.
    bw::MenuItemSprite* getUnlockButton(int index) const;
    int getSelectedWeaponIndex() const { return selectedWeapon_; }
    int getSelectedLevelIndex() const { return selectedLevel_; }
    void setSelectedLevelIndex(int index) { selectedLevel_ = index; }
    void setSelectedWeaponIndex(int index) {
        selectedWeapon_ = index;
        _updateWeaponStats();
    }
    const std::vector<int>& getLevels() const { return levels_; }
    GameWeapon* getWeapon(int index) const { return weapons_[index]; }
    bw::Label* getGoldLabel() const { return lblGold_; }
    bw::Label* getStatLabel(int row) const { return lblStats_[row]; }
    bw::Sprite* getSkillIcon(int row) const { return skillIcons_[row]; }
    bw::Label* getSkillText(int row) const { return skillTexts_[row]; }
    bw::Sprite* getArrow(bool weaponList, bool right) const {
        return weaponList ? (right ? weaponArrowRight_ : weaponArrowLeft_)
                          : (right ? levelArrowRight_ : levelArrowLeft_);
    }

  protected:
    friend class PopupParent;
    PopupChooseWeapon() = default;

    void _initData() override;
    void _initWeaponData();
    void _initBg() override {}
    void _initView() override;
    void _addButtons();
    void _addSwordStats();
    void _addOthers();
    void _addTables();
    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 200); }
    std::string _getName() override { return "Choose Weapon"; }
    void _arrange() override;
    bool _canMagnify() const override { return sideways_; }
    void _onFitted() override;
    // The unlock buttons print the smallest words here.
    float _smallestPicturedWord() const override { return kUnlockWordEm; }
    float _largestMagnification() const override { return magnifyTo_; }
    static constexpr float kUnlockWordEm = 25.2f;
    bool isSideways() const { return sideways_; }

  private:
    bw::TableViewCell* weaponCell(long index);
    bw::TableViewCell* levelCell(long index);
    static void showAffordable(bw::MenuItemSprite* unlock, GameWeapon* weapon);
    void updateScroll(float offsetX, bw::Sprite* left, bw::Sprite* right, int count);

    Action go_;
    bw::TableView* weaponTable_ = nullptr;
    bw::TableView* levelTable_ = nullptr;
    int weaponCount_ = 18;
    int levelCount_ = 1;
    float tableWidth_ = 0;
    float tableHeight_ = 200;
    float cellWidth_ = 200;
    float cellHeight_ = 200;
    int skillRows_ = 5;
    bw::Vec2 touchBegin_;
    // attack, range, speed, max life, total targets
    bw::Label* lblStats_[5] = {};
    bw::Label* lblGold_ = nullptr;
    bw::MenuItemSprite* goButton_ = nullptr;
    bw::Sprite* weaponArrowLeft_ = nullptr;
    bw::Sprite* weaponArrowRight_ = nullptr;
    bw::Sprite* levelArrowLeft_ = nullptr;
    bw::Sprite* levelArrowRight_ = nullptr;
    int attackFrom_ = 0, attackTo_ = 0, range_ = 0, speed_ = 0, totalTarget_ = 0, maxLife_ = 0;
    std::vector<bw::Sprite*> skillIcons_;  // retained
    std::vector<bw::Label*> skillTexts_;   // retained
    std::vector<std::string> skillDescs_;  // what each skill text says, on one line
    int selectedWeapon_ = 0;
    int selectedLevel_ = 0;
    std::vector<int> levels_;
    std::vector<std::string> weaponImages_;
    std::vector<int> weaponTypes_;
    std::vector<GameWeapon*> weapons_;  // retained
    // Every child as laid out below each other, and which of them show the stats and skills.
    std::vector<std::pair<bw::Node*, bw::Vec2>> laidOut_;
    std::vector<bw::Node*> statsBlock_;
    std::vector<bw::Node*> skillsBlock_;
    bool sideways_ = false;
    float magnifyTo_ = 1.0f;
    bw::Vec2 listsShift_;     // how far the buttons, gold and lists stand from their places
    float skillsShiftX_ = 0;  // how far the skills stand right of their place beside the stats
};
