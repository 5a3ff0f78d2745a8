// The render queue and the null backend: ordering, batching, clipping, custom commands and
// render targets; and the nodes that draw plain geometry (progress bars, draw nodes).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "RenderFixture.h"
#include "engine/Director.h"
#include "engine/DrawNode.h"
#include "engine/Log.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Sprite.h"
#include "engine/TableView.h"

namespace bw::test {
namespace {

class RenderQueueTest : public RenderTest {
  protected:
    // A small texture of its own for batching checks that need no pack.
    static Texture2D* texture() {
        const std::uint8_t white[4] = {255, 255, 255, 255};
        return Texture2D::createWithPixels(1, 1, white);
    }
};

TEST_F(RenderQueueTest, FortySpritesOfOnePackAreOneDrawCallAndAlternatingPacksForty) {
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images_pack_0.plist"));
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images_pack_cp_1.plist"));
    Scene* scene = runScene();
    for (int i = 0; i < 40; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName("lightning/custom_flash.png");
        s->setPosition(10.0f * i, 100);
        scene->addChild(s);
    }
    frames(1);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 1u);
    EXPECT_EQ(director()->getRenderStats().commands, 40u);
    EXPECT_EQ(director()->getRenderStats().vertices, 160u);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    EXPECT_EQ(renderer_.batches()[0].indexCount, 240u);
    EXPECT_EQ(renderer_.batches()[0].vertices.size(), 160u);

    // Counting only: the same batches and counts, without their geometry.
    renderer_.setKeepGeometry(false);
    frames(1);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 1u);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    EXPECT_EQ(renderer_.batches()[0].vertexCount, 160u);
    EXPECT_EQ(renderer_.batches()[0].indexCount, 240u);
    EXPECT_TRUE(renderer_.batches()[0].vertices.empty());
    EXPECT_TRUE(renderer_.batches()[0].indices.empty());
    renderer_.setKeepGeometry(true);

    scene->removeAllChildren();
    for (int i = 0; i < 40; ++i) {
        scene->addChild(Sprite::createWithSpriteFrameName(
            i % 2 ? "compressed/promotion/arrow_left.png" : "lightning/custom_flash.png"));
    }
    frames(1);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 40u);
    EXPECT_EQ(director()->getRenderStats().vertices, 160u);
}

TEST(BlendFactors, GLNumbersGoBothWays) {
    for (int gl : {0, 1, 0x0300, 0x0301, 0x0302, 0x0303, 0x0304, 0x0305, 0x0306, 0x0307}) {
        BlendFactor f;
        ASSERT_TRUE(blendFactorFromGL(gl, &f)) << gl;
        EXPECT_EQ(blendFactorToGL(f), gl);
    }
    EXPECT_FALSE(blendFactorFromGL(0x0308, nullptr));  // GL_SRC_ALPHA_SATURATE is not offered
    EXPECT_FALSE(blendFactorFromGL(-1, nullptr));
}

// A vertex is 16 bytes: texture coordinates are 16-bit fractions of the image, 0 at its first
// edge and 65535 at its last, to the nearest step, clamped to the image.
TEST(TexCoords, SixteenBitFractionsOfTheImageToTheNearestStep) {
    const struct {
        Vec2 in;
        std::uint16_t u, v;
    } cases[] = {
        {{0, 1}, 0, 65535},
        {{0.5f, 0.25f}, 32768, 16384},                    // 32767.5 and 16383.75 round up
        {{1 / 65535.0f * 0.49f, 3 / 65535.0f}, 0, 3},     // under half a step, and exact steps
        {{-0.5f, 1.5f}, 0, 65535},                        // outside the image: its edges
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y);
        const TexCoord t = c.in;
        EXPECT_EQ(t.u, c.u);
        EXPECT_EQ(t.v, c.v);
    }
    EXPECT_EQ(TexCoord(Vec2(0, 1)).toVec2(), Vec2(0, 1));
    EXPECT_EQ(sizeof(Vertex), 16u);
}

TEST_F(RenderQueueTest, ColourLayerIsOnePremultipliedQuadOverTheWindow) {
    Scene* scene = runScene();
    LayerColor* layer = LayerColor::create(Color4B(200, 100, 0, 128));
    scene->addChild(layer);
    LayerColor* hidden = LayerColor::create(Color4B(255, 255, 255, 0));
    scene->addChild(hidden);  // fully transparent: nothing to draw
    frames(1);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    const auto& b = renderer_.batches()[0];
    EXPECT_EQ(b.textureId, 0u);
    ASSERT_EQ(b.vertices.size(), 4u);
    const Color4B c = b.vertices[0].color;
    EXPECT_EQ(c.r, 100);  // 200 * 128 / 255, rounded
    EXPECT_EQ(c.g, 50);
    EXPECT_EQ(c.a, 128);
    float maxX = 0, maxY = 0;
    for (const Vertex& v : b.vertices) {
        maxX = std::max(maxX, v.position.x);
        maxY = std::max(maxY, v.position.y);
    }
    EXPECT_EQ(maxX, 768);
    EXPECT_EQ(maxY, 1024);
}

