// Recognizer benchmarks. Scenarios: a kept template set (what the game does) against a new
// recognizer for every stroke, and the pieces of a recognition. Strokes come from the people's
// strokes in shared/gestures when BW_GESTURES names that file, else from the built-in drawings.
//   bench_recognizer --benchmark_filter=Kept
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"

using namespace DollarRecognizer;

namespace {

// Pulls the "points" arrays out of a JSON Lines file without a JSON library.
std::vector<Path2D> loadStrokes(const std::string& file) {
    // A line without a "points" key adds nothing, and a file that can't be opened gives an empty
    // list, which strokes() takes as the sign to try its next source.
    std::vector<Path2D> strokes;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const auto at = line.find("\"points\"");
        if (at == std::string::npos) continue;
        Path2D path;
        // Starts just inside the outer bracket. For [[1,2],[3,4]] the loop stops at the inner '[',
        // reads 1 and 2, passes the ']' and finds the next '['; the outer ']' then ends the path.
        const char* c = line.c_str() + line.find('[', at) + 1;
        while (*c) {
            while (*c && *c != '[' && *c != ']') ++c;
            if (*c != '[') break;
            char* end = nullptr;
            const double x = std::strtod(c + 1, &end);
            c = end;
            while (*c == ',' || *c == ' ') ++c;
            const double y = std::strtod(c, &end);
            c = end;
            path.emplace_back(x, y);
            while (*c && *c != ']') ++c;
            if (*c) ++c;
        }
        strokes.push_back(std::move(path));
    }
    return strokes;
}

const std::vector<Path2D>& strokes() {
    // Filled once, on the first call. The benchmarks call strokes() ahead of their timed loops, so
    // reading the file is not measured.
    static const std::vector<Path2D> all = [] {
        std::vector<Path2D> s;
        if (const char* file = std::getenv("BW_GESTURES")) s = loadStrokes(file);
        if (s.empty()) {
            std::string fallback =
                std::string(BW_SOURCE_DIR) + "/../shared/gestures/human-dev.jsonl";
            s = loadStrokes(fallback);
        }
        if (s.empty())
            for (const auto& t : GeometricRecognizer::builtInTemplates()) s.push_back(t.points);
        return s;
    }();
    return all;
}

// The recognizer as the game builds it (its rotation bound, the built-in drawings).
GeometricRecognizer loaded() {
    GeometricRecognizer r;
    DollarRecognizer::CommonLibTouchRecognizer::loadForPlay(r, {});
    return r;
}

// The recognizer is built before the timed loop, so only recognize() is measured. The index wraps
// to give each stroke its turn: with 3 strokes it goes 0, 1, 2, 0.
void Kept(benchmark::State& state) {
    GeometricRecognizer r = loaded();
    const auto& all = strokes();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.recognize(all[i], "protractor"));
        i = (i + 1) % all.size();
    }
    state.SetItemsProcessed(state.iterations());
}

// The same loop as Kept but for the method name, so the two rates compare the methods over the
// same strokes.
void KeptGoldenSection(benchmark::State& state) {
    GeometricRecognizer r = loaded();
    const auto& all = strokes();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.recognize(all[i], "golden"));
        i = (i + 1) % all.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void Fresh(benchmark::State& state) {
    const auto& all = strokes();
    std::size_t i = 0;
    for (auto _ : state) {
        // Building and destroying the recognizer inside the loop puts that cost into each
        // iteration; the gap to Kept is the price of not keeping it.
        GeometricRecognizer r = loaded();
        benchmark::DoNotOptimize(r.recognize(all[i], "protractor"));
        i = (i + 1) % all.size();
    }
    state.SetItemsProcessed(state.iterations());
}

void Normalize(benchmark::State& state) {
    GeometricRecognizer r;
    const auto& all = strokes();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.normalizePath(all[i]));
        i = (i + 1) % all.size();
    }
}

void CosineDistance(benchmark::State& state) {
    // Needs at least two active templates. Both vectors are made ahead of the loop, which then
    // times the comparison alone.
    GeometricRecognizer r = loaded();
    const auto a = r.vectorize(r.getActiveTemplates()[0].points);
    const auto b = r.vectorize(r.getActiveTemplates()[1].points);
    for (auto _ : state) benchmark::DoNotOptimize(r.optimalCosineDistance(a, b));
}

}  // namespace

BENCHMARK(Kept);
BENCHMARK(KeptGoldenSection);
BENCHMARK(Fresh);
BENCHMARK(Normalize);
BENCHMARK(CosineDistance);

int main(int argc, char** argv) {
    // Initialize takes the library's own flags out of argv, so an argument still left is unknown
    // and ends the program before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
