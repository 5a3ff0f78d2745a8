#include "engine/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <unordered_map>

#include <sys/stat.h>

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/PropertyList.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/TextureCache.h"

namespace bw {
namespace {
constexpr float kDegrees = 3.14159265358979f / 180.0f;
// More than a screen of particles is a broken file, not an effect.
constexpr int kMaxParticlesLimit = 10000;

// Uniform in [-1, 1) from the engine's generator: what std::uniform_real_distribution<float>
// (-1, 1) draws from it, by the same arithmetic on one engine call, without making the
// distribution for every number.
float spread(std::mt19937& engine) {
    float u = static_cast<float>(engine() - std::mt19937::min()) / 4294967296.0f;
    if (u >= 1.0f) u = std::nextafter(1.0f, 0.0f);
    return u * 2.0f + -1.0f;
}

// std::clamp(v, 0, 1), NaN and -0 included, in the form that compiles to two min/max
// instructions.
float clamp01(float v) {
    return std::min(std::max(v, 0.0f), 1.0f);
}

Color4F varied(const Color4F& base, const Color4F& var, std::mt19937& rng) {
    return Color4F(clamp01(base.r + var.r * spread(rng)), clamp01(base.g + var.g * spread(rng)),
                   clamp01(base.b + var.b * spread(rng)), clamp01(base.a + var.a * spread(rng)));
}

class DescReader {
  public:
    DescReader(const PlistValue& dict, const std::string& source) : dict_(dict), source_(source) {}

    // Absent keys keep the default; a key of the wrong kind is a fault.
    void number(const char* key, float* out) {
        const PlistValue* v = dict_.find(key);
        if (!v) return;
        auto n = v->asNumber();
        if (!n || !std::isfinite(*n) || std::fabs(*n) > 1e9) {
            fault(std::string("key \"") + key + "\" is not a usable number");
            return;
        }
        *out = static_cast<float>(*n);
    }
    void color(const char* prefix, Color4F* out) {
        const std::string p = prefix;
        number((p + "Red").c_str(), &out->r);
        number((p + "Green").c_str(), &out->g);
        number((p + "Blue").c_str(), &out->b);
        number((p + "Alpha").c_str(), &out->a);
    }
    void blendFactor(const char* key, BlendFactor* out) {
        float value = -1;
        if (!dict_.find(key)) return;
        number(key, &value);
        if (!blendFactorFromGL(static_cast<int>(value), out))
            fault(std::string("key \"") + key + "\" names no blend factor");
    }
    void fault(const std::string& what) {
        if (error_.empty()) error_ = source_ + ": " + what;
    }
    const std::string& error() const { return error_; }

  private:
    const PlistValue& dict_;
    const std::string& source_;
    std::string error_;
};
}  // namespace

bool ParticleDesc::fromPlist(const PlistValue& dict, const std::string& sourceName,
                             ParticleDesc* out, std::string* error) {
    if (!dict.isDict()) {
        if (error) *error = sourceName + ": the particle file holds no dict";
        return false;
    }
    ParticleDesc d;
    DescReader r(dict, sourceName);
    float maxParticles = -1;
    r.number("maxParticles", &maxParticles);
    if (!dict.find("maxParticles")) r.fault("no \"maxParticles\"");
    if (maxParticles < 1 || maxParticles > kMaxParticlesLimit)
        r.fault("\"maxParticles\" must be 1 to " + std::to_string(kMaxParticlesLimit));
    d.maxParticles = static_cast<int>(maxParticles);
    r.number("duration", &d.duration);
    r.number("particleLifespan", &d.life);
    r.number("particleLifespanVariance", &d.lifeVar);
    r.number("angle", &d.angle);
    r.number("angleVariance", &d.angleVar);
    r.number("speed", &d.speed);
    r.number("speedVariance", &d.speedVar);
    r.number("gravityx", &d.gravity.x);
    r.number("gravityy", &d.gravity.y);
    r.number("radialAcceleration", &d.radialAccel);
    r.number("radialAccelVariance", &d.radialAccelVar);
    r.number("tangentialAcceleration", &d.tangentialAccel);
    r.number("tangentialAccelVariance", &d.tangentialAccelVar);
    r.number("startParticleSize", &d.startSize);
    r.number("startParticleSizeVariance", &d.startSizeVar);
    r.number("finishParticleSize", &d.endSize);
    r.number("finishParticleSizeVariance", &d.endSizeVar);
    r.number("rotationStart", &d.startSpin);
    r.number("rotationStartVariance", &d.startSpinVar);
    r.number("rotationEnd", &d.endSpin);
    r.number("rotationEndVariance", &d.endSpinVar);
    r.color("startColor", &d.startColor);
    r.color("startColorVariance", &d.startColorVar);
    r.color("finishColor", &d.endColor);
    r.color("finishColorVariance", &d.endColorVar);
    r.number("sourcePositionx", &d.sourcePosition.x);
    r.number("sourcePositiony", &d.sourcePosition.y);
    r.number("sourcePositionVariancex", &d.posVar.x);
    r.number("sourcePositionVariancey", &d.posVar.y);
    r.blendFactor("blendFuncSource", &d.blend.src);
    r.blendFactor("blendFuncDestination", &d.blend.dst);
    if (d.life < 0) r.fault("\"particleLifespan\" is negative");
    float emitterType = 0;
    r.number("emitterType", &emitterType);
    if (emitterType != 0) r.fault("only the gravity emitter (emitterType 0) is supported");
    d.textureFileName = dict.stringOr("textureFileName", "");
    if (!r.error().empty()) {
        if (error) *error = r.error();
        return false;
    }
    *out = d;
    return true;
}

namespace {
// A particle file as last read: effects start many systems from one file, often several in a
// frame, so the file is parsed again only when its size or modification time has changed.
struct ParsedFile {
    long long size = -1, modifiedNs = -1;
    ParticleDesc desc;
    std::string texturePath;
};

std::unordered_map<std::string, ParsedFile>& parsedFiles() {
    static std::unordered_map<std::string, ParsedFile> files;
    return files;
}

bool fileStamp(const std::string& path, long long* size, long long* modifiedNs) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    *size = static_cast<long long>(st.st_size);
    *modifiedNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    return true;
}
}  // namespace

