// CommonEffect: the short visual effects gameplay asks for — frame animations (an explosion, a
// puff of smoke), particle bursts, spinning flashes, lightning between points — and
// CommonEffectShake, the shake action. Every effect is fire-and-forget: it goes under the
// parent node the caller gives and removes itself when done, unless asked to loop. The bolt
// itself is FXLightning; sounds go through CommonSound's pool.
//
// The singleton is a Ref created on first use and never released; it keeps the two cached
// animations, built from the sprite-frame cache at construction, so the pack holding their
// frames must be loaded first. Engine tests that check for leaked Refs make it before taking
// their baseline. Never run a cached animation itself: run a clone() of it (one action runs on
// one node at a time).
#pragma once

#include <functional>
#include <vector>

#include "engine/Action.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace bw {
class Node;
class ParticleSystem;
class Sprite;
}  // namespace bw

class CommonEffect : public bw::Ref {
  public:
    // Created on first use (building the explosion, then the smoke puff-up animation); lives
    // for the process.
    static CommonEffect* sharedEffect();
    ~CommonEffect() override;

    // Cached one-step sequences of a frame animation; the setters retain what they are given.
    virtual bw::Sequence* getAnimTest() const { return m_animTest.get(); }
    virtual void setAnimTest(bw::Sequence* anim) { m_animTest = anim; }
    virtual bw::Sequence* getAnimExplosion() const { return m_animExplosion.get(); }
    virtual void setAnimExplosion(bw::Sequence* anim) { m_animExplosion = anim; }
    virtual bw::Sequence* getAnimSmokePuffUp() const { return m_animSmokePuffUp.get(); }
    virtual void setAnimSmokePuffUp(bw::Sequence* anim) { m_animSmokePuffUp = anim; }

    // `count` frames named by `format` with 0 ... count - 1 (frames the cache does not hold are
    // left out), over `duration` seconds in all; the sprite's previous frame comes back at the
    // end.
    bw::Animate* _initAnim(int count, float duration, const char* format);
    // Fills the test animation with the smoke puff-up frames (not done at construction).
    void _initAnimTest();

    // A new sprite at `position` under `parent` (z-order 9) at `scale`, running `sequence`:
    // looping forever (tag kLoopTag), or once and then removing itself.
    bw::Sprite* runEffect(bw::Node* parent, bw::FiniteTimeAction* sequence, bw::Vec2 position,
                          float scale, bool loop);
    // Runs `sequence` on an existing sprite (looping under kLoopTag, replacing an earlier
    // loop); the sprite stays.
    bw::Sprite* runEffect(bw::Sprite* sprite, bw::FiniteTimeAction* sequence, bool loop);

    // The spinning flash picture at `position` (z-order 1001), pulsing between the two pulse
    // scales every 0.2 s, turning 1080 degrees over `duration` seconds and then removed.
    bw::Sprite* flashEffect(bw::Node* parent, bw::Vec2 position, float initialScale,
                            float pulseScale1, float pulseScale2, float duration);

    // Parses the game's particle files and loads their textures now, while the game loads, so
    // that a burst in play never waits for a file.
    void preloadParticles();

    // A particle system of the .plist under `parent` (z-order 9) at `position`, emitting for
    // `duration` seconds, textured with the named sprite frame unless the name is empty.
    // Null when the file does not load.
    bw::ParticleSystem* playParticleEffect(bw::Node* parent, bw::Vec2 position,
                                           const char* plistFile, const char* textureFrame,
                                           float duration, bool removeOnFinish);
    bw::ParticleSystem* playParticleEffect(bw::Node* parent, bw::Vec2 position,
                                           const char* plistFile, float duration,
                                           bool removeOnFinish);

    // A bolt (half-width 25) with a small flash at each end; "flash_sound.mp3" joins the sound
    // pool when the playing scene is current (Common::isPlayingScene).
    void lightningEffect(bw::Node* parent, bw::Vec2 start, bw::Vec2 end, float duration, int type);
    // A large flash at `start`, then a bolt and a large flash for every end point in order.
    void lightningEffect(bw::Node* parent, bw::Vec2 start, const std::vector<bw::Vec2>& ends,
                         float duration, int type);
    // Links p0-p1, p1-p2, ... one more every `delayStep` seconds, the first at once (actions on
    // the parent, so they stop with it). Fewer than two points show nothing.
    void chainLightningEffect(bw::Node* parent, const std::vector<bw::Vec2>& points, float duration,
                              float delayStep, int type);
    // One link of a chain: small flashes at both ends, a bolt, and "flash_sound.mp3" queued.
    void _cbChainLightningEffect(bw::Node* node, bw::Node* parent, bw::Vec2 start, bw::Vec2 end,
                                 float duration, int type);

    // Does nothing; the effects need no preparation beyond the packs.
    void preloadAllEffect(bw::Node* node);

    static constexpr int kEffectZOrder = 9;
    static constexpr int kFlashZOrder = 1001;
    static constexpr int kLoopTag = 1000;
    static constexpr float kBoltWidth = 25.0f;

  private:
    CommonEffect();

    static CommonEffect* m_myEffect;

    bw::RefPtr<bw::Sequence> m_animTest;
    bw::RefPtr<bw::Sequence> m_animExplosion;
    bw::RefPtr<bw::Sequence> m_animSmokePuffUp;
};

// Shakes its target: every frame it puts the target at its starting position plus a random
// offset in [-strength, +strength) on each axis (points), and puts it back exactly where it
// started when the action stops.
class CommonEffectShake : public bw::ActionInterval {
  public:
    static CommonEffectShake* create(float duration, float strengthX, float strengthY);
    static CommonEffectShake* create(float duration, float strength);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    CommonEffectShake* clone() const override;
    void startWithTarget(bw::Node* target) override;
    void update(float t) override;
    void stop() override;

  protected:
    CommonEffectShake() : bw::ActionInterval(0) {}

    float m_initialX = 0;
    float m_initialY = 0;
    float m_strength_x = 0;
    float m_strength_y = 0;
};
