// The rendering view: the frame the host draws into, in pixels, and the design resolution laid
// over it. Hosts subclass it for their window or canvas; the headless host uses it as it is.
//
// Under ShowAll the design area keeps its aspect: it is scaled alike on both axes until it fits
// the frame whole, and centred. What the frame shows beyond it on the longer axis is the
// visible rectangle's margin, in design points: a node placed at x < 0 or y > height is drawn
// there. At the design aspect the visible rectangle is the design area itself.
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace bw {

enum class ResolutionPolicy {
    // The design area is stretched over the whole frame on both axes: no borders, no aspect.
    ExactFit,
    // The design area fits whole at its own aspect, centred; the rest of the frame is margin.
    ShowAll,
};

class View : public Ref {
  public:
    static View* create(const std::string& title, Size frameSize);

    const std::string& getTitle() const { return title_; }
    // Pixels; the host calls it when its window or canvas changes size.
    void setFrameSize(Size frameSize) { frameSize_ = frameSize; }
    Size getFrameSize() const { return frameSize_; }
    // Frame pixels to one CSS pixel (the page's device pixel ratio in a browser; 1 in a
    // window), for sizes a reader's eye or finger cares about.
    void setFramePixelsPerCssPixel(float ratio) {
        if (ratio > 0) framePixelsPerCss_ = ratio;
    }
    float getFramePixelsPerCssPixel() const { return framePixelsPerCss_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size once one is set, else the frame size.
    Size getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Pixels per design point on each axis (the same on both under ShowAll).
    float getScaleX() const;
    float getScaleY() const;
    // CSS pixels per design point on the x axis.
    float getCssPixelsPerPoint() const { return getScaleX() / framePixelsPerCss_; }
    // What the frame shows, in design points: the design area and the margins around it.
    Rect getVisibleRect() const;

    // Frame pixels (origin top-left, y down) to design points (origin bottom-left, y up).
    Vec2 convertFramePointToDesign(Vec2 pixel) const;
    // Design points to frame pixels.
    Vec2 convertDesignPointToFrame(Vec2 point) const;

    // Host hooks; the base does nothing.
    virtual void swapBuffers() {}
    virtual void end() {}

  protected:
    View(const std::string& title, Size frameSize) : title_(title), frameSize_(frameSize) {}

  private:
    std::string title_;
    Size frameSize_;
    Size designSize_;
    bool hasDesign_ = false;
    ResolutionPolicy policy_ = ResolutionPolicy::ExactFit;
    float framePixelsPerCss_ = 1.0f;
};

}  // namespace bw
