/*
 * Builds short-lived visuals by hanging sprites, particle systems and bolts under a caller's
 * parent node and leaving their removal to actions or to the particle system. Flashes are driven
 * by FlashMotion, or by a plain fade when motion is reduced; the lightning calls combine
 * FXLightning bolts with those flashes and queue one sound name in CommonSound's pool, which its
 * own tick plays later. The constructor builds the explosion and smoke animations from the
 * sprite-frame cache. CommonEffectShake stands apart: it records the target's position when it
 * starts, offsets from it on each update and restores it on stop.
 */
#include "fx/CommonEffect.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/ActionInstant.h"
#include "engine/Node.h"
#include "engine/ParticleSystem.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "fx/CommonSound.h"
#include "fx/FXLightning.h"
#include "game/Common.h"

namespace {

constexpr const char* kExplosionFrames = "animation/earn_jewel_fire/anim_toon_explosion_%04d.png";
constexpr const char* kSmokePuffUpFrames = "animation/smoke_puff_up/anim_smoke_puff_up_%04d.png";
constexpr const char* kFlashFrame = "lightning/custom_flash.png";
constexpr const char* kFlashSound = "flash_sound.mp3";
constexpr int kAnimFrames = 20;
constexpr float kAnimDuration = 1.0f;
constexpr float kPulseStep = 0.1f;
// Three full turns, so a flash ends at the angle it started from.
constexpr float kFlashTurn = 1080.0f;

// Every particle file a burst of the game starts from (content/images_particles).
const char* const kParticleFiles[] = {"particle_laser_beam.plist", "particle_star_splash.plist",
                                      "particle_vaporize_color.plist"};

// A flash's whole life in one action: the pulse between two scales (a repeated sequence of
// two ScaleTo of kPulseStep each), the turn (a RotateBy of the duration) and the removal (a
// wait of the duration, then RemoveSelf), frame for frame as those four actions would run,
// the pulse stepped first, then the turn, then the wait. A field of bolts keeps hundreds of
// flashes alive, and every frame the action pass visits each of their actions: one instead of
// eight objects a flash, most of them not in the cache after an idle spell.
class FlashMotion : public bw::ActionInterval {
  public:
    static FlashMotion* create(float duration, float pulseScale1, float pulseScale2) {
        auto* motion = new FlashMotion(duration, pulseScale1, pulseScale2);
        motion->autorelease();
        return motion;
    }
    // Copies the settings only; the clone starts its own pulse and turn from the beginning.
    FlashMotion* clone() const override { return create(duration_, pulse_[0], pulse_[1]); }

    // Records the angle the turn is measured from and opens a fresh pulse round. The starting
    // scale is not read here but in stepRound, when the first scaling begins.
    void startWithTarget(bw::Node* target) override {
        bw::ActionInterval::startWithTarget(target);
        turnStart_ = target->getRotation();
        turnDone_ = false;
        restartPulse();
    }
    // Overrides step itself, so the pulse, the turn and the lifetime each keep their own clock and
    // all take the same dt.
    void step(float dt) override {
        stepPulse(dt);
        if (!target_) return;
        if (!turnDone_) {
            // The angle is worked out from the start angle and the total time, so rounding does
            // not build up over frames. With a duration of 0.5 s and a start at 0 degrees, 0.25 s
            // gives 540 degrees.
            turnElapsed_ += dt;
            target_->setRotation(turnStart_ + kFlashTurn * progress(turnElapsed_, duration_));
            turnDone_ = reached(turnElapsed_, duration_);
        }
        elapsed_ += dt;
        // This stays the last statement: the removal can drop the last references to the flash and
        // to this action, so no member may be touched after it. A duration of zero is reached on
        // the first step.
        if (reached(elapsed_, duration_)) target_->removeFromParentAndCleanup(true);
    }
    // The pulse repeats for as long as the flash is anywhere.
    bool isDone() const override { return false; }