TEST_F(RenderQueueTest, BatchesBreakOnBlendAndOrderFollowsGlobalZThenVisitOrder) {
    Scene* scene = runScene();
    Texture2D* t = texture();
    std::vector<Sprite*> sprites;
    for (int i = 0; i < 4; ++i) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setPosition(static_cast<float>(i), 0);
        scene->addChild(s);
        sprites.push_back(s);
    }
    sprites[2]->setBlendFunc(BlendFunc::kAdditive);
    frames(1);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 3u);  // 0-1, 2, 3

    // Moving the additive one to the front by global z joins the other three into one batch.
    sprites[2]->setGlobalZOrder(-1);
    frames(1);
    ASSERT_EQ(renderer_.batches().size(), 2u);
    EXPECT_EQ(renderer_.batches()[0].blend, BlendFunc::kAdditive);
    EXPECT_EQ(renderer_.batches()[1].vertexCount, 12u);
    // Visit order inside the batch: x = 0, 1, 3 (bottom-left corners at x − 0.5).
    EXPECT_NEAR(renderer_.batches()[1].vertices[1].position.x, -0.5f, 1e-4f);
    EXPECT_NEAR(renderer_.batches()[1].vertices[9].position.x, 2.5f, 1e-4f);
}

TEST_F(RenderQueueTest, QuadsJoinAnEarlierBatchOnlyOverWhatNothingBetweenCovers) {
    Scene* scene = runScene();
    Texture2D* a = texture();
    Texture2D* b = texture();
    auto place = [scene](Texture2D* t, float x) {
        Sprite* s = Sprite::createWithTexture(t);
        s->setScale(10);  // 10 x 10 points around (x, 0)
        s->setPosition(x, 0);
        scene->addChild(s);
        return s;
    };
    // a | b | a, side by side with gaps: the second a moves up into the first batch.
    place(a, 0);
    Sprite* middle = place(b, 20);
    Sprite* last = place(a, 40);
    frames(1);
    ASSERT_EQ(renderer_.batches().size(), 2u);
    EXPECT_EQ(renderer_.batches()[0].textureId, a->getId());
    EXPECT_EQ(renderer_.batches()[0].vertexCount, 8u);
    EXPECT_EQ(renderer_.batches()[1].textureId, b->getId());

    // Cases: where the middle b and the last a are, and the batches the frame draws.
    struct Case {
        float middleX, lastX;
        std::vector<Texture2D*> order;
    };
    const Case cases[] = {
        {20, 25, {a, b, a}},  // the last a overlaps b: it stays above it
        {20, 30, {a, b, a}},  // edges touching count as overlapping
        {20, 31, {a, b}},     // one point apart
        {5, 40, {a, b}},      // b overlaps the first a only: the last a may still move up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastX);
        middle->setPositionX(c.middleX);
        last->setPositionX(c.lastX);
        frames(1);
        ASSERT_EQ(renderer_.batches().size(), c.order.size());
        for (std::size_t i = 0; i < c.order.size(); ++i)
            EXPECT_EQ(renderer_.batches()[i].textureId, c.order[i]->getId());
    }
}

// Draws a 10 × 10 square through a custom command, as the lightning bolt does.
class StripNode : public Node {
  public:
    static StripNode* create(Texture2D* texture) {
        auto* n = new StripNode();
        n->texture_ = texture;
        n->autorelease();
        return n;
    }
    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override {
        renderer.addCustom(globalZ, transform, [this](Renderer& r, const AffineTransform& m) {
            ++calls;
            seen = m;
            static const Vec2 positions[4] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}};
            static const Vec2 texcoords[4] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
            r.drawTriangleStrip(texture_.get(), positions, texcoords, 4, m);
        });
    }
    int calls = 0;
    AffineTransform seen;

  private:
    RefPtr<Texture2D> texture_;
};

