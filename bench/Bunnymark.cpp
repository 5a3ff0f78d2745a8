/*
 * Builds the bunny scene and boils its frame times down to one printed result. BunnyApp launches a
 * scene holding a BunnyField, which gives every bunny a sprite and a motion; each update steps the
 * motions and copies them to the sprites. Throws and bounces draw from one seeded generator, so a
 * run repeats exactly while the number and order of draws stay the same. BunnyTimes stands apart
 * from the scene: the caller adds measured frames, and its summary goes to bunnyLine or bunnyJson.
 */
#include "bench/Bunnymark.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"
#include "engine/View.h"

namespace bwbench {

namespace {

constexpr float kGravity = 0.5f;

bool inEllipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

// The bunnies, each a Sprite child, moved every frame.
class BunnyField : public bw::Node {
  public:
    static BunnyField* create(int count) {
        auto* field = new BunnyField(count);
        field->init();
        field->autorelease();
        return field;
    }

    bool init() override {
        const std::vector<std::uint8_t> pixels = bunnyPixels();
        bw::Texture2D* texture =
            bw::Texture2D::createWithPixels(kBunnySize, kBunnySize, pixels.data());
        if (!texture) return false;
        bunnies_.reserve(static_cast<std::size_t>(count_));
        for (int i = 0; i < count_; ++i) {
            bw::Sprite* sprite = bw::Sprite::createWithTexture(texture);
            // Two draws a bunny, taken in index order before any step, so bunny i gets the same
            // throw whatever the count.
            Bunny b{sprite, BunnyMotion::thrown(random_)};
            place(b);
            addChild(sprite);
            bunnies_.push_back(b);
        }
        scheduleUpdate();
        return true;
    }

    // The elapsed time is ignored: speeds are in field units a frame, so a slow frame changes
    // nothing in the motion.
    void update(float) override {
        for (Bunny& b : bunnies_) {
            b.motion.step(random_);
            place(b);
        }
    }

  private:
    struct Bunny {
        bw::Sprite* sprite;  // a child: the field keeps it
        BunnyMotion motion;
    };

    explicit BunnyField(int count) : count_(count) {}

    // Motion has y down and sprites have y up: 0 becomes 1024, the top, and 1024 becomes 0.
    static void place(const Bunny& b) {
        b.sprite->setPosition(b.motion.x, kBunnyFieldHeight - b.motion.y);
    }

    int count_;
    BunnyRandom random_{kBunnySeed};
    std::vector<Bunny> bunnies_;
};

}  // namespace

std::vector<std::uint8_t> bunnyPixels() {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kBunnySize * kBunnySize) * 4, 0);
    for (int y = 0; y < kBunnySize; ++y) {
        for (int x = 0; x < kBunnySize; ++x) {
            // Texel centres.
            const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
            const bool body = inEllipse(px, py, 16, 21, 10, 10);
            const bool ear = inEllipse(px, py, 11, 8, 3, 7) || inEllipse(px, py, 21, 8, 3, 7);
            const bool eye = inEllipse(px, py, 19.5f, 19, 2, 2);
            // The eye needs no test here, as it lies wholly inside the body. Skipped texels keep
            // the zero fill and stay transparent.
            if (!body && !ear) continue;
            std::uint8_t* t = &rgba[static_cast<std::size_t>(y * kBunnySize + x) * 4];
            if (eye) {
                t[0] = 40, t[1] = 30, t[2] = 40;
            } else if (ear && !body) {
                t[0] = 245, t[1] = 200, t[2] = 215;
            } else {
                t[0] = 250, t[1] = 244, t[2] = 240;
            }
            t[3] = 255;
        }
    }
    return rgba;
}

double BunnyRandom::next() {
    // A 32-bit mix of a Weyl sequence: every step is exact in 32-bit integers.
    state_ += 0x6D2B79F5u;
    std::uint32_t t = state_;
    t = (t ^ (t >> 15)) * (t | 1u);
    t ^= t + (t ^ (t >> 7)) * (t | 61u);
    // At most 4294967295 is divided by 2 to the 32nd, and a double holds that exactly, so the
    // result stays below 1.
    return static_cast<double>(t ^ (t >> 14)) / 4294967296.0;
}