  private:
    FlashMotion(float duration, float pulseScale1, float pulseScale2)
        : bw::ActionInterval(duration), pulse_{pulseScale1, pulseScale2} {}

    // The epsilon lets summed frame times that fall a hair short of the duration count as
    // complete, instead of costing one more frame.
    static bool reached(double elapsed, float duration) {
        return elapsed + bw::detail::kActionTimeEpsilon >= duration;
    }
    // Returns exactly 1 from the moment reached() is true, so the closing frame lands on the end
    // value itself. The same test keeps a zero duration out of the division.
    static float progress(double elapsed, float duration) {
        if (duration > 0 && elapsed + bw::detail::kActionTimeEpsilon < duration)
            return std::clamp(static_cast<float>(elapsed / duration), 0.0f, 1.0f);
        return 1.0f;
    }

    // One round of the pulse is both scalings; a frame's time past a scaling carries into the
    // next, and past the round into the next round.
    void restartPulse() {
        roundElapsed_ = 0;
        half_ = 0;
        halfStarted_ = false;
    }
    // Trace of a 0.25 s frame on a fresh round: stepRound finishes both 0.1 s scalings, half_
    // becomes 2 and 0.05 s is left over. The round restarts and takes that 0.05 s, which puts the
    // scale halfway towards pulse_[0] again. The limit of 64 bounds the work of one huge frame;
    // time beyond it stays in roundElapsed_ for the next call.
    void stepPulse(float dt) {
        stepRound(dt);
        for (int round = 0; round < 64 && target_ && half_ >= 2; ++round) {
            const double left = std::max(0.0, roundElapsed_ - static_cast<double>(kRound));
            restartPulse();
            // With nothing worth carrying over, the new round simply waits for the next frame.
            if (left <= bw::detail::kActionTimeEpsilon) break;
            stepRound(static_cast<float>(left));
        }
    }
    void stepRound(float dt) {
        roundElapsed_ += dt;
        double remaining = dt;
        while (half_ < 2) {
            // The start scale is read as each scaling begins, so the first one leaves from the
            // flash's initial scale and later ones from where the previous one ended. From 0.5
            // towards 0.25, 0.05 s gives 0.375.
            if (!halfStarted_) {
                fromX_ = target_->getScaleX();
                fromY_ = target_->getScaleY();
                halfElapsed_ = 0;
                halfStarted_ = true;
            }
            halfElapsed_ += static_cast<float>(remaining);
            const float t = progress(halfElapsed_, kPulseStep);
            const float to = pulse_[half_];
            target_->setScaleX(fromX_ + (to - fromX_) * t);
            target_->setScaleY(fromY_ + (to - fromY_) * t);
            // An unfinished scaling keeps its elapsed time and start scale, and the next frame
            // goes on from there.
            if (!reached(halfElapsed_, kPulseStep)) return;
            // The epsilon can end a scaling slightly early, which would make this difference
            // negative; max holds it at zero.
            remaining = std::max(0.0, halfElapsed_ - static_cast<double>(kPulseStep));
            halfStarted_ = false;
            ++half_;
        }
    }

    static constexpr float kRound = kPulseStep + kPulseStep;

    // Targets of the two scalings in order, indexed by half_.
    float pulse_[2];
    float turnStart_ = 0;
    double turnElapsed_ = 0;
    bool turnDone_ = false;
    // Time since the round began, including any overrun past its end, which stepPulse hands to the
    // next round.
    double roundElapsed_ = 0;
    // 0 or 1 is the scaling under way; 2 means the round is over and restartPulse must run before
    // another scaling can.
    int half_ = 0;
    bool halfStarted_ = false;
    double halfElapsed_ = 0;
    float fromX_ = 1, fromY_ = 1;
};

}  // namespace

CommonEffect* CommonEffect::m_myEffect = nullptr;

CommonEffect* CommonEffect::sharedEffect() {
    if (!m_myEffect) m_myEffect = new CommonEffect();
    return m_myEffect;
}

