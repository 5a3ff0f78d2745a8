// PopupLevelUp: spending bonus points on the weapon's attack, range, speed and maximum life.
// Spending lowers the points at once; the spent points join the game's bonus map only on OK,
// and reset undoes what was spent since the popup opened. "Change weapon" ends the run and
// goes back to weapon selection. The game is paused while it is open.
//
// Where the screen shows the field so small that the stat rows cannot part to the touch size
// within it, and has room beside it (a phone on its side), the popup is shown larger, its rows
// part to the touch size at that magnification and "Change weapon" stands beside the board.
// Where the rows part on a screen with room around the board (a phone upright), it is shown as
// large as that room allows, so that the rows part less and the board ends above reset and OK.
#pragma once

#include <functional>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "game/GameWeapon.h"
#include "screens/PopupParent.h"

class PopupLevelUp : public PopupParent {
  public:
    using Action = std::function<void(bw::Ref* sender)>;
    enum Stat { kAttack = 0, kRange, kSpeed, kMaxLife, kStatCount };

    static PopupLevelUp* create(bw::Node* owner, Action done, int weaponType);
    ~PopupLevelUp() override;

    bool isTriggerPauseAndResume() override { return true; }

    // Points one "+" press spends: the selection, or every point left for "all" (-1).
    int _getBonusPoint() const;
    void _cbPlus(Stat stat);
    void _cbSelection(int selection);
    void _cbReset();
    void _cbOk();
    void _cbChangeWeapon();
    void _updateWeaponStat();
    void _setPlusPointSelection();
    void _removePlusPointSelection();

    int getSelection() const { return selection_; }
    int getShownAttackFrom() const { return shown_[0]; }
    int getShownAttackTo() const { return shown_[1]; }
    int getShownRange() const { return shown_[2]; }
    int getShownSpeed() const { return shown_[3]; }
    int getShownMaxLife() const { return shown_[4]; }
    int getAdded(Stat stat) const { return added_[stat]; }
    bw::Label* getPointsLabel() const { return lblPoints_; }
    bw::Label* getStatLabel(Stat stat) const { return lblStat_[stat]; }
    bw::Sprite* getSelectionSprite(int i) const { return selSprite_[i]; }
    bw::MenuItemSprite* getPlusButton(Stat stat) const { return plusButtons_[stat]; }
    bw::MenuItemSprite* getOkButton() const { return okButton_; }

  protected:
    friend class PopupParent;
    PopupLevelUp() = default;

    void _initStats();
    void _initBg() override;
    void _initView() override;
    void _addWeaponStat();
    void _addAttrStat();
    void _addButtonPlus();
    void _addButtonPlusPointSelection();
    void _addButtons();
    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 160); }
    std::string _getName() override { return "Pause"; }
    void _arrange() override { layOut(); }
    bool _canMagnify() const override { return beside_ || magnifyTo_ > 1.0f; }
    float _largestMagnification() const override { return magnifyTo_; }

  private:
    bool build(bw::Node* owner, Action done, int weaponType);
    void recompute(Stat stat);
    // Places the rows and the buttons for the screen as it is now.
    void layOut();

    Action done_;
    bw::Label* lblPoints_ = nullptr;
    int initialPoints_ = 0;
    // attack from, attack to, range, speed, max life
    int base_[5] = {};
    int shown_[5] = {};
    int selection_ = 1;
    bw::Label* lblStat_[kStatCount] = {};
    int added_[kStatCount] = {};
    GameWeapon* weapon_ = nullptr;   // retained
    bw::Sprite* selSprite_[3] = {};  // +1, +5, all
    bw::MenuItemSprite* plusButtons_[kStatCount] = {};
    bw::MenuItemSprite* okButton_ = nullptr;
    bw::Sprite* outer_ = nullptr;
    bw::Node* inner_ = nullptr;    // the inner board as pictured
    bw::Node* striped_ = nullptr;  // the same with its stripes moved to parted rows
    bw::Sprite* statIcons_[kStatCount] = {};
    bw::Menu* plusMenu_ = nullptr;
    bw::Menu* buttonsMenu_ = nullptr;  // reset and OK
    bw::Menu* changeMenu_ = nullptr;
    bool beside_ = false;  // "Change weapon" beside the board, shown larger
    float magnifyTo_ = 1.0f;
};
