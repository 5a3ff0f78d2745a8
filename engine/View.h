// The rendering view: the frame the host draws into, in pixels, and the design resolution laid
// over it. Hosts subclass it for their window or canvas; the headless host uses it as it is.
#pragma once

#include <string>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace bw {

enum class ResolutionPolicy {
    // The design area is stretched over the whole frame on both axes: no borders, no aspect.
    ExactFit,
};

class View : public Ref {
  public:
    static View* create(const std::string& title, Size frameSize);

    const std::string& getTitle() const { return title_; }
    // Pixels; the host calls it when its window or canvas changes size.
    void setFrameSize(Size frameSize) { frameSize_ = frameSize; }
    Size getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size once one is set, else the frame size.
    Size getDesignResolutionSize() const;
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    // Pixels per design point on each axis.
    float getScaleX() const;
    float getScaleY() const;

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
};

}  // namespace bw
