// The one door between play and the recognizer: a finished stroke of scene points (y up) in,
// the nearest template's name and Protractor score out. The normalised templates (the built-in
// ones, then the player's own drawings) are built on the first call and kept until the personal
// drawings change; every stroke is compared with the same set.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "recognizer/GeometricRecognizerTypes.h"
#include "recognizer/PersonalDrawings.h"

namespace DollarRecognizer {

// A touch location in scene coordinates: origin bottom left, y up.
struct ScenePoint {
    float x = 0.0f;
    float y = 0.0f;
};

class GeometricRecognizer;

class CommonLibTouchRecognizer {
  public:
    // How far the game lets Protractor turn a stroke towards a template, in degrees: enough for
    // a slanted hand, too little for a letter on its side to pass for another one upright.
    static constexpr double kRotationBoundDegrees = 45.0;

    // Fills `recognizer` as the game reads strokes: the rotation bound, the built-in drawings
    // and then `personal` (usable ones only), all active. Tools that measure the game's answers
    // build theirs with this.
    static void loadForPlay(GeometricRecognizer& recognizer,
                            const std::vector<PersonalDrawing>& personal);

    // Scene to screen (UI) coordinates: origin top left, y down.
    using SceneToScreen = std::function<ScenePoint(ScenePoint)>;
    // Where the two diagnostic lines go; nothing is written without one.
    using LogSink = std::function<void(const std::string&)>;

    // Recognises a stroke with the given conversion into the templates' orientation.
    static RecognitionResult uniStrokeRecognizer(std::vector<ScenePoint> points,
                                                 const SceneToScreen& toScreen);
    // The same with the conversion installed by setSceneToScreen (a y flip against 1024 until a
    // Director installs its own).
    static RecognitionResult uniStrokeRecognizer(std::vector<ScenePoint> points);

    // The player's own drawings, compared after the built-in templates (which win ties). An
    // empty list leaves the built-in set alone; unusable drawings are skipped.
    static void setPersonalDrawings(std::vector<PersonalDrawing> drawings);
    static const std::vector<PersonalDrawing>& getPersonalDrawings();

    // Builds the templates now rather than at the first stroke (a start-up's work, not a
    // frame's).
    static void prepare();

    static void setSceneToScreen(SceneToScreen toScreen);
    static void setLogSink(LogSink sink);

    // The y flip of a window `windowHeight` points tall: (x, y) -> (x, height - y).
    static SceneToScreen flipY(float windowHeight);
};

}  // namespace DollarRecognizer
