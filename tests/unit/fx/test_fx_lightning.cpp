// The lightning bolt over the null renderer: how many vertices a length gets, where they lie
// (a ribbon along the line, jitter within bounds, steady ends), the frame name by type, the
// texture coordinates, one strip per frame and the bolt's own removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "engine/Scene.h"
#include "fx/FXLightning.h"
#include "tests/unit/fx/FxFixture.h"

namespace {

using bw::Vec2;

class LightningTest : public fxtest::FxTest {
  protected:
    void SetUp() override {
        FxTest::SetUp();
        scene = runScene();
        // Off the origin, so the test sees the bolt drawing in its parent's coordinates.
        parent = bw::Node::create();
        parent->setPosition(30, 40);
        scene->addChild(parent);
    }

    // The batches drawn in the last frame: the scene draws nothing but bolts. A bolt is a
    // strip queued as triangles: its vertices in strip order, triangle i being i, i + 1, i + 2.
    std::vector<const bw::NullRenderer::BatchRecord*> strips() const {
        std::vector<const bw::NullRenderer::BatchRecord*> found;
        for (const auto& b : renderer.batches()) {
            EXPECT_EQ(b.primitive, bw::Primitive::Triangles);
            EXPECT_EQ(b.indexCount, (b.vertexCount - 2) * 3) << "one triangle per vertex past two";
            found.push_back(&b);
        }
        return found;
    }

