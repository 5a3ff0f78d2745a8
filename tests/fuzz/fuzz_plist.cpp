// Property lists, read as the sprite-frame packs and the particle files are: the XML reader and
// the plist values, then what the frame cache and the particle system take from them. A text is
// either refused with a message or read into values every accessor can walk; a pack's frames lie
// inside its texture; a particle system never holds more than its maximum. Nothing outlives an
// input.
#include <cmath>
#include <cstdint>
#include <string>

#include "EngineFuzz.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/PropertyList.h"
#include "engine/Random.h"
#include "engine/Ref.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "engine/backends/null/NullRenderer.h"

namespace {

constexpr int kTextureSide = 2048;

// Every accessor on every value, and the brace forms on every string.
void walk(const bw::PlistValue& v, int depth) {
    BW_FUZZ_CHECK(depth <= 64, "values nest deeper than the reader allows");
    (void)v.asNumber();
    (void)v.asBool();
    if (auto s = v.asString()) {
        (void)bw::parsePlistPoint(*s);
        (void)bw::parsePlistSize(*s);
        (void)bw::parsePlistRect(*s);
    }
    if (v.isDict()) {
        BW_FUZZ_CHECK(v.keys().size() == v.entries().size(), "dict keys and entries disagree");
        for (const std::string& key : v.keys()) {
            const bw::PlistValue* child = v.find(key);
            BW_FUZZ_CHECK(child != nullptr, "a listed key is not found");
            walk(*child, depth + 1);
        }
    }
    for (const bw::PlistValue& item : v.items()) walk(item, depth + 1);
}

bool finite(float v) {
    return std::isfinite(v);
}

void framesOf(const bw::PlistValue& root, const std::string& text, bw::Texture2D* texture) {
    bw::SpriteFrameCache* cache = bw::SpriteFrameCache::getInstance();
    cache->removeSpriteFrames();
    std::string error;
    if (!cache->addSpriteFramesWithText(text, texture, "fuzz.plist", &error)) {
        BW_FUZZ_CHECK(!error.empty(), "a refused pack gives no reason");
        BW_FUZZ_CHECK(cache->getSpriteFrameCount() == 0, "a refused pack added frames");
        return;
    }
    const float side = static_cast<float>(kTextureSide);
    const bw::PlistValue* frames = root.find("frames");
    BW_FUZZ_CHECK(frames != nullptr, "a pack read without its frames");
    BW_FUZZ_CHECK(cache->getSpriteFrameCount() == frames->keys().size(), "frames lost or made up");
    for (const std::string& name : frames->keys()) {
        const bw::SpriteFrame* frame = cache->getSpriteFrameByName(name);
        BW_FUZZ_CHECK(frame != nullptr, "a frame of the pack is missing");
        const bw::Rect& r = frame->getRect();
        const float w = frame->isRotated() ? r.size.height : r.size.width;
        const float h = frame->isRotated() ? r.size.width : r.size.height;
        BW_FUZZ_CHECK(finite(r.origin.x) && finite(r.origin.y) && finite(w) && finite(h),
                      "a frame rectangle that is not finite");
        BW_FUZZ_CHECK(r.origin.x >= 0 && r.origin.y >= 0 && w > 0 && h > 0 &&
                          r.origin.x + w <= side && r.origin.y + h <= side,
                      "a frame outside its texture");
        const bw::Size& original = frame->getOriginalSize();
        BW_FUZZ_CHECK(finite(original.width) && finite(original.height) &&
                          finite(frame->getOffset().x) && finite(frame->getOffset().y),
                      "a frame with a size or offset that is not finite");
    }
    cache->removeSpriteFrames();
}

void particlesOf(const bw::PlistValue& root, bw::Texture2D* texture) {
    bw::ParticleDesc desc;
    std::string error;
    if (!bw::ParticleDesc::fromPlist(root, "fuzz.plist", &desc, &error)) {
        BW_FUZZ_CHECK(!error.empty(), "a refused particle file gives no reason");
        return;
    }
    bw::seedRandom(1);
    bw::ParticleSystem* system = bw::ParticleSystem::createWithDesc(desc, texture);
    if (!system) return;
    bw::NullRenderer renderer;
    for (int frame = 0; frame < 20; ++frame) {
        system->update(1.0f / 60.0f);
        BW_FUZZ_CHECK(system->getParticleCount() <= desc.maxParticles,
                      "more live particles than the file allows");
    }
    renderer.beginFrame(bw::Size(768, 1024));
    system->draw(renderer, bw::AffineTransform::identity(), 0);
    renderer.endFrame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bwfuzz::silenceEngineLog();
    const bwfuzz::NothingOutlives nothingOutlives;
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::string error;
        const auto root = bw::parsePropertyList(text, "fuzz.plist", &error);
        if (!root) {
            BW_FUZZ_CHECK(!error.empty(), "a refused text gives no reason");
        } else {
            walk(*root, 0);
            // The size of the game's packs; a render target has no pixels to fill.
            bw::RefPtr<bw::Texture2D> texture(
                bw::Texture2D::createRenderTarget(kTextureSide, kTextureSide));
            framesOf(*root, text, texture.get());
            particlesOf(*root, texture.get());
        }
    }
    return 0;
}
