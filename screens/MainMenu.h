// MainMenu: the menu screen. The background, the play button, and along the bottom the music
// and sound switches (each a sprite whose tag holds its state: 1 on, 2 off), the leaderboard,
// rating and more-games buttons (the last three only where the game service is available);
// under the play button, the practice button.
#pragma once

#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"

class MainMenu : public bw::LayerColor {
  public:
    BW_CREATE_FUNC(MainMenu)
    static bw::Scene* scene();

    static constexpr int kKindSound = 0;
    static constexpr int kKindMusic = 1;

    bool init() override;

    void _initData() {}
    void addBg();
    void addTop();
    void addMid();
    void addBottom() {}

    // Shows the on or off picture of a switch from its tag.
    static void _displayByTag(bw::Sprite* toggle, int kind);
    static void _toggleBtn(bw::Sprite* toggle, int kind);

    void _cbMusic(bw::Ref* sender);
    void _cbSound(bw::Ref* sender);
    void _cbLeaderBoard(bw::Ref* sender);
    void _cbRate(bw::Ref* sender);
    void _cbMore(bw::Ref* sender);
    void _cbModePlay();
    void _cbPractice(bw::Ref* sender);
    void _preloadAllEffect(float dt);

    bw::Sprite* getSoundToggle() const { return soundToggle_; }
    bw::Sprite* getMusicToggle() const { return musicToggle_; }
    bw::MenuItemSprite* getPlayButton() const { return playButton_; }
    // The top row's items, in order: music, sound, leaderboard, rate, more (while the game
    // service is available).
    bw::Menu* getTopMenu() const { return topMenu_; }
    bw::MenuItemSprite* getPracticeButton() const { return practiceButton_; }

  protected:
    MainMenu() = default;

  private:
    bw::Sprite* soundToggle_ = nullptr;  // inside its menu item
    bw::Sprite* musicToggle_ = nullptr;
    bw::MenuItemSprite* playButton_ = nullptr;
    bw::Menu* topMenu_ = nullptr;  // child
    bw::MenuItemSprite* practiceButton_ = nullptr;
};
