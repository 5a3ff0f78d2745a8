// The stroke front end wired to the Director: scene strokes in any frame size, log lines.
#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "engine/Log.h"
#include "game/Common.h"
#include "game/RecognizerLink.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/ShapeTypes.h"

namespace {

using namespace bw;
using DollarRecognizer::CommonLibTouchRecognizer;
using DollarRecognizer::ScenePoint;

class RecognizerLinkTest : public bw::test::EngineTest {};

// A v as drawn in the scene (y up): down from the top left to the bottom, up to the right.
std::vector<ScenePoint> sceneV() {
    std::vector<ScenePoint> v;
    for (int i = 0; i <= 20; ++i) v.push_back({234.0f + 7 * i, 660.0f - 10 * i});
    for (int i = 1; i <= 20; ++i) v.push_back({374.0f + 7 * i, 460.0f + 9 * i});
    return v;
}

TEST_F(RecognizerLinkTest, SceneStrokesAreFlippedByTheDirectorAndLogged) {
    linkRecognizerToEngine();
    for (Size frame : {Size(768, 1024), Size(576, 768), Size(1536, 2048)}) {
        director()->getView()->setFrameSize(frame);
        EXPECT_EQ(Common::getScreenSize().width, 768);
        EXPECT_EQ(Common::getScreenSize().height, 1024);
        ScopedLogCapture log;
        const auto result = CommonLibTouchRecognizer::uniStrokeRecognizer(sceneV());
        EXPECT_EQ(DollarRecognizer::shapeTypeOfName(result.name), 8) << result.name;
        EXPECT_TRUE(log.contains(">>>> TOTAL: 41"));
        EXPECT_TRUE(log.contains(">>>> Recognized gesture: " + result.name));
    }
    CommonLibTouchRecognizer::setSceneToScreen(CommonLibTouchRecognizer::flipY(1024.0f));
    CommonLibTouchRecognizer::setLogSink(nullptr);
}

}  // namespace