// The test animation is not built here, so getAnimTest() returns null until _initAnimTest or the
// setter has run.
CommonEffect::CommonEffect() {
    setAnimExplosion(
        bw::Sequence::create({_initAnim(kAnimFrames, kAnimDuration, kExplosionFrames)}));
    setAnimSmokePuffUp(
        bw::Sequence::create({_initAnim(kAnimFrames, kAnimDuration, kSmokePuffUpFrames)}));
}

CommonEffect::~CommonEffect() = default;

// A null format gives an animation without frames rather than a null result.
bw::Animate* CommonEffect::_initAnim(int count, float duration, const char* format) {
    bw::Animation* animation = bw::Animation::create();
    if (format) {
        bw::SpriteFrameCache* cache = bw::SpriteFrameCache::getInstance();
        for (int i = 0; i < count; ++i) {
            char name[256];
            // The index fills the format's number: 7 with "%04d" becomes 0007.
            std::snprintf(name, sizeof name, format, i);
            animation->addSpriteFrame(cache->getSpriteFrameByName(name));
        }
    }
    // The delay follows the count asked for, not the frames found: 20 over 1 s is 0.05 s each even
    // if some are missing. The test on count avoids dividing by zero.
    animation->setDelayPerUnit(count > 0 ? duration / static_cast<float>(count) : 0.0f);
    animation->setRestoreOriginalFrame(true);
    return bw::Animate::create(animation);
}

void CommonEffect::_initAnimTest() {
    setAnimTest(bw::Sequence::create({_initAnim(kAnimFrames, kAnimDuration, kSmokePuffUpFrames)}));
}

// The parent owns the returned sprite. In the one-shot form it goes away when the sequence ends,
// so a caller must not hold the plain pointer beyond that.
bw::Sprite* CommonEffect::runEffect(bw::Node* parent, bw::FiniteTimeAction* sequence,
                                    bw::Vec2 position, float scale, bool loop) {
    if (!parent || !sequence) return nullptr;
    bw::Sprite* sprite = bw::Sprite::create();
    sprite->setPosition(position);
    parent->addChild(sprite, kEffectZOrder);
    sprite->setScale(scale);
    if (loop) {
        runEffect(sprite, sequence, true);
    } else {
        sprite->runAction(bw::Sequence::create({sequence, bw::RemoveSelf::create(true)}));
    }
    return sprite;
}

// A null sequence leaves the sprite as it was, including a loop already running. A one-shot
// sequence gets no tag and does not stop a running loop; the two run side by side.
bw::Sprite* CommonEffect::runEffect(bw::Sprite* sprite, bw::FiniteTimeAction* sequence, bool loop) {
    if (!sprite || !sequence) return sprite;
    if (loop) {
        bw::RepeatForever* forever = bw::RepeatForever::create(sequence);
        forever->setTag(kLoopTag);
        // The old loop is stopped before the new one starts, because both carry the same tag and a
        // later stop could hit the new one.
        sprite->stopActionByTag(kLoopTag);
        sprite->runAction(forever);
    } else {
        sprite->runAction(sequence);
    }
    return sprite;
}

bw::Sprite* CommonEffect::flashEffect(bw::Node* parent, bw::Vec2 position, float initialScale,
                                      float pulseScale1, float pulseScale2, float duration) {
    if (!parent) return nullptr;
    bw::Sprite* flash = bw::Sprite::createWithSpriteFrameName(kFlashFrame);
    // Without the pack the flash is an empty sprite: nothing shows, but it still times out.
    if (!flash) flash = bw::Sprite::create();
    // Set before the first step of FlashMotion, which takes the current scale as the start of its
    // pulse.
    flash->setScale(initialScale);
    flash->setPosition(position);
    parent->addChild(flash, kFlashZOrder);

    // With reduced motion the flash neither pulses nor spins: it shows, then fades.
    if (Common::isReduceMotion()) {
        // Two actions run side by side for the same duration: one fades, the other waits and
        // removes the sprite. The scale stays at initialScale.
        flash->runAction(bw::FadeOut::create(duration));
        flash->runAction(
            bw::Sequence::create({bw::DelayTime::create(duration), bw::RemoveSelf::create(true)}));
    } else {
        flash->runAction(FlashMotion::create(duration, pulseScale1, pulseScale2));
    }
    return flash;
}