TEST_F(RenderQueueTest, CustomCommandsDrawStripsWithTheNodeTransformAndEndABatch) {
    Scene* scene = runScene();
    Texture2D* t = texture();
    scene->addChild(Sprite::createWithTexture(t));
    StripNode* strip = StripNode::create(t);
    strip->setPosition(100, 50);
    scene->addChild(strip);
    scene->addChild(Sprite::createWithTexture(t));
    frames(1);
    EXPECT_EQ(strip->calls, 1);
    expectNear(strip->seen.apply(Vec2(0, 0)), Vec2(100, 50));
    ASSERT_EQ(renderer_.batches().size(), 3u);
    EXPECT_EQ(renderer_.batches()[1].primitive, Primitive::TriangleStrip);
    expectNear(renderer_.batches()[1].vertices[3].position, Vec2(110, 60));
    EXPECT_EQ(director()->getRenderStats().drawCalls, 3u);
    EXPECT_EQ(director()->getRenderStats().vertices, 12u);
    EXPECT_EQ(director()->getRenderStats().commands, 3u);
}

TEST_F(RenderQueueTest, ConsecutiveStripsOfOneTextureJoinIntoOneDrawCall) {
    Scene* scene = runScene();
    Texture2D* a = texture();
    Texture2D* b = texture();
    // a, a, a | b | quad | a: four draw calls.
    for (Texture2D* t : {a, a, a, b}) scene->addChild(StripNode::create(t));
    scene->addChild(Sprite::createWithTexture(a));
    scene->addChild(StripNode::create(a));
    frames(1);
    const auto& batches = renderer_.batches();
    ASSERT_EQ(batches.size(), 4u);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 4u);
    EXPECT_EQ(batches[0].primitive, Primitive::TriangleStrip);
    EXPECT_EQ(batches[0].textureId, a->getId());
    // Three strips of four and two joining vertices between each pair.
    ASSERT_EQ(batches[0].vertexCount, 3u * 4u + 2u * 2u);
    const auto& v = batches[0].vertices;
    EXPECT_EQ(v[4].position, v[3].position) << "the last vertex of the first strip, again";
    EXPECT_EQ(v[5].position, v[6].position) << "the first vertex of the second strip, twice";
    EXPECT_EQ(batches[1].textureId, b->getId());
    EXPECT_EQ(batches[1].vertexCount, 4u);
    EXPECT_EQ(batches[2].primitive, Primitive::Triangles);
    EXPECT_EQ(batches[3].primitive, Primitive::TriangleStrip);
    EXPECT_EQ(batches[3].vertexCount, 4u);
}

TEST_F(RenderQueueTest, AQueuedStripIsTrianglesThatBatchWithQuadsOfItsTexture) {
    Scene* scene = runScene();
    Texture2D* t = texture();
    scene->addChild(Sprite::createWithTexture(t));
    const Vec2 positions[5] = {{0, 0}, {0, 10}, {10, 0}, {10, 10}, {20, 0}};
    const Vec2 texcoords[5] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {0, 1}};
    renderer_.beginFrame();
    scene->visit(renderer_, AffineTransform::identity());
    renderer_.addTriangleStrip(t, BlendFunc::kPremultiplied, positions, texcoords, 5,
                               AffineTransform::translation(100, 50), 0);
    renderer_.addTriangleStrip(t, BlendFunc::kPremultiplied, positions, texcoords, 2,
                               AffineTransform::identity(), 0);  // no triangle: nothing
    renderer_.addQuad(t, BlendFunc::kPremultiplied, Quad{}, 0);
    renderer_.endFrame();
    ASSERT_EQ(renderer_.batches().size(), 1u) << "the sprite, the strip, the quad: one draw call";
    const auto& b = renderer_.batches()[0];
    EXPECT_EQ(b.primitive, Primitive::Triangles);
    ASSERT_EQ(b.vertexCount, 4u + 5u + 4u);
    const std::vector<std::uint16_t> indices{0, 1, 2, 3, 2, 1,  4,  5,  6,  5,  6,
                                             7, 6, 7, 8, 9, 10, 11, 12, 11, 10};
    EXPECT_EQ(b.indices, indices)
        << "a quad's two triangles, the strip's three in order, a quad after the strip's five";
    expectNear(b.vertices[4].position, Vec2(100, 50));
    expectNear(b.vertices[8].position, Vec2(120, 50));
    EXPECT_EQ(b.vertices[8].texCoord, Vec2(0, 1));
    EXPECT_EQ(b.vertices[8].color, Color4B(255, 255, 255, 255));
}