// Sideways speed is 0 to 10, never leftward; vertical speed is -5 to 5, negative being upward.
// Draws of 0.25 and 0.25 give 2.5 and -2.5.
BunnyMotion BunnyMotion::thrown(BunnyRandom& random) {
    BunnyMotion m;
    m.speedX = static_cast<float>(random.next() * 10);
    m.speedY = static_cast<float>(random.next() * 10 - 5);
    return m;
}

void BunnyMotion::step(BunnyRandom& random) {
    x += speedX;
    y += speedY;
    speedY += kGravity;
    if (x > kBunnyFieldWidth) {
        speedX = -speedX;
        x = kBunnyFieldWidth;
    } else if (x < 0) {
        speedX = -speedX;
        x = 0;
    }
    if (y > kBunnyFieldHeight) {
        speedY *= -0.85f;
        // The rebound is weaker than the fall, so without this clamp a bunny could still be below
        // the floor at the next step and be turned downward again.
        y = kBunnyFieldHeight;
        // The second draw happens only when the first passes 0.5, so a floor bounce uses one or
        // two numbers of the shared sequence.
        if (random.next() > 0.5) speedY -= static_cast<float>(random.next() * 6);
    } else if (y < 0) {
        // The top edge stops a bunny rather than bouncing it; gravity then starts it falling from
        // rest.
        speedY = 0;
        y = 0;
    }
}

bool BunnyApp::applicationDidFinishLaunching() {
    bw::Director* d = bw::Director::getInstance();
    d->setAnimationInterval(1.0 / 60);
    if (bw::View* view = d->getView())
        view->setDesignResolutionSize(kBunnyFieldWidth, kBunnyFieldHeight,
                                      bw::ResolutionPolicy::ExactFit);
    bw::Scene* scene = bw::Scene::create();
    BunnyField* field = BunnyField::create(count_);
    if (!field) return false;
    scene->addChild(field);
    d->runWithScene(scene);
    return true;
}

void BunnyTimes::add(double seconds, std::uint64_t drawCalls) {
    ms_.push_back(seconds * 1000);
    drawCalls_ += drawCalls;
}

BunnyTimes::Summary BunnyTimes::summary() const {
    Summary s;
    s.frames = ms_.size();
    if (ms_.empty()) return s;
    std::vector<double> sorted = ms_;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    s.meanMs = std::accumulate(sorted.begin(), sorted.end(), 0.0) / static_cast<double>(n);
    s.medianMs = n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
    // Nearest rank.
    const auto rank = static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(n)));
    // For 50 frames the rank is ceil(49.5) = 50, so this reads sorted[49], the slowest one.
    s.p99Ms = sorted[std::max<std::size_t>(rank, 1) - 1];
    s.maxMs = sorted.back();
    s.drawCalls = static_cast<double>(drawCalls_) / static_cast<double>(n);
    return s;
}

std::string bunnyLine(const char* engine, int count, const BunnyTimes::Summary& s) {
    char line[256];
    std::snprintf(line, sizeof line,
                  "bunnymark: engine=%s n=%d frames=%zu median_ms=%.3f mean_ms=%.3f p99_ms=%.3f "
                  "max_ms=%.3f draw_calls=%.1f",
                  engine, count, s.frames, s.medianMs, s.meanMs, s.p99Ms, s.maxMs, s.drawCalls);
    return line;
}

// Times carry four decimals here against three in bunnyLine; engine goes between the quotes as it
// is.
std::string bunnyJson(const char* engine, int count, const BunnyTimes::Summary& s) {
    char json[256];
    std::snprintf(json, sizeof json,
                  "{\"engine\":\"%s\",\"n\":%d,\"frames\":%zu,\"median_ms\":%.4f,\"mean_ms\":%.4f,"
                  "\"p99_ms\":%.4f,\"max_ms\":%.4f,\"draw_calls\":%.2f}",
                  engine, count, s.frames, s.medianMs, s.meanMs, s.p99Ms, s.maxMs, s.drawCalls);
    return json;
}

}  // namespace bwbench
