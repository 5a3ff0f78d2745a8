// Frame animation: a list of sprite frames shown one after another, and the action that plays
// it on a sprite.
// Owns: the frames (retained), the delay per frame, the loop count and whether the sprite gets
// its previous frame back at the end. Animate is an interval action of
// delay × frames × loops seconds; it runs on sprites only (on any other node it does nothing).
#pragma once

#include <string>
#include <vector>

#include "engine/ActionInterval.h"
#include "engine/SpriteFrame.h"

namespace bw {

class Sprite;

class Animation : public Ref {
  public:
    static Animation* create();
    static Animation* create(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                             unsigned loops = 1);

    // A null frame (a name the cache did not hold) is left out.
    void addSpriteFrame(SpriteFrame* frame);
    // Through the sprite-frame cache.
    void addSpriteFrameWithName(const std::string& frameName);
    const std::vector<RefPtr<SpriteFrame>>& getFrames() const { return frames_; }

    // Seconds each frame shows.
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds < 0 ? 0 : seconds; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setLoops(unsigned loops) { loops_ = loops == 0 ? 1 : loops; }
    unsigned getLoops() const { return loops_; }
    void setRestoreOriginalFrame(bool restore) { restoreOriginalFrame_ = restore; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    // Seconds of one loop.
    float getDuration() const { return delayPerUnit_ * static_cast<float>(frames_.size()); }

  private:
    Animation() = default;

    std::vector<RefPtr<SpriteFrame>> frames_;
    float delayPerUnit_ = 0;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class Animate : public ActionInterval {
  public:
    // The animation as it is now: frames or delays added later do not change the duration.
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

    Animation* getAnimation() const { return animation_.get(); }

  private:
    explicit Animate(Animation* animation);

    RefPtr<Animation> animation_;
    RefPtr<SpriteFrame> original_;
    Sprite* sprite_ = nullptr;  // the target, when it is a sprite
    bool hadNoFrame_ = false;
    int shown_ = -1;
};

}  // namespace bw
