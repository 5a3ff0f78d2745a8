/*
 * Installs two callbacks in the recognizer: one turns scene points into UI points through the
 * Director, the other forwards its log lines.
 */
#include "game/RecognizerLink.h"

#include <string>

#include "engine/Director.h"
#include "engine/Log.h"
#include "recognizer/CommonLibTouchRecognizer.h"

void linkRecognizerToEngine() {
    using DollarRecognizer::CommonLibTouchRecognizer;
    using DollarRecognizer::ScenePoint;
    CommonLibTouchRecognizer::setSceneToScreen([](ScenePoint p) {
        const bw::Vec2 ui = bw::Director::getInstance()->convertToUI(bw::Vec2(p.x, p.y));
        return ScenePoint{ui.x, ui.y};
    });
    // The line goes through "%s" so that percent signs in it print as they are.
    CommonLibTouchRecognizer::setLogSink(
        [](const std::string& line) { bw::logMessage("%s", line.c_str()); });
}
