// The game's frame budget: the real playing layer (PlayingSword with its manager) on the
// headless host, stepped through Director::stepFrame with the null renderer counting draw
// calls. Each scenario keeps its field filled to a population of elements and weapons in the
// air; the time of a frame is update plus draw submission plus the renderer's batching, as
// the Director measures it. Counters: mean_ms and p99_ms of those frames, draw_calls per
// frame (mean and max), and the elements and weapons actually on the field.
//   bench_game --benchmark_filter=Heaviest
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/backends/null/NullRenderer.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayingSword.h"
#include "hosts/headless/HeadlessHost.h"

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 180;  // lets the effects of the first hits fill the screen
constexpr std::uint32_t kSeed = 20260101;

struct Scenario {
    const char* name;
    int elements;     // kept on the field
    int projectiles;  // kept in the air
    int weaponType;
    std::vector<std::int32_t> skills;  // of the configured weapon
    int bossPercent;                   // of the elements placed
    int veteranPercent;                // veterans spawn attacking children
    int poisonedPercent;               // poisoned when placed
};

const Scenario kScenarios[] = {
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

// The playing scene straight away, with no menu, popup or saved game in between.
class BenchApp : public bw::Application {
  public:
    bool applicationDidFinishLaunching() override {
        installAppLinks();
        bw::Director::getInstance()->setAnimationInterval(1.0 / 60);
        Common::initGame();
        bw::seedRandom(kSeed);
        srand48(kSeed);
        bw::Director::getInstance()->runWithScene(PlayingSword::scene());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

class Field {
  public:
    explicit Field(const Scenario& s) : scenario_(s) {
        bw::setLogSink([](std::string_view) {});
        bwhost::HeadlessHostDesc desc;
        desc.width = 768;
        desc.height = 1024;
        desc.makeApplication = [] { return std::make_unique<BenchApp>(); };
        std::string error;
        ok_ = host_.start(desc, error);
        if (!ok_) return;
        host_.step(kDt);  // enters the scene
        bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
        layer_ = scene ? dynamic_cast<PlayingSword*>(scene->getChildByTag(1)) : nullptr;
        if (!layer_) {
            ok_ = false;
            return;
        }
        layer_->unschedule("show_choose_weapon");
        CommonGame::mLevel = 20;  // every shape in play
        CommonGame::mWeaponType = s.weaponType;
        layer_->initGameData();
        layer_->unschedule("level_up_on_start");
        manager_ = layer_->getGameManager();
        manager_->curWeapon->setStatSpecials(s.skills);
    }

    bool ok() const { return ok_; }

    // Fills the field up to the scenario's population and keeps the game from ending.
    void topUp() {
        CommonGame::mLifePoint = manager_->getMaxLife();
        CommonGame::mCurDestroyLevel = 1000000;
        layer_->getSpawnClock().addElementTime = 1000000;  // the population is ours to keep
        auto& elements = manager_->arrElements;
        while (static_cast<int>(elements.size()) < scenario_.elements) {
            GameElement* e = GameElement::create(layer_);
            e->getSpriteElement()->setPosition(
                static_cast<float>(Common::getRandomNumber(60, 708)),
                static_cast<float>(Common::getRandomNumber(250, 980)));
            const int roll = Common::getRandomNumber(1, 100);
            if (roll <= scenario_.bossPercent) {
                e->transformToBoss();
            } else if (roll <= scenario_.bossPercent + scenario_.veteranPercent) {
                e->transformToElementVeteran();
            }
            if (Common::getRandomNumber(1, 100) <= scenario_.poisonedPercent) e->triggerPoison();
            elements.emplace_back(e);
            e->startMoving();
        }
        auto& weapons = manager_->arrWeapons;
        if (elements.empty()) return;
        while (static_cast<int>(weapons.size()) < scenario_.projectiles) {
            GameElement* target = elements[static_cast<std::size_t>(Common::getRandomNumber(
                                               0, static_cast<int>(elements.size()) - 1))]
                                      .get();
            GameWeapon* w = GameWeapon::create(layer_, manager_->curWeaponType);
            w->setStatSpecials(manager_->curWeapon->getStatSpecials());
            w->getSpriteWeapon()->setPosition(static_cast<float>(Common::getRandomNumber(40, 728)),
                                              80.0f);
            w->attackFly(target->getSpriteElement()->getPosition(), 0.0f);
            weapons.emplace_back(w);
        }
    }

    // One frame; its time in seconds as the Director measured it.
    double step() {
        topUp();
        host_.step(kDt);
        const bw::Director* director = bw::Director::getInstance();
        return director->getLastFrameSeconds();
    }

    std::uint64_t drawCalls() const {
        return bw::Director::getInstance()->getRenderStats().drawCalls;
    }
    std::size_t elements() const { return manager_->arrElements.size(); }
    std::size_t projectiles() const { return manager_->arrWeapons.size(); }

  private:
    const Scenario& scenario_;
    bwhost::HeadlessHost host_;
    PlayingSword* layer_ = nullptr;
    GameManager* manager_ = nullptr;
    bool ok_ = false;
};

void runScenario(benchmark::State& state, const Scenario& scenario) {
    Field field(scenario);
    if (!field.ok()) {
        state.SkipWithError("the playing scene did not start");
        return;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) field.step();

    std::vector<double> ms;
    double drawCalls = 0, elements = 0, projectiles = 0;
    std::uint64_t maxDrawCalls = 0;
    for (auto _ : state) {
        const double seconds = field.step();
        state.SetIterationTime(seconds);
        ms.push_back(seconds * 1000.0);
        const std::uint64_t calls = field.drawCalls();
        drawCalls += static_cast<double>(calls);
        maxDrawCalls = std::max(maxDrawCalls, calls);
        elements += static_cast<double>(field.elements());
        projectiles += static_cast<double>(field.projectiles());
    }
    if (ms.empty()) return;
    const double n = static_cast<double>(ms.size());
    double sum = 0;
    for (double v : ms) sum += v;
    std::sort(ms.begin(), ms.end());
    const std::size_t p99 = static_cast<std::size_t>(std::ceil(0.99 * n)) - 1;
    state.counters["mean_ms"] = sum / n;
    state.counters["p99_ms"] = ms[std::min(p99, ms.size() - 1)];
    state.counters["draw_calls"] = drawCalls / n;
    state.counters["max_draw_calls"] = static_cast<double>(maxDrawCalls);
    state.counters["elements"] = elements / n;
    state.counters["projectiles"] = projectiles / n;
}

}  // namespace

int main(int argc, char** argv) {
    for (const Scenario& s : kScenarios) {
        benchmark::RegisterBenchmark(s.name,
                                     [&s](benchmark::State& state) { runScenario(state, s); })
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->MinTime(3.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