// Quads written in place: as many as were written, batched like any others; none written,
// nothing queued.
TEST_F(RenderQueueTest, QuadsWrittenInPlaceQueueOnlyWhatWasWritten) {
    Texture2D* t = texture();
    RefPtr<Texture2D> hold(t);
    renderer_.beginFrame();
    Vertex* empty = renderer_.beginQuads(t, BlendFunc::kPremultiplied, 8, 0);
    ASSERT_NE(empty, nullptr);
    renderer_.endQuads(0);
    Vertex* out = renderer_.beginQuads(t, BlendFunc::kPremultiplied, 8, 0);
    ASSERT_NE(out, nullptr);
    for (int q = 0; q < 3; ++q)
        for (int k = 0; k < 4; ++k)
            out[q * 4 + k] = {Vec2(10.0f * q, static_cast<float>(k)), Color4B(1, 2, 3, 4), Vec2()};
    renderer_.endQuads(3);
    renderer_.addQuad(t, BlendFunc::kPremultiplied, Quad{}, 0);
    EXPECT_EQ(renderer_.beginQuads(t, BlendFunc::kPremultiplied, 0, 0), nullptr);
    renderer_.endFrame();
    EXPECT_EQ(renderer_.getStats().commands, 2u) << "the empty one queued nothing";
    ASSERT_EQ(renderer_.batches().size(), 1u);
    const auto& b = renderer_.batches()[0];
    ASSERT_EQ(b.vertexCount, 16u);
    EXPECT_EQ(b.indexCount, 24u);
    expectNear(b.vertices[9].position, Vec2(20, 1));
    EXPECT_EQ(b.vertices[9].color, Color4B(1, 2, 3, 4));
    const std::vector<std::uint16_t> lastQuad{12, 13, 14, 15, 14, 13};
    EXPECT_EQ(std::vector<std::uint16_t>(b.indices.end() - 6, b.indices.end()), lastQuad);
}

// Additive drawing of premultiplied colours, One/One, adds the colour and keeps the
// destination; normal blending, One/(1 - source alpha), does the same for a colour of alpha 0.
// On the scene additive quads therefore join the normal batch of their texture with alpha 0;
// in a render target, whose alpha is read later, they keep their own blend and alpha.
TEST_F(RenderQueueTest, AdditiveQuadsOnTheSceneJoinNormalOnesWithAlphaZero) {
    Texture2D* t = texture();
    RefPtr<Texture2D> target(Texture2D::createRenderTarget(64, 64));
    const BlendFunc additive{BlendFactor::One, BlendFactor::One};
    auto quadAt = [](float x, std::uint8_t alpha) {
        Quad q;
        const Color4B c(40, 30, 20, alpha);
        q.tl = {Vec2(x, 10), c, Vec2(0, 0)};
        q.bl = {Vec2(x, 0), c, Vec2(0, 1)};
        q.tr = {Vec2(x + 10, 10), c, Vec2(1, 0)};
        q.br = {Vec2(x + 10, 0), c, Vec2(1, 1)};
        return q;
    };
    for (bool inTarget : {false, true}) {
        SCOPED_TRACE(inTarget ? "render target" : "scene");
        renderer_.beginFrame();
        if (inTarget) renderer_.beginRenderTarget(target.get(), nullptr);
        renderer_.addQuad(t, BlendFunc::kPremultiplied, quadAt(0, 200), 0);
        renderer_.addQuad(t, additive, quadAt(5, 200), 0);                   // over the first
        renderer_.addQuad(t, BlendFunc::kPremultiplied, quadAt(8, 200), 0);  // over both
        if (inTarget) renderer_.endRenderTarget();
        renderer_.endFrame();
        const auto& batches = renderer_.batches();
        if (!inTarget) {
            ASSERT_EQ(batches.size(), 1u);
            EXPECT_EQ(batches[0].blend, BlendFunc::kPremultiplied);
            ASSERT_EQ(batches[0].vertexCount, 12u);
            for (std::size_t i = 0; i < 12; ++i) {
                const Color4B want(40, 30, 20, i >= 4 && i < 8 ? 0 : 200);
                EXPECT_EQ(batches[0].vertices[i].color, want) << "vertex " << i;
            }
        } else {
            ASSERT_EQ(batches.size(), 3u);
            EXPECT_EQ(batches[1].blend, additive);
            EXPECT_EQ(batches[1].vertices[0].color, Color4B(40, 30, 20, 200));
        }
    }
}

