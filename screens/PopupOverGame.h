// PopupOverGame: what the pause and game-over popups share. Shown over a game, which it pauses,
// dimmed, and larger on a screen that shows the field small; restart and home buttons, and the
// row of leaderboard, rating and more games (the gallery opens nested in the popup).
#pragma once

#include <string>

#include "engine/Menu.h"
#include "screens/PopupParent.h"

class PopupOverGame : public PopupParent {
  public:
    bool isTriggerPauseAndResume() override { return true; }

    void _cbGameCenter(bw::Ref* sender);
    void _cbRate(bw::Ref* sender);
    void _cbMore(bw::Ref* sender);

    bw::MenuItemSprite* getRestartButton() const { return restartButton_; }
    bw::MenuItemSprite* getHomeButton() const { return homeButton_; }
    // The leaderboard, rating and more-games row.
    bw::Menu* getServiceMenu() const { return serviceMenu_; }

  protected:
    PopupOverGame() = default;

    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 160); }
    std::string _getName() override { return "Pause"; }
    bool _canMagnify() const override { return true; }

    // The service row, not yet placed or added.
    bw::Menu* makeServiceMenu();

    bw::MenuItemSprite* restartButton_ = nullptr;
    bw::MenuItemSprite* homeButton_ = nullptr;
    bw::Menu* serviceMenu_ = nullptr;
};
