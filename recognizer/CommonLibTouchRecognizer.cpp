/*
 * Turns a stroke into screen coordinates, matches it with one shared recognizer and reports the
 * result to an optional log. The conversion, log sink, personal drawings and recognizer live in
 * one static state behind the class's static methods. The recognizer is built by the first stroke
 * or by prepare(), whichever comes first. Changing the drawings discards it, so the next use
 * builds another, while a new conversion or sink takes effect without a rebuild.
 */
#include "recognizer/CommonLibTouchRecognizer.h"

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <utility>

#include "recognizer/GeometricRecognizer.h"
#include "recognizer/PersonalDrawings.h"
#include "recognizer/SampleGestures.h"

namespace DollarRecognizer {

namespace {
struct FrontEnd {
    CommonLibTouchRecognizer::SceneToScreen toScreen = CommonLibTouchRecognizer::flipY(1024.0f);
    CommonLibTouchRecognizer::LogSink log;
    // Read only while the recognizer is being built, so a change here must also reset
    // `recognizer`.
    std::vector<PersonalDrawing> personal;
    std::unique_ptr<GeometricRecognizer> recognizer;  // built on first use, again on a change
};

FrontEnd& frontEnd() {
    static FrontEnd state;
    return state;
}

// Built once, and again only when the personal drawings change: loading normalises every
// template, which strokes need not pay for each time.
GeometricRecognizer& sharedRecognizer() {
    // The reference returned holds only until setPersonalDrawings() resets the recognizer.
    FrontEnd& state = frontEnd();
    if (!state.recognizer) {
        state.recognizer = std::make_unique<GeometricRecognizer>();
        CommonLibTouchRecognizer::loadForPlay(*state.recognizer, state.personal);
    }
    return *state.recognizer;
}

// The attribute lets the compiler check the arguments against the format.
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log(const char* format, ...) {
    const auto& sink = frontEnd().log;
    if (!sink) return;
    char line[256];
    va_list args;
    va_start(args, format);
    // Cuts a longer line to 255 characters and ends it with a null.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    sink(line);
}
}  // namespace

RecognitionResult CommonLibTouchRecognizer::uniStrokeRecognizer(std::vector<ScenePoint> points,
                                                                const SceneToScreen& toScreen) {
    Path2D path;
    path.reserve(points.size());
    for (const ScenePoint& p : points) {
        // An empty conversion passes the points through as they are.
        const ScenePoint screen = toScreen ? toScreen(p) : p;
        path.emplace_back(static_cast<double>(screen.x), static_cast<double>(screen.y));
    }
    log(">>>> TOTAL: %d", static_cast<int>(path.size()));
    // Any other method name would select the slower search over angles, whose scores are on
    // another scale. The path is moved away here, so its size is logged before.
    RecognitionResult result = sharedRecognizer().recognize(std::move(path), "protractor");
    log(">>>> Recognized gesture: %s  >>> Score: %f", result.name.c_str(), result.score);
    return result;
}

RecognitionResult CommonLibTouchRecognizer::uniStrokeRecognizer(std::vector<ScenePoint> points) {
    return uniStrokeRecognizer(std::move(points), frontEnd().toScreen);
}

void CommonLibTouchRecognizer::loadForPlay(GeometricRecognizer& recognizer,
                                           const std::vector<PersonalDrawing>& personal) {
    recognizer.setRotationBound(kRotationBoundDegrees);
    recognizer.setCrossingRatio(SampleGestures::crossingRatio());
    if (personal.empty()) {
        recognizer.loadTemplates();
        // Loading alone is not enough: recognize() looks only at active templates and answers
        // "Unknown" when there are none.
        recognizer.activateTemplatesAll();
    } else {
        loadTemplatesWithPersonalDrawings(recognizer, personal);
    }
}

void CommonLibTouchRecognizer::prepare() {
    sharedRecognizer();
}

void CommonLibTouchRecognizer::setSceneToScreen(SceneToScreen toScreen) {
    frontEnd().toScreen = std::move(toScreen);
}

void CommonLibTouchRecognizer::setPersonalDrawings(std::vector<PersonalDrawing> drawings) {
    FrontEnd& state = frontEnd();
    state.personal = std::move(drawings);
    // Without this the old templates would go on answering. The rebuild waits for the next use, so
    // several changes in a row cost one.
    state.recognizer.reset();
}

const std::vector<PersonalDrawing>& CommonLibTouchRecognizer::getPersonalDrawings() {
    return frontEnd().personal;
}

void CommonLibTouchRecognizer::setLogSink(LogSink sink) {
    frontEnd().log = std::move(sink);
}

CommonLibTouchRecognizer::SceneToScreen CommonLibTouchRecognizer::flipY(float windowHeight) {
    // The height is captured by value, so the function can outlive this call. With 1024, a y of
    // 100 becomes 924, and a second flip restores it.
    return [windowHeight](ScenePoint p) { return ScenePoint{p.x, windowHeight - p.y}; };
}

}  // namespace DollarRecognizer
