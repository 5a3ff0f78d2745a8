// GameManager: the controller of the one game in progress. It owns the living elements, the
// weapons in flight and the configured weapon (never flying) whose stats and skills drive every
// damage and life calculation; it builds the two bars and the bottom strip in the playing
// layer, spawns elements, runs their per-frame housekeeping, regenerates life, completes
// levels, shakes and tints the screen when an element reaches the bottom, and pauses and
// resumes every game action for popups. GameManager.cpp is that frame loop; GameTargeting.cpp
// turns a stroke into weapons in the air; GameAttack.cpp resolves hits and skills, poison ticks
// and the attackers that bosses and veterans spawn.
//
// It does not schedule anything: the playing layer runs its steps each frame, in order, and
// keeps the spawn clock (GameSpawnClock). It does not draw strokes or open popups itself; the
// level-up popup goes through the installed opener (setLevelUpPopup). Pictures live in the
// playing layer (nodeParent), which must outlive the manager; game objects live in the lists.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/ProgressTimer.h"
#include "engine/Ref.h"
#include "engine/Sprite.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "gameplay/GameMultiplayer.h"
#include "gameplay/GameStrokeAnswer.h"

// The playing layer's spawn clock and field limit. The layer owns it; the manager's spawn step
// counts it down and a level-up raises the limit.
struct GameSpawnClock {
    std::int32_t addElementTime = 1000;  // ms to the next spawn
    std::int32_t addElementTimeDefault = 1000;
    std::int32_t totalElementLimit = 40;  // spawning waits above this many elements
    std::int32_t totalElementLimitDefault = 40;
};

class GameManager : public GameMultiplayer {
  public:
    // Autoreleased; the playing layer retains it. Configures the weapon of
    // CommonGame::mWeaponType, fills life and builds the strip and bars in `parent`.
    static GameManager* create(bw::Node* parent);
    ~GameManager() override;

    // Copies whose entries are retained again; the setters do nothing with the manager's own list.
    virtual std::vector<bw::RefPtr<GameElement>> getArrElements() const { return arrElements; }
    virtual void setArrElements(const std::vector<bw::RefPtr<GameElement>>& elements);
    virtual std::vector<bw::RefPtr<GameWeapon>> getArrWeapons() const { return arrWeapons; }
    virtual void setArrWeapons(const std::vector<bw::RefPtr<GameWeapon>>& weapons);

    // Opens the level-up popup over the playing layer; installed by the screens. Unset, a
    // level-up logs that once and opens nothing.
    using LevelUpPopup = std::function<void(bw::Node* playingLayer)>;
    static void setLevelUpPopup(LevelUpPopup opener);

    // --- the game (GameManager.cpp) ---
    void configWeapon(std::int32_t type);
    // Life points to the maximum life.
    void restoreLifePoint();
    // Raises the level bar by `up` points from its place in the field (into a margin above it).
    void placeTopBar(float up);
    void addElement(bool boss);
    // Spawn step of the frame loop: one element at most per second, boss first on every fifth
    // level, nothing while the field holds more than the limit.
    void updateSpawn(float dt, GameSpawnClock& clock);
    // Housekeeping, bottom reach, poison ticks, attacks of bosses and veterans.
    void updateElementStatus(float dt);
    // After updateElementStatus: when the level's quota is spawned and nothing is left on the
    // field or in the air, moves to the next level (life refilled, limit raised, a bonus point,
    // the level-up popup) and returns true; the layer then drops its strokes.
    bool checkLevelCompletion(GameSpawnClock& clock);
    // Labels, life regeneration, bars.
    void updateOtherInfo(float dt);
    void tintTrigger();
    void animationEarthQuake(float duration);
    // Pause / resume the actions of every flying weapon, element and element child.
    void pauseGame();
    void resumeGame();
    // The game in progress into the store and back (GameSaveCodec). load replaces the element
    // list with the restored one (empty when nothing could be restored); the caller then
    // configures the restored weapon type.
    void save();
    // The same save while the game plays on: no element is stopped (see
    // GameSaveCodec::saveField). The playing layer makes one at every level-up and every
    // kAutosaveSeconds of play, so a game killed without warning loses little.
    void autosave();
    // False when the stored game was refused (broken or impossible values): nothing was
    // restored and the caller starts a new game.
    bool load();

    // The configured weapon's maximum life with the bonus points spent on it.
    std::int32_t getMaxLife() const;
    // A fresh attack roll of the configured weapon with the attack bonus points.
    std::int32_t getAttackRoll() const;

    // --- a stroke (GameTargeting.cpp) ---
    // The finished stroke in the playing layer's coordinates; says what it was read as and
    // how many elements weapons left for.
    StrokeReading touchProcess(const std::vector<bw::Vec2>& points);
    // Living matching elements, nearest the bottom first.
    std::vector<bw::RefPtr<GameElement>> _getArrElementMatchAscending(const std::string& name);

    // --- hits (GameAttack.cpp) ---
    void updateSwordAttack(float dt);
    void _triggerAttack(GameWeapon* weapon, GameElement* element);
    void _laserBeamAttack(GameWeapon* weapon, GameElement* element);
    void _explosionAttack(GameWeapon* weapon, GameElement* element);
    void _fLightningAttack(GameWeapon* weapon, GameElement* element);
    void _bouncingAttack(GameWeapon* weapon);
    int _getElementIndexForBouncing(GameWeapon* weapon);
    void _checkPoisonAttackReady(float dt);
    void _checkBossAttackReady(float dt);
    void _showIncreaseLife(std::int32_t points);
    bw::Sprite* _showSkillEffectIcon(const std::string& frameName, bw::Vec2 position,
                                     float duration);

    // Centre of the smallest rectangle holding both sprites' boxes.
    static bw::Vec2 _getHitCentre(GameWeapon* weapon, GameElement* element);

    static constexpr int kBarLifeZOrder = 2;
    // Above the elements (5), which would cover the level number as they come in, and above
    // the band a taller screen shows over the field (PlayingParent).
    static constexpr int kBarLevelZOrder = 8;
    static constexpr int kSkillIconZOrder = 18;

    // The state, read directly by the save codec and the tests.
    bw::Node* nodeParent = nullptr;  // the playing layer; not owned
    std::int32_t earthQuakeActionTag = 99;
    bw::RefPtr<bw::Sprite> spriteBottom;
    std::vector<bw::RefPtr<GameElement>> arrElements;  // creation order
    std::vector<bw::RefPtr<GameWeapon>> arrWeapons;    // launch order
    bw::RefPtr<GameWeapon> curWeapon;
    std::int32_t curWeaponType = 0;
    std::int32_t totalTarget = 0;
    std::int32_t totalShot = 1;
    std::int32_t lifeRegenTime = 1000;  // ms
    std::int32_t lifeRegenTimeDefault = 1000;
    bw::RefPtr<bw::Label> lblLevel;  // null when the font did not load
    bw::RefPtr<bw::Label> lblLife;
    bw::RefPtr<bw::ProgressTimer> maxLifeProgress;
    bw::RefPtr<bw::ProgressTimer> levelTargetProgress;

  protected:
    explicit GameManager(bw::Node* parent);

    void _initBottom();
    // A bar over `inner` framed by `outer`, with its label; placed and added to nodeParent.
    bw::ProgressTimer* _initBar(const char* inner, const char* outer, bw::Vec2 position, int zOrder,
                                float percentage, const std::string& text,
                                bw::RefPtr<bw::Label>& label);
    void _housekeeping();
    // Pauses or resumes the game actions (see pauseGame).
    void _setGameActionsPaused(bool paused);
};
