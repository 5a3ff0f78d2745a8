// The quad particle system (gravity emitter) loaded from a particle .plist.
// Owns: the emitter settings, up to its maximum of live particles, its texture (retained) and
// its own per-frame update on the scheduler (key "update", so it pauses with the node).
//
// Emission: `emissionRate` particles a second (maxParticles / particleLifespan unless set)
// while the emitter is active; it stops after `duration` seconds (−1: never). Particles live in
// the node's space (they move with the node), accelerate by gravity plus radial and tangential
// acceleration about the emitter, and blend from their start to their end size, colour and
// spin. With auto-removal on, the node removes itself (with cleanup) once it has stopped and
// its last particle has died.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"

namespace bw {

class PlistValue;

// The settings of a .plist, with the meaning of its keys (straight-alpha colours in [0, 1],
// angles in degrees with 0 = right and 90 = up, sizes in points, times in seconds).
struct ParticleDesc {
    int maxParticles = 0;
    float duration = -1;
    float life = 1, lifeVar = 0;
    float angle = 90, angleVar = 0;
    float speed = 0, speedVar = 0;
    Vec2 gravity;
    float radialAccel = 0, radialAccelVar = 0;
    float tangentialAccel = 0, tangentialAccelVar = 0;
    float startSize = 0, startSizeVar = 0, endSize = 0, endSizeVar = 0;
    float startSpin = 0, startSpinVar = 0, endSpin = 0, endSpinVar = 0;
    Color4F startColor, startColorVar{0, 0, 0, 0}, endColor, endColorVar{0, 0, 0, 0};
    Vec2 sourcePosition, posVar;
    BlendFunc blend = BlendFunc::kStraightAlpha;  // as written, for straight-alpha colours
    std::string textureFileName;

    // Reads the keys of a particle dict; false with *error naming `sourceName` and the key when
    // a key has the wrong kind of value or a number out of range.
    static bool fromPlist(const PlistValue& dict, const std::string& sourceName, ParticleDesc* out,
                          std::string* error);
};

class ParticleSystem : public Node {
  public:
    // Loads the .plist (search paths) and the texture it names (beside the .plist first).
    // Null, logged, when the file is missing or broken; a missing texture only leaves the
    // particles untextured until one is set.
    static ParticleSystem* create(const std::string& plistFile);
    // Reads and parses a particle file and loads its texture now (a loading screen's work), so
    // that the first system started from it costs no more than the next. False when the file
    // cannot be used (logged).
    static bool preload(const std::string& plistFile);
    static ParticleSystem* createWithDesc(const ParticleDesc& desc, Texture2D* texture = nullptr);

    // --- settings ---
    void setDuration(float seconds) { duration_ = seconds; }
    float getDuration() const { return duration_; }
    void setEmissionRate(float perSecond) { emissionRate_ = perSecond < 0 ? 0 : perSecond; }
    float getEmissionRate() const { return emissionRate_; }
    void setStartColor(const Color4F& c) { desc_.startColor = c; }
    const Color4F& getStartColor() const { return desc_.startColor; }
    void setEndColor(const Color4F& c) { desc_.endColor = c; }
    const Color4F& getEndColor() const { return desc_.endColor; }
    void setEndColorVar(const Color4F& c) { desc_.endColorVar = c; }
    void setGravity(Vec2 g) { desc_.gravity = g; }
    void setPosVar(Vec2 v) { desc_.posVar = v; }
    // Retained; null draws untextured squares. Each particle shows the whole texture.
    void setTexture(Texture2D* texture);
    // Each particle shows `texelRect` of the texture (image space, y down): a frame of a
    // sprite sheet, so particles batch with the sprites of the same sheet.
    void setTextureWithRect(Texture2D* texture, const Rect& texelRect);
    Texture2D* getTexture() const { return texture_.get(); }
    // As the file writes it (for straight-alpha colours); drawing adapts it to the
    // premultiplied texture.
    void setBlendFunc(BlendFunc blend) { desc_.blend = blend; }
    BlendFunc getBlendFunc() const { return desc_.blend; }
    // What the renderer is given: the file's blend adapted to premultiplied texels.
    BlendFunc getDrawBlendFunc() const;
    void setAutoRemoveOnFinish(bool remove) { autoRemove_ = remove; }
    bool isAutoRemoveOnFinish() const { return autoRemove_; }
    const ParticleDesc& getDesc() const { return desc_; }

    // --- state ---
    int getTotalParticles() const { return desc_.maxParticles; }
    int getParticleCount() const { return static_cast<int>(particles_.size()); }
    bool isActive() const { return active_; }
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    // Starts over: no particles, emitting again from time 0.
    void resetSystem();

    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override;

  private:
    ParticleSystem() = default;
    void initWithDesc(const ParticleDesc& desc, Texture2D* texture);
    void emit();
    // Whether a particle may turn: with no spin at its start or end, every rotation stays 0.
    bool spins() const {
        return desc_.startSpin != 0 || desc_.startSpinVar != 0 || desc_.endSpin != 0 ||
               desc_.endSpinVar != 0;
    }

    // What every particle has, in two parts, particles_[i] with motions_[i]: the update walks
    // both each frame, the draw only the first, 32 bytes a particle (two to a cache line)
    // instead of all 60. The draw reads thousands of them after an idle spell, when none are
    // in the cache.
    struct Particle {
        Vec2 position;
        Color4F color;
        float size = 0;
        float timeToLive = 0;
    };
    struct Motion {
        Vec2 direction;
        Color4F deltaColor;
        float deltaSize = 0;
    };
    // What only the particles of a system that spins or accelerates about its emitter have:
    // particles_[i]'s in turns_[i]. Without them every one of these stays 0.
    struct Turn {
        float rotation = 0, deltaRotation = 0;
        float radialAccel = 0, tangentialAccel = 0;
    };
    // Whether the settings give particles a Turn that is not all zero.
    bool turns() const {
        return spins() || desc_.radialAccel != 0 || desc_.radialAccelVar != 0 ||
               desc_.tangentialAccel != 0 || desc_.tangentialAccelVar != 0;
    }

    ParticleDesc desc_;
    RefPtr<Texture2D> texture_;
    Vec2 uv0_{0, 0}, uv1_{1, 1};  // texture coordinates of a particle's top-left and bottom-right
    std::vector<Particle> particles_;
    std::vector<Motion> motions_;
    std::vector<Turn> turns_;  // empty unless turns()
    float duration_ = -1;
    float emissionRate_ = 0;
    float emitCounter_ = 0;
    float elapsed_ = 0;
    bool active_ = true;
    bool autoRemove_ = false;
};

}  // namespace bw
