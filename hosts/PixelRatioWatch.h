// How many drawing-buffer pixels to the CSS pixel a browser page can afford. The page starts
// at the device's ratio (at most two) and watches the time between drawn frames: a window of
// frames with more than a tenth over 20 ms apart (a 60 Hz frame is 16.7) while the game's own
// work stayed short (a mean under 8 ms) spent its time filling pixels, which fewer of them help;
// a slow processor is not helped by a blurred picture. Every change of the ratio resizes the
// canvas, which costs the frame that does it some 20 to 40 ms (the browser makes a new drawing
// buffer), so the watch goes down in one step as far as the window says: filling takes time in
// proportion to the pixels, the square of the ratio, so the ratio is scaled by the square root
// of kAimMs over the window's mean interval, by a factor from kLargestStep to kSmallestStep.
// Gaps of a quarter second or more (a hidden page, a stall) start the window again, and so does
// a change, so each is judged on its own. Pure: the host passes the clock in.
#pragma once

#include <algorithm>
#include <cmath>

namespace bwhost {

class PixelRatioWatch {
  public:
    static constexpr int kWindow = 90;
    static constexpr double kSlowMs = 20.0;
    static constexpr double kOwnMs = 8.0;
    static constexpr double kAimMs = 12.0;
    static constexpr double kSmallestStep = 0.85;  // the factors a change multiplies by
    static constexpr double kLargestStep = 0.6;

    // At each drawn frame: the time now and the game's own time in the last frame (ms).
    // Answers the factor to multiply the pixel ratio by now: 1 while it stays.
    double onFrame(double nowMs, double ownMs) {
        const double gap = nowMs - last_;
        last_ = nowMs;
        if (gap >= 250.0 || gap <= 0) {
            restart();
            return 1.0;
        }
        ++frames_;
        own_ += ownMs;
        gaps_ += gap;
        if (gap > kSlowMs) ++slow_;
        if (frames_ < kWindow) return 1.0;
        const bool tooSlow = slow_ * 10 > frames_ && own_ / frames_ < kOwnMs;
        const double factor = std::clamp(std::sqrt(kAimMs * frames_ / gaps_), kLargestStep,
                                         kSmallestStep);
        restart();
        if (!tooSlow) return 1.0;
        last_ = 0;  // the change's own resize is not counted
        return factor;
    }

  private:
    void restart() {
        frames_ = slow_ = 0;
        own_ = gaps_ = 0;
    }

    double last_ = 0, own_ = 0, gaps_ = 0;
    int frames_ = 0, slow_ = 0;
};

}  // namespace bwhost