    bw::Scene* scene = nullptr;
    bw::Node* parent = nullptr;
};

// Signed distance of p from the line through a and b.
float sideOf(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    return (d.x * (p.y - a.y) - d.y * (p.x - a.x)) / d.length();
}

// Position of p along a -> b, 0 at a and 1 at b.
float alongOf(Vec2 a, Vec2 b, Vec2 p) {
    const Vec2 d = b - a;
    return (d.x * (p.x - a.x) + d.y * (p.y - a.y)) / (d.x * d.x + d.y * d.y);
}

TEST_F(LightningTest, FrameNameByType) {
    FXLightning* bolt = FXLightning::create(parent, Vec2(0, 0), Vec2(100, 0), 25, 1, 0);
    ASSERT_NE(bolt, nullptr);
    const struct {
        int type;
        const char* name;
    } cases[] = {
        {0, "lightning/custom_lightning.png"},   {1, "lightning/custom_lightning_1.png"},
        {3, "lightning/custom_lightning_3.png"}, {6, "lightning/custom_lightning_6.png"},
        {7, "lightning/custom_lightning.png"},   {-1, "lightning/custom_lightning.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(bolt->getNameByType(c.type), c.name) << c.type;
}

TEST_F(LightningTest, VertexCountFollowsLengthUpToSixty) {
    const struct {
        float length;
        int vertices;
    } cases[] = {{0, 0},    {7.9f, 0}, {8, 1},    {15.9f, 1}, {16, 2},   {24, 3},
                 {240, 30}, {333, 41}, {479, 59}, {480, 60},  {1000, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        FXLightning* bolt =
            FXLightning::create(parent, Vec2(10, 10), Vec2(10 + c.length, 10), 25, 1, 2);
        ASSERT_NE(bolt, nullptr);
        EXPECT_EQ(bolt->getVertexCount(), c.vertices);
        frames(1);
        const auto drawn = strips();
        if (c.vertices < 3) {
            EXPECT_TRUE(drawn.empty()) << "fewer than three vertices make no triangle";
        } else {
            ASSERT_EQ(drawn.size(), 1u);
            EXPECT_EQ(drawn[0]->vertexCount, static_cast<std::size_t>(c.vertices));
            EXPECT_EQ(drawn[0]->textureId, bolt->getTexture()->getId());
        }
        bolt->removeFromParent();
    }
}

TEST_F(LightningTest, RibbonFollowsTheLineWithBoundedJitterAndSteadyEnds) {
    const struct {
        Vec2 start, end;
    } cases[] = {
        {Vec2(100, 100), Vec2(1100, 100)},     // 1000 long: 60 vertices
        {Vec2(384, 40), Vec2(384, 280)},       // 240 long, upwards: 30
        {Vec2(50, 60), Vec2(285.5f, 295.5f)},  // 333 long, diagonal: 41 (odd)
        {Vec2(700, 900), Vec2(100, 100)},      // 1000 long, down and left
    };
    const float width = 25, bound = 17.5f + width;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.start.x << "," << c.start.y << " -> " << c.end.x << "," << c.end.y);
        FXLightning* bolt = FXLightning::create(parent, c.start, c.end, width, 10, 1);
        ASSERT_NE(bolt, nullptr);
        const int n = bolt->getVertexCount();
        const int lastPair = n % 2 == 0 ? n - 2 : n - 1;
        float widest = 0;
        std::vector<Vec2> previous;
        int changedFrames = 0;
        for (int frame = 0; frame < 30; ++frame) {
            frames(1);
            const auto drawn = strips();
            ASSERT_EQ(drawn.size(), 1u);
            std::vector<Vec2> v;
            for (const auto& vertex : drawn[0]->vertices)
                v.push_back(vertex.position - parent->getPosition());
            ASSERT_EQ(static_cast<int>(v.size()), n);
            for (int i = 0; i < n; ++i) {
                const float side = sideOf(c.start, c.end, v[i]);
                widest = std::max(widest, std::fabs(side));
                EXPECT_LE(std::fabs(side), bound + 1e-3f) << "vertex " << i;
                EXPECT_GE(alongOf(c.start, c.end, v[i]), -1e-5f);
                EXPECT_LE(alongOf(c.start, c.end, v[i]), 1.0f + 1e-5f);
            }
            // No jitter at the ends: the first pair (and the last one) straddle the line.
            EXPECT_NEAR(sideOf(c.start, c.end, v[0]), -sideOf(c.start, c.end, v[1]), 1e-3f);
            EXPECT_NEAR(std::fabs(sideOf(c.start, c.end, v[0])), width, 1e-3f);
            bw::test::expectNear(v[0] + v[1], c.start * 2.0f, 1e-2f);
            EXPECT_NEAR(std::fabs(sideOf(c.start, c.end, v[lastPair])), width, 1e-3f);
            if (lastPair + 1 < n) {
                EXPECT_NEAR(sideOf(c.start, c.end, v[lastPair]),
                            -sideOf(c.start, c.end, v[lastPair + 1]), 1e-3f);
            }
            if (!previous.empty() && v != previous) ++changedFrames;
            previous = v;
        }
        EXPECT_GT(widest, width + 5) << "the centre line jitters";
        EXPECT_GE(changedFrames, 25) << "fresh noise every frame";
        bolt->removeFromParent();
    }
}

// The strip against its rule, whatever the source of the noise: each pair sits at
// t = i / (n - 1) on the line, 25 points either side of its centre, and the centre is shifted
// across by 5 x noise x taper, where noise = (d / 100 - 0.5) x 7 for a whole d in [0, 99]
// and the taper is (i / n) x 3 in the first half and ((n - i - 2) / n) x 3 in the second,
// clamped to [0, 1]. Solving each shift for d must give a whole number, and over enough
// frames both ends of the range.
TEST_F(LightningTest, EachPairIsShiftedByAWholeNoiseStepTimesItsTaper) {
    const struct {
        Vec2 start, end;
        int n;
    } cases[] = {
        {Vec2(100, 100), Vec2(1100, 100), 60},
        {Vec2(50, 60), Vec2(285.5f, 295.5f), 41},
        {Vec2(384, 40), Vec2(384, 280), 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        FXLightning* bolt = FXLightning::create(parent, c.start, c.end, 25, 10, 2);
        ASSERT_EQ(bolt->getVertexCount(), c.n);
        const float theta =
            static_cast<float>(std::atan2(static_cast<double>(c.end.y - c.start.y),
                                          static_cast<double>(c.end.x - c.start.x)) -
                               1.5707963267948966);
        const Vec2 across(std::cos(theta), std::sin(theta));
        const float n = static_cast<float>(c.n);
        std::set<int> steps;
        for (int frame = 0; frame < 40; ++frame) {
            frames(1);
            const auto drawn = strips();
            ASSERT_EQ(drawn.size(), 1u);
            ASSERT_EQ(static_cast<int>(drawn[0]->vertices.size()), c.n);
            for (int i = 0; i + 1 < c.n; i += 2) {
                SCOPED_TRACE(i);
                const Vec2 a = drawn[0]->vertices[i].position - parent->getPosition();
                const Vec2 b = drawn[0]->vertices[i + 1].position - parent->getPosition();
                bw::test::expectNear(a - b, across * 50.0f, 2e-3f);
                const float fi = static_cast<float>(i);
                const float t = fi / (n - 1);
                const Vec2 shift = (a + b) * 0.5f - (c.start * (1 - t) + c.end * t);
                const float sideways = shift.x * across.x + shift.y * across.y;
                EXPECT_NEAR(shift.x * across.y - shift.y * across.x, 0, 2e-3f) << "along";
                float taper = fi < n * 0.5f ? fi / n * 3 : (n - fi - 2) / n * 3;
                taper = std::clamp(taper, 0.0f, 1.0f);
                if (taper < 0.05f) {
                    EXPECT_NEAR(sideways, 0, 2e-3f) << "a steady pair";
                    continue;
                }
                const float d = (sideways / (5 * taper) / 7 + 0.5f) * 100;
                ASSERT_NEAR(d, std::round(d), 0.02f) << "taper " << taper;
                steps.insert(static_cast<int>(std::round(d)));
            }
        }
        ASSERT_FALSE(steps.empty());
        EXPECT_EQ(*steps.begin(), 0);
        EXPECT_EQ(*steps.rbegin(), 99);
        bolt->removeFromParent();
    }
}

TEST_F(LightningTest, WithoutJitterTheRibbonIsStraightAndTheTextureSpansIt) {
    FXLightning* bolt = FXLightning::create(parent, Vec2(0, 0), Vec2(0, 600), 25, 1, 4);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->getJitterScale(), 5.0f);
    EXPECT_EQ(bolt->getNoiseAmplitude(), 7.0f);
    bolt->lightningConfig(0.0f, 7.0f);
    frames(1);
    const bw::Vec2* v = bolt->getVertices();
    const bw::Vec2* uv = bolt->getTexCoords();
    for (int i = 0; i < 60; i += 2) {
        SCOPED_TRACE(i);
        // Pointing up, the across vector (angle - 90 degrees) points right.
        EXPECT_NEAR(v[i].x, 25, 1e-4f);
        EXPECT_NEAR(v[i + 1].x, -25, 1e-4f);
        EXPECT_NEAR(v[i].y, 600.0f * i / 59.0f, 1e-3f);
        EXPECT_EQ(uv[i], Vec2(0, i / 60.0f));
        EXPECT_EQ(uv[i + 1], Vec2(1, i / 60.0f));
    }
    // The strip samples the type's frame where it lies in its sheet: u across the frame's
    // width, v down from its top edge.
    bw::SpriteFrame* frame = bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(
        "lightning/custom_lightning_4.png");
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(bolt->getTexture(), frame->getTexture());
    const auto drawn = strips();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0]->vertexCount, 60u);
    const float tw = static_cast<float>(frame->getTexture()->getPixelsWide());
    const float th = static_cast<float>(frame->getTexture()->getPixelsHigh());
    const bw::Rect r = frame->getRect();
    for (int i = 0; i < 60; i += 2) {
        SCOPED_TRACE(i);
        const float v = (r.getMinY() + r.size.height * i / 60.0f) / th;
        // Within half a step of the 16-bit texture coordinates.
        constexpr float kHalfStep = 0.5f / 65535;
        const bw::Vec2 left = drawn[0]->vertices[i].texCoord.toVec2();
        const bw::Vec2 right = drawn[0]->vertices[i + 1].texCoord.toVec2();
        EXPECT_NEAR(left.x, r.getMinX() / tw, kHalfStep);
        EXPECT_NEAR(right.x, r.getMaxX() / tw, kHalfStep);
        EXPECT_NEAR(left.y, v, kHalfStep);
        EXPECT_NEAR(right.y, v, kHalfStep);
    }
    EXPECT_EQ(renderer.targets().size(), 0u) << "no texture is cut out for a bolt";
}

TEST_F(LightningTest, JoinsItsParentAtTheOriginAndRemovesItselfAfterItsDuration) {
    FXLightning* bolt = FXLightning::create(parent, Vec2(0, 0), Vec2(500, 0), 25, 0.5f, 1);
    ASSERT_NE(bolt, nullptr);
    EXPECT_EQ(bolt->getParent(), parent);
    EXPECT_EQ(bolt->getLocalZOrder(), 1000);
    EXPECT_EQ(bolt->getPosition(), Vec2(0, 0));
    EXPECT_EQ(FXLightning::create(nullptr, Vec2(0, 0), Vec2(500, 0), 25, 0.5f, 1), nullptr);

    run(0.4f);
    EXPECT_EQ(childrenOf<FXLightning>(parent).size(), 1u);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 1u) << "one strip, one draw call";
    run(0.2f);
    EXPECT_TRUE(childrenOf<FXLightning>(parent).empty());
    EXPECT_TRUE(strips().empty());
}

}  // namespace
