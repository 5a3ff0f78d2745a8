// PlayingSword: see the header.
#include "gameplay/PlayingSword.h"

#include <algorithm>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Touch.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "screens/PopupLevelUp.h"

namespace {

// Turns finger strokes into shape readings by the game manager and drives that manager's steps.
// The touch handlers grow strokes in arrDrawLines, a lifted finger's points are copied into a
// delayed action, and the clean-up step later drops the list's reference. While the lesson holds
// the game, the spawn, status, hit and information steps return early, but stroke clean-up and the
// lesson's own step go on. These names are the scheduler keys shared by addListeners and
// removeListeners, so a step scheduled under a key left out here would not be unscheduled with the
// rest.
const char* const kSteps[] = {"playing_spawn", "playing_status", "playing_hits", "playing_info",
                              "playing_strokes", "playing_guidance"};

}  // namespace

bw::Scene* PlayingSword::scene() {
    bw::Scene* scene = bw::Scene::create();
    if (PlayingSword* layer = PlayingSword::create()) scene->addChild(layer, 0, kTagMainLayer);
    return scene;
}

bool PlayingSword::init() {
    // Comes before the base's init so that anything built there already sees the new game's
    // values.
    CommonGame::newGameSword();
    return PlayingParent::init();
}

void PlayingSword::initData() {
    PlayingParent::initData();
    clock = GameSpawnClock{};  // 1000 ms, 40 elements
    guidance = PlayingGuidance::createIfFirstGame(this);
}

void PlayingSword::addListeners() {
    PlayingParent::addListeners();
    schedule([this](float dt) { _spawnStep(dt); }, kSteps[0]);
    schedule([this](float dt) { _elementStatusStep(dt); }, kSteps[1]);
    schedule([this](float dt) { _hitStep(dt); }, kSteps[2]);
    schedule([this](float dt) { _infoStep(dt); }, kSteps[3]);
    schedule([this](float dt) { _strokeCleanup(dt); }, kSteps[4]);
    schedule(
        [this](float dt) {
            if (guidance) guidance->step(dt, gameManager.get());
        },
        kSteps[5]);
}

void PlayingSword::removeListeners() {
    PlayingParent::removeListeners();
    for (const char* key : kSteps) unschedule(key);
    // The loop stops when the game ends: the lesson goes with it rather than draw on behind the
    // game-over popup. Nothing was drawn, so the next game teaches again.
    guidance.reset();
}

void PlayingSword::initGameData() {
    PlayingParent::initGameData();
    scheduleOnce([this](float) { _showPopupLevelUpOnStart(); }, 0.5f, "level_up_on_start");
}

void PlayingSword::_showPopupLevelUpOnStart() {
    // A start at level 1 has no points to hand out; a start at level 5 gives 4, replacing whatever
    // bonus was left over.
    if (CommonGame::mLevel < 2) return;
    CommonGame::mBonusPoint = CommonGame::mLevel - 1;
    PopupLevelUp* popup = PopupLevelUp::create(this, {}, CommonGame::mWeaponType);
    // The popup becomes a sibling of this layer, so nothing is shown if the layer has left its
    // scene by then.
    if (popup && getParent())
        getParent()->addChild(popup, PopupParent::kZOrderOnScene, PopupParent::kTagPopup);
}

void PlayingSword::_spawnStep(float dt) {
    if (isHeld()) return;
    if (gameManager) gameManager->updateSpawn(dt, clock);
}

void PlayingSword::_elementStatusStep(float dt) {
    if (!gameManager || isHeld()) return;
    gameManager->updateElementStatus(dt);
    if (!gameManager->checkLevelCompletion(clock)) return;
    // A finger still down loses its stroke here: its later moves match nothing and are ignored
    // until it touches again. Strokes already lifted are still read, because their delayed action
    // holds its own reference.
    dropAllStrokes();
    _autosave();
}

void PlayingSword::_hitStep(float dt) {
    if (isHeld()) return;
    if (gameManager) gameManager->updateSwordAttack(dt);
}