// Upright quads written as records reach a backend that takes them as records only in a
// batch of nothing else, in queue order, gathered from wherever they lie; in any other batch
// they are the four vertices they stand for, in their place among the others.
TEST_F(RenderQueueTest, UprightQuadsComeAsRecordsOnlyInABatchOfNothingElse) {
    Texture2D* t = texture();
    Texture2D* other = texture();
    const BlendFunc additive{BlendFactor::One, BlendFactor::One};
    auto put = [&](Texture2D* tex, BlendFunc blend, float x, std::uint8_t alpha) {
        RectQuad* r = renderer_.addRectQuad(tex, blend, 0);
        ASSERT_NE(r, nullptr);
        r->x0 = x, r->y0 = 0, r->x1 = x + 10, r->y1 = 10;
        r->color = Color4B(40, 30, 20, alpha);
        // A picture turned clockwise: tl (u1, v0), bl (u0, v0), tr (u1, v1).
        r->tl = Vec2(0.5f, 0.25f);
        r->bl = Vec2(0.25f, 0.25f);
        r->tr = Vec2(0.5f, 0.75f);
    };
    renderer_.takeRectQuads(true);

    // One texture, an additive quad among normal ones, another texture elsewhere between.
    renderer_.beginFrame();
    put(t, BlendFunc::kPremultiplied, 0, 200);
    put(t, additive, 5, 200);
    put(other, BlendFunc::kPremultiplied, 500, 200);
    put(t, BlendFunc::kPremultiplied, 20, 200);
    renderer_.endFrame();
    ASSERT_EQ(renderer_.batches().size(), 2u);
    const auto& first = renderer_.batches()[0];
    EXPECT_TRUE(first.vertices.empty());
    ASSERT_EQ(first.rects.size(), 3u);
    EXPECT_EQ(first.vertexCount, 12u);
    EXPECT_EQ(first.indexCount, 18u);
    const float xs[3] = {0, 5, 20};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first.rects[i].x0, xs[i]) << "record " << i;
    EXPECT_EQ(first.rects[1].color, Color4B(40, 30, 20, 0));  // additive on the scene
    EXPECT_EQ(first.rects[2].color, Color4B(40, 30, 20, 200));
    ASSERT_EQ(renderer_.batches()[1].rects.size(), 1u);
    EXPECT_EQ(director()->getRenderStats().vertices, 16u);

    // A record and plain vertices in one batch: all vertices.
    renderer_.beginFrame();
    put(t, BlendFunc::kPremultiplied, 0, 200);
    Quad q;
    q.tl.position = Vec2(100, 10);
    renderer_.addQuad(t, BlendFunc::kPremultiplied, q, 0);
    renderer_.endFrame();
    ASSERT_EQ(renderer_.batches().size(), 1u);
    const auto& mixed = renderer_.batches()[0];
    EXPECT_TRUE(mixed.rects.empty());
    ASSERT_EQ(mixed.vertices.size(), 8u);
    const Vec2 at[4] = {{0, 10}, {0, 0}, {10, 10}, {10, 0}};  // tl, bl, tr, br
    const Vec2 uv[4] = {{0.5f, 0.25f}, {0.25f, 0.25f}, {0.5f, 0.75f}, {0.25f, 0.75f}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(mixed.vertices[i].position, at[i]) << "corner " << i;
        EXPECT_EQ(mixed.vertices[i].texCoord, TexCoord(uv[i])) << "corner " << i;
        EXPECT_EQ(mixed.vertices[i].color, Color4B(40, 30, 20, 200));
    }
    EXPECT_EQ(mixed.vertices[4].position, Vec2(100, 10));
}

TEST_F(RenderQueueTest, QuadsBeyondSixteenBitIndicesSplitIntoValidBatches) {
    // 17 000 quads are 68 000 vertices: more than one draw call can index.
    std::vector<Quad> quads(17000);
    for (std::size_t i = 0; i < quads.size(); ++i) quads[i].tl.position = Vec2(float(i), 0);
    renderer_.beginFrame();
    renderer_.addQuads(nullptr, BlendFunc::kPremultiplied, quads.data(), quads.size(), 0);
    renderer_.endFrame();
    ASSERT_EQ(renderer_.batches().size(), 2u);
    std::size_t vertices = 0;
    for (const auto& b : renderer_.batches()) {
        EXPECT_LE(b.vertexCount, 65535u);
        EXPECT_EQ(b.indexCount, b.vertexCount / 4 * 6);
        vertices += b.vertexCount;
    }
    EXPECT_EQ(vertices, 68000u);
    EXPECT_EQ(renderer_.getStats().quads, 17000u);
    // The first quad of the second batch is quad 16383, drawn from its own vertices.
    EXPECT_FLOAT_EQ(renderer_.batches()[1].vertices[0].position.x, 16383.0f);
}

