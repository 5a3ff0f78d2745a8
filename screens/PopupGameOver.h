// PopupGameOver: the end of a run. On opening it drops the saved game, records the best level,
// banks the score into gold and sends the best level to the leaderboard; then it counts the
// gold up on screen, the score's part still to come shown beside it as "+N". Restart, home,
// leaderboard, rating and more games; the back key does not close it.
#pragma once

#include "engine/Label.h"
#include "engine/Menu.h"
#include "screens/PopupOverGame.h"

class PopupGameOver : public PopupOverGame {
  public:
    static PopupGameOver* create(bw::Node* owner);

    void _showScore();
    void _submitScore();
    void _updateGold(float dt);
    void _cbRestart(bw::Ref* sender);
    void _cbHome(bw::Ref* sender);

    int getShownGold() const { return shownGold_; }
    int getTargetGold() const { return targetGold_; }
    int getGoldStep() const { return goldStep_; }
    bw::Label* getGoldLabel() const { return lblGold_; }
    bw::Label* getScoreLabel() const { return lblScore_; }
    // "+N" beside the gold: the part of the score not yet counted into it.
    bw::Label* getGoldAddedLabel() const { return lblGoldAdded_; }
    bw::Menu* getMenu(int row) const { return menus_[row]; }

  protected:
    friend class PopupParent;
    PopupGameOver() = default;

    void _initBg() override;
    void _initView() override;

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
};
