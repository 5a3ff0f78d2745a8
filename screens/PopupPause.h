// PopupPause: the pause screen over a game. Back to the game, restart (asks first; the score so
// far is banked into gold at once), home (asks first; the game is saved for resuming), the
// music and sound switches, the leaderboard, rating and more games. The game is paused while it
// is open; the back key closes it.
#pragma once

#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "screens/PopupOverGame.h"

class PopupPause : public PopupOverGame {
  public:
    static PopupPause* create(bw::Node* owner);

    bool isCloseOnBack() override { return true; }

    void _cbBack(bw::Ref* sender);
    void _cbRestart(bw::Ref* sender);
    void _cbHome(bw::Ref* sender);
    void _cbMusic();
    void _cbSound();
    void _restartYes(bw::Ref* sender);
    void _homeYes(bw::Ref* sender);

    bw::Sprite* getMusicToggle() const { return musicToggle_; }
    bw::Sprite* getSoundToggle() const { return soundToggle_; }
    bw::Menu* getMenu(int row) const { return menus_[row]; }
    bw::MenuItemSprite* getBackButton() const { return backButton_; }

  protected:
    friend class PopupParent;
    PopupPause() = default;

    void _initBg() override;
    void _initView() override;

  private:
    bw::Sprite* musicToggle_ = nullptr;
    bw::Sprite* soundToggle_ = nullptr;
    bw::Menu* menus_[3] = {};
    bw::MenuItemSprite* backButton_ = nullptr;
};