namespace {
// The file's description and texture path, kept from the last read while its stamp holds, else
// parsed now (into `scratch` when the file has no stamp to keep it by); null when unusable.
const ParsedFile* parsedFile(const std::string& path, ParsedFile& scratch) {
#ifdef __EMSCRIPTEN__
    // The browser's files are the package loaded with the page, which nothing rewrites: a file
    // read once is kept without asking the file system again (a stat there goes through
    // JavaScript, at every effect).
    if (auto known = parsedFiles().find(path); known != parsedFiles().end()) return &known->second;
#endif
    long long size = -1, modifiedNs = -1;
    const bool stamped = fileStamp(path, &size, &modifiedNs);
    if (stamped) {
        auto known = parsedFiles().find(path);
        if (known != parsedFiles().end() && known->second.size == size &&
            known->second.modifiedNs == modifiedNs)
            return &known->second;
    }
    auto text = FileUtils::readFileAtPath(path);
    if (!text) {
        logMessage(">>> particles: cannot read %s", path.c_str());
        return nullptr;
    }
    std::string error;
    auto root = parsePropertyList(*text, path, &error);
    ParticleDesc desc;
    if (!root || !ParticleDesc::fromPlist(*root, path, &desc, &error)) {
        logMessage(">>> particles: %s", error.c_str());
        return nullptr;
    }
    std::string texturePath;
    if (!desc.textureFileName.empty()) {
        texturePath = FileUtils::getInstance()->fullPathFromRelativeFile(desc.textureFileName, path);
        if (texturePath.empty()) texturePath = desc.textureFileName;
    }
    ParsedFile parsed{size, modifiedNs, std::move(desc), std::move(texturePath)};
    if (!stamped) {
        scratch = std::move(parsed);
        return &scratch;
    }
    return &(parsedFiles()[path] = std::move(parsed));
}

Texture2D* textureOf(const ParsedFile& parsed) {
    return parsed.texturePath.empty() ? nullptr
                                      : TextureCache::getInstance()->addImage(parsed.texturePath);
}
}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (path.empty()) return nullptr;  // reported by FileUtils
    ParsedFile scratch;
    const ParsedFile* parsed = parsedFile(path, scratch);
    if (!parsed) return nullptr;
    return createWithDesc(parsed->desc, textureOf(*parsed));
}

bool ParticleSystem::preload(const std::string& plistFile) {
    const std::string path = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (path.empty()) return false;
    ParsedFile scratch;
    const ParsedFile* parsed = parsedFile(path, scratch);
    if (!parsed) return false;
    textureOf(*parsed);
    return true;
}

ParticleSystem* ParticleSystem::createWithDesc(const ParticleDesc& desc, Texture2D* texture) {
    if (desc.maxParticles < 1 || desc.maxParticles > kMaxParticlesLimit) return nullptr;
    auto* system = new ParticleSystem();
    system->initWithDesc(desc, texture);
    system->autorelease();
    return system;
}