// Records drawn as instances need no indices: any number of them is one batch, for a backend
// that takes them. One that does not gets them as vertices in batches 16-bit indices address,
// and so does a batch that has plain vertices in it.
TEST_F(RenderQueueTest, UprightQuadsAsRecordsAreOneBatchBeyondSixteenBitIndices) {
    Texture2D* t = texture();
    auto frame = [&](bool records, bool vertexQuadAfter) {
        renderer_.takeRectQuads(records);
        renderer_.beginFrame();
        for (int i = 0; i < 17000; ++i) {
            RectQuad* r = renderer_.addRectQuad(t, BlendFunc::kPremultiplied, 0);
            ASSERT_NE(r, nullptr);
            r->x0 = float(i), r->x1 = float(i) + 1, r->y1 = 1;
        }
        if (vertexQuadAfter) {
            Quad q;
            q.tl.position = Vec2(-5, 0);
            renderer_.addQuad(t, BlendFunc::kPremultiplied, q, 0);
        }
        renderer_.endFrame();
    };
    frame(true, false);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    ASSERT_EQ(renderer_.batches()[0].rects.size(), 17000u);
    EXPECT_EQ(renderer_.batches()[0].vertexCount, 68000u);
    EXPECT_EQ(renderer_.batches()[0].rects[16999].x0, 16999.0f);

    // A quad of plain vertices cannot join the records' batch: it would be drawn as vertices.
    frame(true, true);
    ASSERT_EQ(renderer_.batches().size(), 2u);
    EXPECT_EQ(renderer_.batches()[0].rects.size(), 17000u);
    ASSERT_EQ(renderer_.batches()[1].vertices.size(), 4u);
    EXPECT_EQ(renderer_.batches()[1].vertices[0].position, Vec2(-5, 0));

    frame(false, false);
    ASSERT_EQ(renderer_.batches().size(), 2u);
    for (const auto& b : renderer_.batches()) {
        EXPECT_TRUE(b.rects.empty());
        EXPECT_LE(b.vertexCount, 65535u);
    }
    EXPECT_EQ(renderer_.batches()[1].vertices[0].position.x, 16383.0f);
    renderer_.takeRectQuads(false);
}

TEST_F(RenderQueueTest, CommandsSubmittedWhileTheQueueRunsAreDropped) {
    Texture2D* t = texture();
    const Quad quad{};
    renderer_.beginFrame();
    renderer_.addCustom(0, AffineTransform::identity(), [&](Renderer& r, const AffineTransform&) {
        r.addQuad(t, BlendFunc::kPremultiplied, quad, 0);
        r.pushClip(Rect(0, 0, 1, 1));
        r.popClip();
    });
    ScopedLogCapture log;
    renderer_.endFrame();
    EXPECT_EQ(renderer_.getStats().commands, 1u);
    EXPECT_EQ(renderer_.getStats().drawCalls, 0u);
    EXPECT_TRUE(log.contains("dropped"));
    // The next frame starts clean.
    renderer_.beginFrame();
    renderer_.endFrame();
    EXPECT_EQ(renderer_.getStats().commands, 0u);
}

class Cells : public TableViewDataSource {
  public:
    Size tableCellSizeForIndex(TableView*, long) override { return Size(100, 100); }
    long numberOfCellsInTableView(TableView*) override { return 3; }
    TableViewCell* tableCellAtIndex(TableView* table, long) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) {
            cell = TableViewCell::create();
            Sprite* s = Sprite::create();
            s->setTextureRect(Rect(0, 0, 100, 100));
            s->setAnchorPoint(Vec2(0, 0));
            cell->addChild(s);
        }
        return cell;
    }
};

TEST_F(RenderQueueTest, TableViewContentIsScissoredAndWhatFollowsIsNot) {
    Scene* scene = runScene();
    Cells cells;
    TableView* table = TableView::create(&cells, Size(250, 100));
    table->setPosition(10, 20);
    scene->addChild(table);
    table->reloadData();
    Sprite* after = Sprite::create();
    after->setTextureRect(Rect(0, 0, 5, 5));
    scene->addChild(after);
    after->setBlendFunc(BlendFunc::kAdditive);  // its own batch whatever the clipping
    frames(1);
    ASSERT_EQ(renderer_.scissors().size(), 1u);
    expectNear(renderer_.scissors()[0], Rect(10, 20, 250, 100));
    ASSERT_EQ(renderer_.batches().size(), 2u);
    EXPECT_TRUE(renderer_.batches()[0].clipped);
    EXPECT_EQ(renderer_.batches()[0].vertexCount, 12u);  // three cells
    EXPECT_FALSE(renderer_.batches()[1].clipped);
}

