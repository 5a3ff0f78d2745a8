// The game's frame budget: the real playing layer (PlayingSword with its manager) on the
// headless host, stepped through Director::stepFrame with the null renderer counting draw
// calls. Each scenario keeps its field filled to a population of elements and weapons in the
// air (GameBenchField, the same field the browser game's ?bench page measures); the time of a
// frame is update plus draw submission plus the renderer's batching, as the Director measures
// it. Counters: mean_ms and p99_ms of those frames, draw_calls per frame (mean and max), and
// the elements and weapons actually on the field.
//   bench_game --benchmark_filter=Heaviest
//   BW_BENCH_FRAMES=100 valgrind --tool=callgrind bench_game --benchmark_filter=Heaviest
//   BW_BENCH_GAP_MS=16 bench_game --benchmark_filter=Heaviest
// BW_BENCH_GAP_MS=G sleeps G milliseconds before each measured frame, as a display's pace or a
// slow GPU leaves a game between frames: the same work (the same instructions) finds caches
// and predictors gone cold. Frames taken back to back measure the work with everything warm.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bench/GameBenchField.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/backends/null/NullRenderer.h"
#include "hosts/headless/HeadlessHost.h"

namespace {

class Field {
  public:
    explicit Field(const bwbench::Scenario& s) : field_(s) {
        bw::setLogSink([](std::string_view) {});
        bwhost::HeadlessHostDesc desc;
        desc.width = 768;
        desc.height = 1024;
        desc.makeApplication = [] { return std::make_unique<bwbench::GameBenchApp>(); };
        std::string error;
        if (!host_.start(desc, error)) return;
        host_.renderer().setKeepGeometry(false);  // counts draw calls only
        host_.renderer().takeRectQuads(true);     // as the WebGL 2 backend takes them
        host_.step(bwbench::kFrameSeconds);       // enters the scene
        ok_ = field_.attach();
    }

    bool ok() const { return ok_; }

    // One frame; its time in seconds as the Director measured it.
    double step() {
        field_.topUp();
        host_.step(bwbench::kFrameSeconds);
        return bw::Director::getInstance()->getLastFrameSeconds();
    }

    void record(bwbench::FrameTimes& times, double seconds) const {
        times.add(seconds, bw::Director::getInstance()->getRenderStats().drawCalls,
                  field_.elements(), field_.projectiles());
    }

  private:
    bwhost::HeadlessHost host_;
    bwbench::GameBenchField field_;
    bool ok_ = false;
};

// BW_BENCH_GAP_MS, in milliseconds (0 when unset).
long gapMs() {
    const char* text = std::getenv("BW_BENCH_GAP_MS");
    return text ? std::max(0L, std::strtol(text, nullptr, 10)) : 0;
}

void runScenario(benchmark::State& state, const bwbench::Scenario& scenario) {
    const auto gap = std::chrono::milliseconds(gapMs());
    Field field(scenario);
    if (!field.ok()) {
        state.SkipWithError("the playing scene did not start");
        return;
    }
    for (int i = 0; i < bwbench::kWarmUpFrames; ++i) field.step();

    bwbench::FrameTimes times;
    for (auto _ : state) {
        if (gap.count() > 0) std::this_thread::sleep_for(gap);
        const double seconds = field.step();
        state.SetIterationTime(seconds);
        field.record(times, seconds);
    }
    if (times.frames() == 0) return;
    const bwbench::FrameTimes::Summary s = times.summary();
    state.counters["mean_ms"] = s.meanMs;
    state.counters["p99_ms"] = s.p99Ms;
    state.counters["draw_calls"] = s.drawCalls;
    state.counters["max_draw_calls"] = static_cast<double>(s.maxDrawCalls);
    state.counters["elements"] = s.elements;
    state.counters["projectiles"] = s.projectiles;
}

}  // namespace

int main(int argc, char** argv) {
    // BW_BENCH_FRAMES=N measures exactly N frames, for instruction counts that can be compared
    // between builds (valgrind --tool=callgrind).
    const char* fixedFrames = std::getenv("BW_BENCH_FRAMES");
    const long frames = fixedFrames ? std::strtol(fixedFrames, nullptr, 10) : 0;
    for (const bwbench::Scenario& s : bwbench::scenarios()) {
        auto* b = benchmark::RegisterBenchmark(
                      s.name, [&s](benchmark::State& state) { runScenario(state, s); })
                      ->UseManualTime()
                      ->Unit(benchmark::kMillisecond);
        if (frames > 0)
            b->Iterations(frames);
        else
            b->MinTime(3.0);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
