// The built-in single-stroke template drawings, one function per template, each returning a
// new path of raw points in screen coordinates (y down). The data is generated: see
// tools/gesture/draw_templates.py.
#pragma once

#include <vector>

#include "recognizer/GeometricRecognizerTypes.h"

namespace DollarRecognizer {

class SampleGestures {
  public:
    static Path2D getGestureC();
    static Path2D getGestureCaret();
    static Path2D getGestureCheck();
    static Path2D getGestureCheck1();
    static Path2D getGestureCheck2();
    static Path2D getGestureCircle();
    static Path2D getGestureF();
    static Path2D getGestureF1();
    static Path2D getGestureLine();
    static Path2D getGestureLine1();
    static Path2D getGestureLine2();
    static Path2D getGestureLine3();
    static Path2D getGestureLine4();
    static Path2D getGestureLine5();
    static Path2D getGestureM();
    static Path2D getGestureM1();
    static Path2D getGestureP();
    static Path2D getGesturePhi();
    static Path2D getGesturePhi1();
    static Path2D getGesturePhi2();
    static Path2D getGesturePigTail();
    static Path2D getGesturePigTail1();
    static Path2D getGesturePigTail2();
    static Path2D getGesturePigTail3();
    static Path2D getGesturePigTail4();
    static Path2D getGestureS();
    static Path2D getGestureSix();
    static Path2D getGestureTaurus();
    static Path2D getGestureTaurus1();
    static Path2D getGestureThreeBackWard();
    static Path2D getGestureThreeBackWard1();
    static Path2D getGestureThreeBackWard2();
    static Path2D getGestureV();
    static Path2D getGestureZ();
    static Path2D getGestureSquare();
    static Path2D getGestureSquare1();
    static Path2D getGestureSquare2();
    static Path2D getGestureTriangle();
    static Path2D getGestureTriangle1();
    static Path2D getGestureL();
    static Path2D getGestureStar();

    // Further drawings of the letters as people write them (orders and proportions the drawings
    // above do not cover), each under one of its shape's template names, in load order.
    static std::vector<GestureTemplate> getFurtherDrawings();

    // The second look's crossing ratio fitted with these drawings
    // (GeometricRecognizer::setCrossingRatio).
    static double crossingRatio();
};

}  // namespace DollarRecognizer
