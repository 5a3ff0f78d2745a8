// The playing layer cut down to what drives the manager: it starts a game, keeps the spawn
// clock, schedules the six per-frame steps in their order (own step with the game-over check,
// spawn, element status with the level-completion check, hits, information, stroke clean-up)
// and hands a finished stroke to the manager 0.25 s after the finger lifts. No pictures of its
// own, no popups. The real playing scene replaces it.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Scene.h"
#include "fx/CommonSound.h"
#include "game/CommonGame.h"
#include "gameplay/GameManager.h"

namespace headless {

class StandInPlayingLayer : public bw::Layer {
  public:
    static StandInPlayingLayer* create() {
        auto* layer = new StandInPlayingLayer();
        layer->autorelease();
        return layer;
    }

    ~StandInPlayingLayer() override {
        if (CommonGame::gManager == gameManager.get()) CommonGame::gManager = nullptr;
    }

    // A new game at `level` with `weaponType`, as the weapon choice starts it.
    void startGame(int level, int weaponType) {
        CommonGame::newGameSword();
        clock = GameSpawnClock{};
        CommonGame::mLevel = level;
        CommonGame::mWeaponType = weaponType;
        gameManager = GameManager::create(this);
        CommonGame::gManager = gameManager.get();
        CommonGame::mCurDestroyLevel = CommonGame::getDestroyPerLevel(CommonGame::mLevel);
        CommonGame::isStartGame = true;
        addListeners();
    }

    void addListeners() {
        schedule([this](float dt) { _update(dt); }, "update");
        schedule([this](float dt) { _spawn(dt); }, "spawn");
        schedule([this](float dt) { _elementStatus(dt); }, "status");
        schedule([this](float dt) { _attack(dt); }, "attack");
        schedule([this](float dt) { _info(dt); }, "info");
        schedule([this](float dt) { _strokes(dt); }, "strokes");
    }

    void removeListeners() {
        for (const char* key : {"update", "spawn", "status", "attack", "info", "strokes"})
            unschedule(key);
    }

    // The finger lifted: the points go to the manager a quarter of a second later.
    void endStroke(std::vector<bw::Vec2> points) {
        ++strokesInFlight;
        runAction(bw::Sequence::create(
            {bw::DelayTime::create(0.25f), bw::CallFunc::create([this, points] {
                 --strokesInFlight;
                 if (gameManager) gameManager->touchProcess(points);
             })}));
    }

    GameManager* manager() const { return gameManager.get(); }
    void dropManager() {
        if (CommonGame::gManager == gameManager.get()) CommonGame::gManager = nullptr;
        gameManager.reset();
    }

    GameSpawnClock clock;
    int strokesInFlight = 0;
    int strokesDropped = 0;  // level completions that dropped the strokes
    bool gameOverStarted = false;
    std::vector<std::string>* stepLog = nullptr;  // when set, each step writes its name

  private:
    StandInPlayingLayer() = default;

    void note(const char* step) {
        if (stepLog) stepLog->push_back(step);
    }

    void _update(float) {
        note("update");
        if (!gameManager) return;
        if (!CommonGame::isOver && CommonGame::mLifePoint <= 0) {
            CommonGame::mLifePoint = 0;
            gameManager->updateOtherInfo(0);
            CommonGame::isOver = true;
            CommonSound::sharedSound()->playEffect("game_over.mp3");
        }
        if (CommonGame::isOver) {
            removeListeners();
            gameOverStarted = true;
        }
    }
    void _spawn(float dt) {
        note("spawn");
        if (gameManager) gameManager->updateSpawn(dt, clock);
    }
    void _elementStatus(float dt) {
        note("status");
        if (!gameManager) return;
        gameManager->updateElementStatus(dt);
        if (gameManager->checkLevelCompletion(clock)) ++strokesDropped;
    }
    void _attack(float dt) {
        note("attack");
        if (gameManager) gameManager->updateSwordAttack(dt);
    }
    void _info(float dt) {
        note("info");
        if (gameManager) gameManager->updateOtherInfo(dt);
    }
    void _strokes(float) { note("strokes"); }

    bw::RefPtr<GameManager> gameManager;
};

}  // namespace headless