void CommonEffect::preloadParticles() {
    for (const char* file : kParticleFiles) bw::ParticleSystem::preload(file);
}

bw::ParticleSystem* CommonEffect::playParticleEffect(bw::Node* parent, bw::Vec2 position,
                                                     const char* plistFile,
                                                     const char* textureFrame, float duration,
                                                     bool removeOnFinish) {
    if (!parent || !plistFile) return nullptr;
    bw::ParticleSystem* particles = bw::ParticleSystem::create(plistFile);
    if (!particles) return nullptr;
    // A null name and an empty one both leave the particle file's own texture in use.
    if (textureFrame && *textureFrame) {
        // The frame's rectangle of its sheet, so bursts batch with the sprites of that sheet
        // and need no texture of their own. A frame the cache does not hold leaves the file's
        // own texture in place.
        bw::SpriteFrame* frame =
            bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(textureFrame);
        // A rotated frame lies turned in its sheet, so its rectangle alone would not give the
        // picture upright; such a frame goes through the texture lookup below instead.
        if (frame && frame->getTexture() && !frame->isRotated()) {
            particles->setTextureWithRect(frame->getTexture(), frame->getRect());
        } else if (bw::Texture2D* texture = Common::getTexture2DFromSpriteFrame(textureFrame)) {
            particles->setTexture(texture);
        }
    }
    parent->addChild(particles, kEffectZOrder);
    particles->setPosition(position);
    // Applied after the file has been read, so the caller's duration is the one that counts.
    particles->setDuration(duration);
    particles->setAutoRemoveOnFinish(removeOnFinish);
    return particles;
}

bw::ParticleSystem* CommonEffect::playParticleEffect(bw::Node* parent, bw::Vec2 position,
                                                     const char* plistFile, float duration,
                                                     bool removeOnFinish) {
    return playParticleEffect(parent, position, plistFile, "", duration, removeOnFinish);
}

// The flashes lie above the bolt through their higher z-order, not through the order of these
// calls. Each starts at scale 0.5 and pulses between 0.25 and 0.5.
void CommonEffect::lightningEffect(bw::Node* parent, bw::Vec2 start, bw::Vec2 end, float duration,
                                   int type) {
    if (!parent) return;
    FXLightning::create(parent, start, end, kBoltWidth, duration, type);
    flashEffect(parent, start, 0.5f, 0.25f, 0.5f, duration);
    flashEffect(parent, end, 0.5f, 0.25f, 0.5f, duration);
    if (Common::isPlayingScene()) CommonSound::sharedSound()->addToSoundPool(kFlashSound);
}

// The start flash is shared by all bolts and the sound is queued once, however many ends there
// are. An empty list still shows the start flash and queues the sound.
void CommonEffect::lightningEffect(bw::Node* parent, bw::Vec2 start,
                                   const std::vector<bw::Vec2>& ends, float duration, int type) {
    if (!parent) return;
    flashEffect(parent, start, 1.0f, 0.8f, 1.2f, duration);
    for (const bw::Vec2& end : ends) {
        FXLightning::create(parent, start, end, kBoltWidth, duration, type);
        flashEffect(parent, end, 1.0f, 0.8f, 1.2f, duration);
    }
    if (Common::isPlayingScene()) CommonSound::sharedSound()->addToSoundPool(kFlashSound);
}