void PlayingSword::_infoStep(float dt) {
    if (isHeld()) return;
    if (gameManager) gameManager->updateOtherInfo(dt);
}

void PlayingSword::_strokeCleanup(float) {
    // Both flags must be set, so a stroke still fading out keeps its place in the list.
    std::erase_if(arrDrawLines, [](const bw::RefPtr<GameDrawLine>& line) {
        return line->getIsOnRemove() && line->getIsCleanup();
    });
}

void PlayingSword::dropAllStrokes() {
    arrDrawLines.clear();
}

// Measures no distance: the floats must be equal, which works only while every move appends its
// location unaltered as the stroke's new last point. If two strokes end on the same point, the
// earlier one wins.
int PlayingSword::_getNearestDrawLineIndexByPrevLocation(bw::Vec2 location) const {
    for (std::size_t i = 0; i < arrDrawLines.size(); ++i) {
        const GameDrawLine* line = arrDrawLines[i].get();
        if (line->getIsOnRemove() || line->points().empty()) continue;
        const bw::Vec2 last = line->points().back();
        if (last.x == location.x && last.y == location.y) return static_cast<int>(i);
    }
    return -1;
}

void PlayingSword::customTouchesBegan(const std::vector<bw::Touch*>& touches, bw::Event*) {
    if (!gameManager || touches.empty()) return;
    if (guidance) guidance->strokeBegan(gameManager.get());
    GameDrawLine* line = GameDrawLine::create(this);
    line->addPoint(touches.back()->getLocation());
    arrDrawLines.emplace_back(line);
}

void PlayingSword::customTouchesMoved(const std::vector<bw::Touch*>& touches, bw::Event*) {
    static const bw::Color4F kGold(1.0f, 215.0f / 255.0f, 0.0f, 1.0f);
    for (bw::Touch* touch : touches) {
        const int index = _getNearestDrawLineIndexByPrevLocation(touch->getPreviousLocation());
        if (index < 0) continue;
        GameDrawLine* line = arrDrawLines[index].get();
        line->addPoint(touch->getLocation());
        const auto& points = line->points();
        // Only the newest segment is added, as the node keeps the earlier ones. With a single
        // point, the unsigned size() - 2 would wrap round.
        if (points.size() >= 2)
            line->getDrawNodeLine()->drawSegment(points[points.size() - 2], points.back(),
                                                 line->getLineRadius(), kGold);
    }
}

void PlayingSword::customTouchesEnded(const std::vector<bw::Touch*>& touches, bw::Event*) {
    std::vector<bw::RefPtr<GameDrawLine>> ended;
    for (bw::Touch* touch : touches) {
        const int index = _getNearestDrawLineIndexByPrevLocation(touch->getPreviousLocation());
        if (index < 0) continue;
        arrDrawLines[index]->addPoint(touch->getLocation());
        ended.push_back(arrDrawLines[index]);
    }
    // A tap is no stroke: only one long enough to be read ends the lesson.
    const bool drawn = std::any_of(ended.begin(), ended.end(), [](const auto& line) {
        return line->points().size() >= PlayingGuidance::kFewestStrokePoints;
    });
    if (drawn && guidance) {
        // The lesson hears of the stroke before it is released; releasing it also ends any hold on
        // the game.
        guidance->strokeFinished(gameManager.get());
        guidance.reset();
    }
    for (const bw::RefPtr<GameDrawLine>& line : ended) {
        line->showStarSplash();
        line->prepareToRemove();
        const std::vector<bw::Vec2> points = line->getArrPos();
        // Keeps the stroke alive until the action has run, even if clean-up or a level completion
        // empties the list first.
        bw::RefPtr<GameDrawLine> keep = line;
        runAction(bw::Sequence::create(
            {bw::DelayTime::create(0.25f), bw::CallFunc::create([this, points, keep] {
                 // Checked again because the manager may have gone during the 0.25 s wait; back()
                 // below also needs at least one point.
                 if (!gameManager || points.empty()) return;
                 const StrokeReading reading = gameManager->touchProcess(points);
                 GameStrokeAnswer::show(this, points.back(), reading.shapeType, reading.answer());
             })}));
    }
}