void ParticleSystem::initWithDesc(const ParticleDesc& desc, Texture2D* texture) {
    desc_ = desc;
    texture_ = texture;
    anchorPoint_ = Vec2(0.5f, 0.5f);
    duration_ = desc.duration;
    emissionRate_ = desc.life > 0 ? static_cast<float>(desc.maxParticles) / desc.life
                                  : static_cast<float>(desc.maxParticles);
    particles_.reserve(static_cast<std::size_t>(desc.maxParticles));
    motions_.reserve(static_cast<std::size_t>(desc.maxParticles));
    if (turns()) turns_.reserve(static_cast<std::size_t>(desc.maxParticles));
    // Runs from the first frame on stage; off stage the scheduler holds it.
    scheduleUpdate();
}

void ParticleSystem::setTexture(Texture2D* texture) {
    texture_ = texture;
    uv0_ = Vec2(0, 0);
    uv1_ = Vec2(1, 1);
}

void ParticleSystem::setTextureWithRect(Texture2D* texture, const Rect& texelRect) {
    setTexture(texture);
    if (!texture || texture->getPixelsWide() <= 0 || texture->getPixelsHigh() <= 0) return;
    const float w = static_cast<float>(texture->getPixelsWide());
    const float h = static_cast<float>(texture->getPixelsHigh());
    uv0_ = Vec2(texelRect.getMinX() / w, texelRect.getMinY() / h);
    uv1_ = Vec2(texelRect.getMaxX() / w, texelRect.getMaxY() / h);
}

BlendFunc ParticleSystem::getDrawBlendFunc() const {
    BlendFunc b = desc_.blend;
    // Texels are premultiplied: a source factor of alpha becomes one, and the vertex colours
    // are premultiplied instead.
    if (b.src == BlendFactor::SrcAlpha) b.src = BlendFactor::One;
    return b;
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
    motions_.clear();
    turns_.clear();
}

void ParticleSystem::emit() {
    std::mt19937& rng = randomEngine();
    Particle p;
    Motion m;
    const float life = std::max(0.0f, desc_.life + desc_.lifeVar * spread(rng));
    p.timeToLive = life;
    p.position =
        desc_.sourcePosition + Vec2(desc_.posVar.x * spread(rng), desc_.posVar.y * spread(rng));
    const Color4F start = varied(desc_.startColor, desc_.startColorVar, rng);
    const Color4F end = varied(desc_.endColor, desc_.endColorVar, rng);
    p.color = start;
    const float inv = life > 0 ? 1.0f / life : 0.0f;
    m.deltaColor = Color4F((end.r - start.r) * inv, (end.g - start.g) * inv,
                           (end.b - start.b) * inv, (end.a - start.a) * inv);
    const float startSize = std::max(0.0f, desc_.startSize + desc_.startSizeVar * spread(rng));
    // −1 for the end size means "stay at the start size".
    const float endSize = desc_.endSize == -1
                              ? startSize
                              : std::max(0.0f, desc_.endSize + desc_.endSizeVar * spread(rng));
    p.size = startSize;
    m.deltaSize = (endSize - startSize) * inv;
    // Every draw is taken whether or not the particle keeps it, so that a system's numbers
    // follow from the generator alike whatever its settings.
    Turn t;
    const float startSpin = desc_.startSpin + desc_.startSpinVar * spread(rng);
    const float endSpin = desc_.endSpin + desc_.endSpinVar * spread(rng);
    t.rotation = startSpin;
    t.deltaRotation = (endSpin - startSpin) * inv;
    const float angle = (desc_.angle + desc_.angleVar * spread(rng)) * kDegrees;
    const float speed = desc_.speed + desc_.speedVar * spread(rng);
    m.direction = Vec2(std::cos(angle), std::sin(angle)) * speed;
    t.radialAccel = desc_.radialAccel + desc_.radialAccelVar * spread(rng);
    t.tangentialAccel = desc_.tangentialAccel + desc_.tangentialAccelVar * spread(rng);
    particles_.push_back(p);
    motions_.push_back(m);
    if (turns()) turns_.push_back(t);
}

