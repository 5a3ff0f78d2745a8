// The benchmarks' playing field: see the header.
#include "bench/GameBenchField.h"

#include <algorithm>
#include <cstdlib>

#include "app/AppLinks.h"
#include "engine/Director.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayingSword.h"

namespace bwbench {

namespace {

// attach() finds the playing layer by this tag among the running scene's children.
constexpr int kTagPlayingLayer = 1;

// Built on first use and kept until the program ends, so the pointers and spans handed out stay
// valid, as does the reference a GameBenchField keeps to one of these.
const std::vector<Scenario>& all() {
    static const std::vector<Scenario> list = {
        // The playing scene at its heaviest: bosses, veterans with their children, poisoned
        // elements, and every hit striking with laser, explosion and fork lightning.
        {"Heaviest",
         300,
         100,
         1,
         {GameWeapon::kSkillLaserBeam, GameWeapon::kSkillExplosion, GameWeapon::kSkillForkLightning,
          GameWeapon::kSkillPoison},
         5,
         30,
         30},
        // A busy ordinary game: the default field limit and a volley in the air.
        {"Typical", 40, 10, 1, {}, 0, 10, 0},
        // The playing scene with an empty field: background, strip, bars, top bar.
        {"Idle", 0, 0, 1, {}, 0, 0, 0},
    };
    return list;
}

}  // namespace

std::span<const Scenario> scenarios() {
    return all();
}

const Scenario* findScenario(std::string_view name) {
    for (const Scenario& s : all())
        if (name == s.name) return &s;
    return nullptr;
}

bool GameBenchApp::applicationDidFinishLaunching() {
    installAppLinks();
    bw::Director::getInstance()->setAnimationInterval(1.0 / 60);
    Common::initGame();
    // Seeded after initGame and before the scene is built, so numbers drawn while setting up the
    // game cannot shift the ones the scene gets.
    bw::seedRandom(kSeed);
    srand48(kSeed);
    bw::Director::getInstance()->runWithScene(PlayingSword::scene());
    return true;
}

// The members are set only after the layer is found and set up, so a failed call leaves the field
// unattached and can be repeated; once attached, further calls return at once and set nothing up
// again.
bool GameBenchField::attach() {
    if (layer_) return true;
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    auto* layer =
        scene ? dynamic_cast<PlayingSword*>(scene->getChildByTag(kTagPlayingLayer)) : nullptr;
    if (!layer) return false;
    layer->unschedule("show_choose_weapon");
    CommonGame::mLevel = 20;  // every shape in play
    CommonGame::mWeaponType = scenario_.weaponType;
    layer->initGameData();
    layer->unschedule("level_up_on_start");
    layer_ = layer;
    manager_ = layer->getGameManager();
    manager_->curWeapon->setStatSpecials(scenario_.skills);
    return true;
}

// Call before each frame. It only adds, so a field already over its population is left as it is,
// and before attach() it does nothing.
void GameBenchField::topUp() {
    if (!layer_) return;
    // Restored to the full each time, so damage does not add up from one frame to the next.
    CommonGame::mLifePoint = manager_->getMaxLife();
    CommonGame::mCurDestroyLevel = 1000000;
    layer_->getSpawnClock().addElementTime = 1000000;  // the population is ours to keep
    auto& elements = manager_->arrElements;
    while (static_cast<int>(elements.size()) < scenario_.elements) {
        GameElement* e = GameElement::create(layer_);
        e->getSpriteElement()->setPosition(static_cast<float>(Common::getRandomNumber(60, 708)),
                                           static_cast<float>(Common::getRandomNumber(250, 980)));
        // One roll picks the kind. In the Heaviest scenario 1 to 5 gives a boss, 6 to 35 a
        // veteran, and the rest stay ordinary.
        const int roll = Common::getRandomNumber(1, 100);
        if (roll <= scenario_.bossPercent) {
            e->transformToBoss();
        } else if (roll <= scenario_.bossPercent + scenario_.veteranPercent) {
            e->transformToElementVeteran();
        }
        // A roll of its own, so bosses and veterans can be poisoned too; at 0 percent no roll is
        // low enough.
        if (Common::getRandomNumber(1, 100) <= scenario_.poisonedPercent) e->triggerPoison();
        elements.emplace_back(e);
        e->startMoving();
    }
    auto& weapons = manager_->arrWeapons;
    // Weapons need a target to fly at; with no elements the index range below would run from 0 to
    // -1.
    if (elements.empty()) return;
    while (static_cast<int>(weapons.size()) < scenario_.projectiles) {
        GameElement* target = elements[static_cast<std::size_t>(Common::getRandomNumber(
                                           0, static_cast<int>(elements.size()) - 1))]
                                  .get();
        GameWeapon* w = GameWeapon::create(layer_, manager_->curWeaponType);
        // attach() put the skills on the current weapon only, so each new projectile takes them
        // from there.
        w->setStatSpecials(manager_->curWeapon->getStatSpecials());
        w->getSpriteWeapon()->setPosition(static_cast<float>(Common::getRandomNumber(40, 728)),
                                          80.0f);
        w->attackFly(target->getSpriteElement()->getPosition(), 0.0f);
        weapons.emplace_back(w);
    }
}

// Zero until attach() has set the manager; projectiles() does the same.
std::size_t GameBenchField::elements() const {
    return manager_ ? manager_->arrElements.size() : 0;
}

std::size_t GameBenchField::projectiles() const {
    return manager_ ? manager_->arrWeapons.size() : 0;
}

void FrameTimes::add(double seconds, std::uint64_t drawCalls, std::size_t elements,
                     std::size_t projectiles) {
    ms_.push_back(seconds * 1000.0);
    drawCalls_ += static_cast<double>(drawCalls);
    maxDrawCalls_ = std::max(maxDrawCalls_, drawCalls);
    elements_ += static_cast<double>(elements);
    projectiles_ += static_cast<double>(projectiles);
}

FrameTimes::Summary FrameTimes::summary() const {
    Summary s;
    if (ms_.empty()) return s;
    const std::size_t count = ms_.size();
    const double n = static_cast<double>(count);
    double sum = 0;
    for (double v : ms_) sum += v;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    // The rank is ceil(0.99 n), worked out in whole numbers so that no rounding moves it.
    const std::size_t rank = (99 * count + 99) / 100;
    s.frames = count;
    s.meanMs = sum / n;
    // For 200 frames the rank is 19899 / 100 = 198, so this reads sorted[197]; for a single frame
    // the rank is 1, so the index never drops below 0.
    s.p99Ms = sorted[rank - 1];
    s.drawCalls = drawCalls_ / n;
    s.maxDrawCalls = maxDrawCalls_;
    s.elements = elements_ / n;
    s.projectiles = projectiles_ / n;
    return s;
}

}  // namespace bwbench
