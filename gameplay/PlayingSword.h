// PlayingSword: the playing layer used by the game. On top of PlayingParent it captures
// strokes (one GameDrawLine per finger, continued by matching each move's previous location to
// a stroke's last point), hands each finished stroke to the manager 0.25 s after the finger
// lifts and shows the answer where it ended (GameStrokeAnswer), keeps the spawn clock and runs
// the frame loop: own step, spawn, element status with the level-completion check, hits,
// information, stroke clean-up; and, in the first game, the lesson of PlayingGuidance.
#pragma once

#include <vector>

#include "gameplay/GameDrawLine.h"
#include "gameplay/PlayingGuidance.h"
#include "gameplay/PlayingParent.h"

class PlayingSword : public PlayingParent {
  public:
    BW_CREATE_FUNC(PlayingSword)
    // A scene holding a new playing layer (z-order 0, tag 1).
    static bw::Scene* scene();

    bool init() override;
    void customTouchesBegan(const std::vector<bw::Touch*>& touches, bw::Event* event) override;
    void customTouchesMoved(const std::vector<bw::Touch*>& touches, bw::Event* event) override;
    void customTouchesEnded(const std::vector<bw::Touch*>& touches, bw::Event* event) override;
    void initData() override;
    void initGameData() override;
    void addListeners() override;
    void removeListeners() override;

    // The first live stroke whose last point is exactly `location`; -1 when none.
    int _getNearestDrawLineIndexByPrevLocation(bw::Vec2 location) const;
    void _showPopupLevelUpOnStart();
    // Every stroke is dropped at once (a level completion).
    void dropAllStrokes();

    const std::vector<bw::RefPtr<GameDrawLine>>& getDrawLines() const { return arrDrawLines; }
    GameSpawnClock& getSpawnClock() { return clock; }
    // The first game's lesson; null once it is over or when the store needs none.
    PlayingGuidance* getGuidance() const { return guidance.get(); }

  protected:
    PlayingSword() = default;

  private:
    void _spawnStep(float dt);
    void _elementStatusStep(float dt);
    void _hitStep(float dt);
    void _infoStep(float dt);
    void _strokeCleanup(float dt);

    std::vector<bw::RefPtr<GameDrawLine>> arrDrawLines;
    GameSpawnClock clock;
    bw::RefPtr<PlayingGuidance> guidance;
    // The lesson holds the game: the steps that move it are skipped.
    bool isHeld() const { return guidance && guidance->isHolding(); }
};