void ParticleSystem::update(float dt) {
    if (dt < 0) dt = 0;
    const std::size_t max = static_cast<std::size_t>(desc_.maxParticles);
    if (active_ && emissionRate_ > 0) {
        const float interval = 1.0f / emissionRate_;
        if (particles_.size() < max) emitCounter_ += dt;
        while (particles_.size() < max && emitCounter_ > interval) {
            emit();
            emitCounter_ -= interval;
        }
        // A full system does not save up particles for later.
        if (particles_.size() >= max) emitCounter_ = std::min(emitCounter_, interval);
    }
    if (active_) {
        elapsed_ += dt;
        if (duration_ >= 0 && elapsed_ > duration_) stopSystem();
    }

    const bool turning = !turns_.empty();
    for (std::size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            p = particles_.back();
            particles_.pop_back();
            motions_[i] = motions_.back();
            motions_.pop_back();
            if (turning) {
                turns_[i] = turns_.back();
                turns_.pop_back();
            }
            continue;
        }
        Motion& m = motions_[i];
        Vec2 accel = desc_.gravity;
        if (turning) {
            Turn& t = turns_[i];
            if (t.radialAccel != 0 || t.tangentialAccel != 0) {
                // Particles live in the emitter's space: the radial direction is from its
                // origin. (Not hypot: a particle's path needs no care for overflow, and this
                // is per frame.)
                const Vec2 offset = p.position;
                const float len = std::sqrt(offset.x * offset.x + offset.y * offset.y);
                const Vec2 radial = len > 1e-6f ? offset / len : Vec2();
                const Vec2 tangential = Vec2(-radial.y, radial.x) * t.tangentialAccel;
                accel = radial * t.radialAccel + tangential + desc_.gravity;
            }
            t.rotation += t.deltaRotation * dt;
        }
        m.direction += accel * dt;
        p.position += m.direction * dt;
        p.color = Color4F(p.color.r + m.deltaColor.r * dt, p.color.g + m.deltaColor.g * dt,
                          p.color.b + m.deltaColor.b * dt, p.color.a + m.deltaColor.a * dt);
        p.size = std::max(0.0f, p.size + m.deltaSize * dt);
        ++i;
    }

    if (!active_ && particles_.empty() && autoRemove_ && parent_) {
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& transform, float globalZ) {
    if (particles_.empty()) return;
    const BlendFunc blend = getDrawBlendFunc();
    const bool premultiply = desc_.blend.src == BlendFactor::SrcAlpha;
    const float nodeOpacity = displayedOpacity_ / 255.0f;
    const TexCoord tl = uv0_, bl = Vec2(uv0_.x, uv1_.y), tr = Vec2(uv1_.x, uv0_.y), br = uv1_;
    // Rounded to the nearest byte, halves up (the value is never negative).
    auto byte = [](float v) { return static_cast<std::uint8_t>(clamp01(v) * 255 + 0.5f); };
    auto colorOf = [&](const Particle& p) {
        const float alpha = clamp01(p.color.a) * nodeOpacity;
        const float k = premultiply ? alpha : 1.0f;
        return Color4B(byte(p.color.r * k), byte(p.color.g * k), byte(p.color.b * k),
                       byte(alpha));
    };
    if (!spins() && transform.b == 0 && transform.c == 0) {
        // Unturned squares under a transform that turns nothing: upright quads, written as
        // records of half the bytes of their vertices. The corners are the sums below with
        // the zero terms left out.
        for (const Particle& p : particles_) {
            if (p.size <= 0) continue;
            const float half = p.size * 0.5f;
            const Vec2 centre = transform.apply(p.position);
            const float acrossX = transform.a * half, upY = transform.d * half;
            RectQuad* out = renderer.addRectQuad(texture_.get(), blend, globalZ);
            if (!out) return;
            out->x0 = centre.x - acrossX;
            out->y0 = centre.y - upY;
            out->x1 = centre.x + acrossX;
            out->y1 = centre.y + upY;
            out->color = colorOf(p);
            out->tl = tl;
            out->bl = bl;
            out->tr = tr;
        }
        return;
    }
    Vertex* out = renderer.beginQuads(texture_.get(), blend, particles_.size(), globalZ);
    if (!out) return;
    std::size_t written = 0;
    for (std::size_t i = 0; i < particles_.size(); ++i) {
        const Particle& p = particles_[i];
        if (p.size <= 0) continue;
        const float half = p.size * 0.5f;
        float c = 1, s = 0;
        const float rotation = turns_.empty() ? 0.0f : turns_[i].rotation;
        if (rotation != 0) {
            const float a = -rotation * kDegrees;  // clockwise
            c = std::cos(a);
            s = std::sin(a);
        }
        // The corners are the centre's world point plus or minus the two half-diagonals'
        // world directions: (±half, ±half) turned by the rotation, through the transform.
        const Vec2 centre = transform.apply(p.position);
        auto linear = [&transform](Vec2 v) {
            return Vec2(transform.a * v.x + transform.c * v.y,
                        transform.b * v.x + transform.d * v.y);
        };
        const Vec2 across = linear(Vec2(half * c, half * s));
        const Vec2 up = linear(Vec2(-half * s, half * c));
        const Color4B color = colorOf(p);
        // Quad corner order: top-left, bottom-left, top-right, bottom-right.
        out[0] = {centre - across + up, color, tl};
        out[1] = {centre - across - up, color, bl};
        out[2] = {centre + across + up, color, tr};
        out[3] = {centre + across - up, color, br};
        out += 4;
        ++written;
    }
    renderer.endQuads(written);
}

}  // namespace bw
