// PopupGameOver: the end of a run. On opening it drops the saved game, records the best level,
// banks the score into gold and sends the best level to the leaderboard; then it counts the
// gold up on screen, the score's part still to come shown beside it as "+N". Restart, home, leaderboard, rating and more games; the back key does not
// close it.
#pragma once

#include "engine/Label.h"
#include "engine/Menu.h"
#include "screens/PopupParent.h"

class PopupGameOver : public PopupParent {
  public:
    static PopupGameOver* create(bw::Node* owner);

    bool isTriggerPauseAndResume() override { return true; }

    void _showScore();
    void _submitScore();
    void _updateGold(float dt);
    void _cbRestart(bw::Ref* sender);
    void _cbHome(bw::Ref* sender);
    void _cbGameCenter(bw::Ref* sender);
    void _cbRate(bw::Ref* sender);
    void _cbMore(bw::Ref* sender);

    int getShownGold() const { return shownGold_; }
    int getTargetGold() const { return targetGold_; }
    int getGoldStep() const { return goldStep_; }
    bw::Label* getGoldLabel() const { return lblGold_; }
    bw::Label* getScoreLabel() const { return lblScore_; }
    // "+N" beside the gold: the part of the score not yet counted into it.
    bw::Label* getGoldAddedLabel() const { return lblGoldAdded_; }
    bw::Menu* getMenu(int row) const { return menus_[row]; }
    bw::MenuItemSprite* getRestartButton() const { return restartButton_; }
    bw::MenuItemSprite* getHomeButton() const { return homeButton_; }

  protected:
    friend class PopupParent;
    PopupGameOver() = default;

    void _initBg() override;
    void _initView() override;
    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 160); }
    std::string _getName() override { return "Pause"; }
    bool _canMagnify() const override { return true; }

  private:
    bool build(bw::Node* owner);
    void showGoldAdded();

    bw::Label* lblGold_ = nullptr;
    bw::Label* lblScore_ = nullptr;
    bw::Label* lblGoldAdded_ = nullptr;
    int targetGold_ = 0;
    int shownGold_ = 0;
    int goldStep_ = 5;
    bw::Menu* menus_[2] = {};
    bw::MenuItemSprite* restartButton_ = nullptr;
    bw::MenuItemSprite* homeButton_ = nullptr;
};
