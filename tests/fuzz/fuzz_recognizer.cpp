// The recognizer fed any list of points, NaN and infinities included: it always answers with
// "Unknown" or the name of a template it holds, and resampling a finite stroke always gives the
// recognizer's 192 points, from the stroke's first point to its last, all finite.
//
// Input: one mode byte, then points. Mode bits 0-1 pick the door: 0 the game's stroke front end
// (scene points, float), 1 Protractor, 2 the golden-section matcher, 3 the multistroke matcher
// (the next byte gives the number of strokes, 1 to 4; the points are shared out in order). Bit 2
// picks the encoding: clear, little-endian int16 pairs in quarter points (strokes people
// draw); set, raw IEEE pairs (float for the front end, double otherwise), so NaN, infinities,
// denormals and the extremes all come up.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_set>
#include <vector>

#include "FuzzCheck.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/RecognizerOutput.h"

using namespace DollarRecognizer;

namespace {

constexpr std::size_t kResampleCount = 192;

struct Reader {
    const std::uint8_t* p;
    std::size_t left;

    template <typename T>
    bool take(T* out) {
        if (left < sizeof(T)) return false;
        std::memcpy(out, p, sizeof(T));
        p += sizeof(T);
        left -= sizeof(T);
        return true;
    }
};

Path2D readPath(Reader& in, bool raw) {
    Path2D path;
    for (;;) {
        if (raw) {
            double x, y;
            if (!in.take(&x) || !in.take(&y)) break;
            path.emplace_back(x, y);
        } else {
            std::int16_t x, y;
            if (!in.take(&x) || !in.take(&y)) break;
            path.emplace_back(x / 4.0, y / 4.0);
        }
    }
    return path;
}

std::vector<ScenePoint> readScenePoints(Reader& in, bool raw) {
    std::vector<ScenePoint> points;
    for (;;) {
        if (raw) {
            float x, y;
            if (!in.take(&x) || !in.take(&y)) break;
            points.push_back({x, y});
        } else {
            std::int16_t x, y;
            if (!in.take(&x) || !in.take(&y)) break;
            points.push_back({x / 4.0f, y / 4.0f});
        }
    }
    return points;
}

bool finite(const Point2D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

GeometricRecognizer& unistrokes() {
    static GeometricRecognizer* r = [] {
        auto* g = new GeometricRecognizer();
        g->loadTemplates();
        g->activateTemplatesAll();
        return g;
    }();
    return *r;
}

GeometricRecognizer& multistrokes() {
    static GeometricRecognizer* r = [] {
        auto* g = new GeometricRecognizer();
        g->loadMultistrokeTemplates();
        g->activateMultiStrokesTemplates({"T", "X", "P", "D", "I", "N"});
        return g;
    }();
    return *r;
}

const std::unordered_set<std::string>& knownNames() {
    static const auto* names = [] {
        auto* set = new std::unordered_set<std::string>{"Unknown"};
        for (const GestureTemplate& t : unistrokes().getActiveTemplates()) set->insert(t.name);
        for (const auto& list : multistrokes().getMultiStrokeUnistrokes())
            for (const GestureTemplate& t : list) set->insert(t.name);
        return set;
    }();
    return *names;
}

void checkAnswer(const RecognitionResult& r) {
    BW_FUZZ_CHECK(knownNames().count(r.name) == 1, "an answer that names no template");
}

void checkResample(const Path2D& path) {
    bool allFinite = !path.empty();
    double scale = 0;
    for (const Point2D& p : path) {
        allFinite = allFinite && finite(p);
        if (allFinite) scale = std::max({scale, std::fabs(p.x), std::fabs(p.y)});
    }
    const Path2D out = unistrokes().resample(path);
    if (path.empty()) {
        BW_FUZZ_CHECK(out.empty(), "points made from nothing");
        return;
    }
    if (!allFinite) return;  // nothing can be measured; the matcher answers "Unknown"
    BW_FUZZ_CHECK(out.size() == kResampleCount, "a finite stroke does not give 192 points");
    BW_FUZZ_CHECK(out.front().x == path.front().x && out.front().y == path.front().y,
                  "resampling moves the first point");
    // The walk reaches the end within its rounding, a few units in the last place of the
    // stroke's largest coordinate per step, as long as no step's square under- or overflows
    // (then it only promises the count: such a stroke is a speck or beyond the screen).
    bool wellScaled = true;
    for (std::size_t i = 1; i < path.size(); ++i)
        for (double d : {path[i].x - path[i - 1].x, path[i].y - path[i - 1].y})
            if (d != 0 && !(std::fabs(d) > 1e-150 && std::fabs(d) < 1e150)) wellScaled = false;
    const double slack = scale * 1e-9;
    BW_FUZZ_CHECK(!wellScaled || (std::fabs(out.back().x - path.back().x) <= slack &&
                                  std::fabs(out.back().y - path.back().y) <= slack),
                  "resampling does not end on the stroke's last point");
    for (const Point2D& p : out)
        BW_FUZZ_CHECK(finite(p), "a finite stroke resamples to non-finite points");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        setOutputSink([](std::string_view) {});
        CommonLibTouchRecognizer::setLogSink([](const std::string&) {});
        (void)knownNames();
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const int mode = data[0] & 3;
    const bool raw = (data[0] & 4) != 0;
    Reader in{data + 1, size - 1};

    switch (mode) {
        case 0: {
            const std::vector<ScenePoint> points = readScenePoints(in, raw);
            checkAnswer(CommonLibTouchRecognizer::uniStrokeRecognizer(
                points, CommonLibTouchRecognizer::flipY(1024)));
            break;
        }
        case 1:
        case 2: {
            const Path2D path = readPath(in, raw);
            checkResample(path);
            checkAnswer(unistrokes().recognize(path, mode == 1 ? "protractor" : "golden"));
            break;
        }
        default: {
            std::uint8_t count = 1;
            in.take(&count);
            count = static_cast<std::uint8_t>(1 + count % 4);
            const Path2D all = readPath(in, raw);
            MultiStrokePath strokes(count);
            for (std::size_t i = 0; i < all.size(); ++i)
                strokes[i * count / all.size()].push_back(all[i]);
            checkAnswer(
                multistrokes().Multirecognize(strokes, (data[0] & 8) ? "protractor" : "dollar"));
            break;
        }
    }
    return 0;
}