TEST_F(RenderQueueTest, NestedClipsIntersect) {
    renderer_.beginFrame();
    renderer_.pushClip(Rect(0, 0, 100, 100));
    renderer_.pushClip(Rect(50, 50, 100, 100));
    renderer_.addQuad(nullptr, BlendFunc::kPremultiplied, Quad{}, 0);
    renderer_.popClip();
    renderer_.popClip();
    renderer_.endFrame();
    ASSERT_EQ(renderer_.batches().size(), 1u);
    expectNear(renderer_.batches()[0].clip, Rect(50, 50, 50, 50));
}

TEST_F(RenderQueueTest, EachListRunsByZThenSubmissionAcrossNestedClips) {
    std::string ran;
    auto mark = [&ran](char id) {
        return [&ran, id](Renderer&, const AffineTransform&) { ran += id; };
    };
    renderer_.beginFrame();
    renderer_.addCustom(2, AffineTransform(), mark('a'));
    renderer_.pushClip(Rect(0, 0, 100, 100));  // an entry at z 0 of the scene's list
    renderer_.addCustom(1, AffineTransform(), mark('c'));
    renderer_.pushClip(Rect(0, 0, 50, 50));  // at z 0 of the outer clip's list
    renderer_.addCustom(3, AffineTransform(), mark('n'));
    renderer_.addCustom(-3, AffineTransform(), mark('m'));
    renderer_.popClip();
    renderer_.addCustom(-1, AffineTransform(), mark('k'));
    renderer_.addCustom(1, AffineTransform(), mark('l'));
    renderer_.popClip();
    renderer_.addCustom(-5, AffineTransform(), mark('b'));
    renderer_.addCustom(2, AffineTransform(), mark('d'));
    renderer_.addCustom(0, AffineTransform(), mark('e'));
    renderer_.endFrame();
    // Scene: b(-5), the clip(0), e(0), a(2), d(2). Outer clip: k(-1), the inner clip(0),
    // c(1), l(1). Inner clip: m(-3), n(3).
    EXPECT_EQ(ran, "bkmnclead");
}

TEST_F(RenderQueueTest, RenderTextureDrawsIntoItsTargetBeforeTheScene) {
    auto* cache = SpriteFrameCache::getInstance();
    ASSERT_TRUE(cache->addSpriteFramesWithFile("images_pack_0.plist"));
    Scene* scene = runScene();
    scene->addChild(Sprite::createWithSpriteFrameName("lightning/custom_flash.png"));

    // What the game's "texture from a sprite frame" helper does.
    Sprite* sprite = Sprite::createWithSpriteFrameName("lightning/custom_flash.png");
    sprite->setAnchorPoint(Vec2(0, 0));
    const Size size = sprite->getContentSize();
    RenderTexture* rt =
        RenderTexture::create(static_cast<int>(size.width), static_cast<int>(size.height));
    ASSERT_NE(rt, nullptr);
    rt->beginWithClear(0, 0, 0, 0);
    rt->drawNode(sprite);
    rt->end();
    RefPtr<Texture2D> texture(rt->getTexture());
    EXPECT_EQ(texture->getPixelsWide(), 128);
    EXPECT_EQ(texture->getPixelsHigh(), 128);
    EXPECT_TRUE(texture->isRenderTarget());

    frames(1);  // the autoreleased render texture is gone; its texture is held here
    ASSERT_EQ(renderer_.targets().size(), 1u);
    EXPECT_EQ(renderer_.targets()[0].textureId, texture->getId());
    EXPECT_TRUE(renderer_.targets()[0].cleared);
    EXPECT_EQ(renderer_.targets()[0].clearColor, Color4F(0, 0, 0, 0));
    ASSERT_EQ(renderer_.batches().size(), 2u);
    EXPECT_EQ(renderer_.batches()[0].target, 0);
    // Drawn from its lower-left corner: the frame fills the target exactly.
    expectNear(renderer_.batches()[0].vertices[1].position, Vec2(0, 0));
    expectNear(renderer_.batches()[0].vertices[2].position, Vec2(128, 128));
    EXPECT_EQ(renderer_.batches()[1].target, -1);
    EXPECT_EQ(director()->getRenderStats().renderTargets, 1u);

    // Without a renderer the texture still has its size and nothing breaks.
    director()->setRenderer(nullptr);
    RenderTexture* blank = RenderTexture::create(8, 4);
    blank->beginWithClear(0, 0, 0, 0);
    blank->drawNode(sprite);
    blank->end();
    EXPECT_EQ(blank->getTexture()->getContentSize(), Size(8, 4));
    EXPECT_EQ(RenderTexture::create(0, 10), nullptr);
}