void CommonEffect::chainLightningEffect(bw::Node* parent, const std::vector<bw::Vec2>& points,
                                        float duration, float delayStep, int type) {
    if (!parent) return;
    // Starting at 1 and comparing with size() covers empty and single-point lists without an
    // unsigned size() - 1 wrapping round.
    for (std::size_t i = 1; i < points.size(); ++i) {
        // Copied by value into the callback, since a delayed link can run after the caller's
        // vector is gone. Capturing this relies on the singleton never being released.
        const bw::Vec2 from = points[i - 1];
        const bw::Vec2 to = points[i];
        // The callback's node is the parent itself: the action runs on it and stops with it.
        auto link = [this, from, to, duration, type](bw::Node* node) {
            _cbChainLightningEffect(node, node, from, to, duration, type);
        };
        // Four points with a delayStep of 0.1 give three links, at 0, 0.1 and 0.2 s.
        parent->runAction(
            bw::Sequence::create({bw::DelayTime::create(delayStep * static_cast<float>(i - 1)),
                                  bw::CallFuncN::create(link)}));
    }
}

void CommonEffect::_cbChainLightningEffect(bw::Node* node, bw::Node* parent, bw::Vec2 start,
                                           bw::Vec2 end, float duration, int type) {
    (void)node;
    if (!parent) return;
    flashEffect(parent, start, 0.5f, 0.25f, 0.5f, duration);
    flashEffect(parent, end, 0.5f, 0.25f, 0.5f, duration);
    FXLightning::create(parent, start, end, kBoltWidth, duration, type);
    // Queued whichever scene is current, unlike in lightningEffect. Links that fall within one
    // pool tick share a single sound.
    CommonSound::sharedSound()->addToSoundPool(kFlashSound);
}

void CommonEffect::preloadAllEffect(bw::Node* node) {
    (void)node;
}

// --- CommonEffectShake -----------------------------------------------------------------------

CommonEffectShake* CommonEffectShake::create(float duration, float strengthX, float strengthY) {
    auto* shake = new CommonEffectShake();
    if (!shake->initWithDuration(duration, strengthX, strengthY)) {
        delete shake;
        return nullptr;
    }
    shake->autorelease();
    return shake;
}

CommonEffectShake* CommonEffectShake::create(float duration, float strength) {
    return create(duration, strength, strength);
}

bool CommonEffectShake::initWithDuration(float duration, float strengthX, float strengthY) {
    // A negative duration becomes zero.
    duration_ = duration < 0 ? 0 : duration;
    m_strength_x = strengthX;
    m_strength_y = strengthY;
    return true;
}

// The recorded position is not copied; the clone takes its own when it starts.
CommonEffectShake* CommonEffectShake::clone() const {
    return create(duration_, m_strength_x, m_strength_y);
}

// The position held at this moment is the centre of the whole shake, so start it on a node at
// rest: a start during another shake would take the displaced position as the one to return to.
void CommonEffectShake::startWithTarget(bw::Node* target) {
    bw::ActionInterval::startWithTarget(target);
    if (!target) return;
    m_initialX = target->getPositionX();
    m_initialY = target->getPositionY();
}

// Offsets are added to the recorded start, not to the current position, so the target cannot
// drift: at x = 100 with strength 4 it stays between 96 and 104. Moves made by other code during
// the shake are overwritten.
void CommonEffectShake::update(float t) {
    (void)t;  // every frame shakes alike, whatever the progress
    if (!target_) return;
    const float dx = Common::getRandomNumberF(-m_strength_x, m_strength_x);
    const float dy = Common::getRandomNumberF(-m_strength_y, m_strength_y);
    // Drawn all the same with reduced motion, so the game's random sequence does not change.
    if (Common::isReduceMotion())
        target_->setPosition(m_initialX, m_initialY);
    else
        target_->setPosition(m_initialX + dx, m_initialY + dy);
}

// The position is restored before the base class stops, because target_ may be cleared there.
void CommonEffectShake::stop() {
    if (target_) target_->setPosition(m_initialX, m_initialY);
    bw::ActionInterval::stop();
}
