// PlayingParent: the playing layer's base. It draws the background and the top bar (coin,
// counting score, settings button), starts a game through the weapon choice or restores the
// saved one, creates the game manager, runs the layer's own per-frame step (score, game over)
// and opens the pause and game-over popups. Touches reach it through one all-at-once listener
// and are handed to the customTouches hooks. On a screen taller or wider than the field the
// background reaches every edge, and on a taller one the top bar moves up to the screen's top.
//
// Besides the saves the application makes when it goes to the background, the layer saves the
// game while it plays: every kAutosaveSeconds of play (time with no popup open), at every
// level-up, and right after a saved game is resumed, so a game killed without warning (a
// crash, a frozen page discarded by the browser) comes back with at most that much lost. A game
// that ends takes its save with it.
#pragma once

#include <vector>

#include "engine/EventListener.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "gameplay/GameManager.h"

class PlayingParent : public bw::LayerColor {
  public:
    ~PlayingParent() override;

    bool init() override;
    void onEnter() override;
    void onExit() override;
    // Follows the screen's shape before drawing (a window resized, a phone turned).
    void visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) override;

    virtual void customTouchesBegan(const std::vector<bw::Touch*>&, bw::Event*) {}
    virtual void customTouchesMoved(const std::vector<bw::Touch*>&, bw::Event*) {}
    virtual void customTouchesEnded(const std::vector<bw::Touch*>&, bw::Event*) {}
    virtual void initData();
    // Restores the saved game (0.1 s after the layer opens when one is waiting).
    virtual void initSaveData();
    // Starts a new game with the level and weapon the weapon choice set.
    virtual void initGameData();
    virtual void addListeners();
    virtual void removeListeners();
    virtual void onTouchesBegan(const std::vector<bw::Touch*>& touches, bw::Event* event);
    virtual void onTouchesMoved(const std::vector<bw::Touch*>& touches, bw::Event* event);
    virtual void onTouchesEnded(const std::vector<bw::Touch*>& touches, bw::Event* event);

    static constexpr float kAutosaveSeconds = 30.0f;

    void _update(float dt);
    void _updateScoreInc();
    void _updateScore();
    void _checkGameOver();
    void _gameOver();
    // The application leaves for the background: a game that has just ended opens its
    // game-over popup at once, which banks the run's score as gold, instead of after the
    // 2.5 s that a closed page or a killed app never sees.
    void openGameOverNow();
    void _cbSetting(bw::Ref* sender);
    void _showPopupChooseWeapon();

    GameManager* getGameManager() const { return gameManager.get(); }
    bw::Label* getScoreLabel() const { return lblScore; }
    bw::Sprite* getCoin() const { return coin_; }
    // The top bar's settings (pause) button.
    bw::Node* getSettingButton() const;
    int getScoreDisplayed() const { return scoreDisplayed; }
    // Scale of the score label for a score: smaller as it grows longer.
    static float scoreScale(int score);

    // The band above the field on a taller screen covers the elements (5) and the level bar
    // (GameManager); the coin and the score sit on it.
    static constexpr int kTopBandZOrder = 7;
    static constexpr int kTopBarZOrder = 8;

  protected:
    PlayingParent() = default;
    // Saves the game and starts the next kAutosaveSeconds of play over.
    void _autosave();
    void _initTopBar();
    void _initBg();
    // Places the top bar for the screen's margins (at 3:4, where the field's layout has it).
    void _placeTopBar();
    // Sets the score label's scale and place: `scale` beside the coin, or less where the
    // text would reach the level bar.
    void _fitScore(float scale);
    static constexpr float kCornerGap = 10.0f;  // from a whole coin to the screen's corner
    // Creates the manager on this layer and makes it the game's.
    void _createManager();
    void _openGameOver();

    bw::EventListenerTouchAllAtOnce* touchListener = nullptr;  // retained while on stage
    bw::RefPtr<GameManager> gameManager;
    bw::Label* lblScore = nullptr;  // child
    bw::Sprite* coin_ = nullptr;    // child
    bw::Node* settingMenu_ = nullptr;  // child
    bw::Rect placedFor_;            // the visible rectangle the top bar was placed for
    // The life numbers a visit holds back and draws last, and those it keeps hidden: kept
    // from frame to frame for their memory.
    std::vector<bw::Label*> heldNumbers_, coveredNumbers_;
    int scoreDisplayed = 0;
    float scoreScale_ = 0.9f;  // the score label's scale before _fitScore fits a long score
    bw::Vec2 scoreAt_;         // the score label's place on its line beside the coin
    bool gameOverShown_ = false;
    bool gameOverOpened_ = false;  // the game-over popup was opened
    float playedSinceSave_ = 0;  // seconds of play since the last save the layer made
};