TEST_F(RenderQueueTest, DirectorReportsZeroWithoutARendererAndTheLastFrameWithOne) {
    runScene()->addChild(Sprite::createWithTexture(texture()));
    frames(1);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 1u);
    EXPECT_GE(director()->getLastFrameSeconds(), 0.0);
    director()->setRenderer(nullptr);
    EXPECT_EQ(director()->getRenderStats().drawCalls, 0u);
}

// --- progress timer ---------------------------------------------------------------------------

TEST_F(RenderQueueTest, BarProgressShowsTheLeftPartOfItsSprite) {
    Scene* scene = runScene();
    const std::uint8_t pixels[4 * 4 * 2] = {};
    Texture2D* t = Texture2D::createWithPixels(4, 2, pixels);
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(t));
    ASSERT_NE(bar, nullptr);
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setAnchorPoint(Vec2(0, 0));
    scene->addChild(bar);
    EXPECT_EQ(bar->getContentSize(), Size(4, 2));

    struct Case {
        float percentage;
        std::size_t batches;
        float right;  // x of the right edge, and u there
    };
    for (const Case& c : {Case{0, 0, 0}, Case{50, 1, 2}, Case{100, 1, 4}, Case{150, 1, 4}}) {
        SCOPED_TRACE(c.percentage);
        bar->setPercentage(c.percentage);
        frames(1);
        ASSERT_EQ(renderer_.batches().size(), c.batches);
        if (c.batches == 0) continue;
        const auto& v = renderer_.batches()[0].vertices;  // tl, bl, tr, br
        expectNear(v[1].position, Vec2(0, 0));
        expectNear(v[2].position, Vec2(c.right, 2));
        expectNear(v[2].texCoord, Vec2(c.right / 4, 0));
        expectNear(v[1].texCoord, Vec2(0, 1));
    }
    EXPECT_FLOAT_EQ(bar->getPercentage(), 100);

    // Growing from the middle keeps the shown part centred.
    bar->setMidpoint(Vec2(0.5f, 0.5f));
    bar->setPercentage(50);
    expectNear(bar->getShownFraction(), Rect(0.25f, 0, 0.5f, 1));
}

// --- draw node --------------------------------------------------------------------------------

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    return p.distance(a + ab * t);
}

TEST_F(RenderQueueTest, SegmentsAreRoundCappedThickLinesAndClearEmptiesTheNode) {
    Scene* scene = runScene();
    DrawNode* node = DrawNode::create();
    scene->addChild(node);
    const Vec2 a(100, 100), b(140, 130);
    node->drawSegment(a, b, 5, Color4F(1, 215 / 255.0f, 0, 1));
    const auto& vertices = node->getVertices();
    ASSERT_FALSE(vertices.empty());
    EXPECT_EQ(node->getIndices().size() % 3, 0u);
    float farthestBack = 0;
    for (const Vertex& v : vertices) {
        EXPECT_LE(distanceToSegment(v.position, a, b), 5.0f + 1e-3f);
        EXPECT_EQ(v.color, Color4B(255, 215, 0, 255));
        // How far behind `a`, along the line, the cap reaches.
        const Vec2 dir = (b - a) / (b - a).length();
        const Vec2 d = v.position - a;
        farthestBack = std::max(farthestBack, -(d.x * dir.x + d.y * dir.y));
    }
    EXPECT_NEAR(farthestBack, 5.0f, 1e-3f);
    node->drawSegment(b, Vec2(160, 100), 5, Color4F(1, 1, 1, 0.5f));
    EXPECT_EQ(node->getShapeCount(), 2u);
    EXPECT_EQ(node->getVertices().back().color, Color4B(128, 128, 128, 128));

    frames(1);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    EXPECT_EQ(renderer_.batches()[0].textureId, 0u);
    EXPECT_EQ(renderer_.batches()[0].indexCount, node->getIndices().size());

    node->clear();
    EXPECT_TRUE(node->getVertices().empty());
    frames(1);
    EXPECT_TRUE(renderer_.batches().empty());
    node->drawSegment(a, a, 3, Color4F(1, 1, 1, 1));  // a dot
    EXPECT_EQ(node->getShapeCount(), 1u);
    node->drawSegment(a, b, 0, Color4F(1, 1, 1, 1));  // no thickness, nothing
    EXPECT_EQ(node->getShapeCount(), 1u);
}

}  // namespace
}  // namespace bw::test
