// Value types, reference counting, the autorelease pool and the log.
#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Math.h"
#include "engine/Node.h"
#include "engine/Ref.h"

namespace bw::test {
namespace {

// Checks the engine's basic parts without drawing anything: rectangles, transforms, colours,
// reference counts, autorelease pools and the log. The value types and the log are tested on their
// own, while the reference tests use the engine fixture because the pool is emptied by running a
// frame. They compare live object counts with a number taken beforehand, so objects that already
// exist do not matter.
TEST(Rect, ContainsIntersectsUnion) {
    const Rect r(10, 20, 30, 40);  // x 10..40, y 20..60
    struct Case {
        Vec2 p;
        bool inside;
    };
    // Both edges belong to the rectangle, so the far corner (40, 60) is inside.
    for (const Case& c : {Case{{10, 20}, true}, Case{{40, 60}, true}, Case{{25, 40}, true},
                          Case{{9.9f, 30}, false}, Case{{25, 60.1f}, false}}) {
        EXPECT_EQ(r.containsPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    }
    EXPECT_TRUE(r.intersectsRect(Rect(40, 60, 5, 5)));  // corners touch
    EXPECT_TRUE(r.intersectsRect(Rect(0, 0, 100, 100)));
    EXPECT_FALSE(r.intersectsRect(Rect(41, 20, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(10, 61, 5, 5)));
    // x runs from -5 to 40 and y from 20 to 80, which gives 45 by 60.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 50, 10, 30)), Rect(-5, 20, 45, 60));
}

TEST(AffineTransform, ComposesAndInverts) {
    const AffineTransform t = AffineTransform::translation(100, 50) *
                              AffineTransform::rotationClockwise(90) *
                              AffineTransform::scaling(2, 3);
    // (1, 0) scaled to (2, 0), turned clockwise to (0, -2), moved.
    expectNear(t.apply(Vec2(1, 0)), Vec2(100, 48));
    // The rightmost factor applies first: (0, 1) is scaled to (0, 3), turned to (3, 0) and moved
    // to (103, 50).
    expectNear(t.apply(Vec2(0, 1)), Vec2(103, 50));
    const Vec2 p(7, -4);
    expectNear(t.inverse().apply(t.apply(p)), p);
    // A degenerate transform does not produce infinities.
    const AffineTransform flat = AffineTransform::scaling(0, 1).inverse();
    // A scale of 0 has no inverse; the result leaves the point unchanged.
    expectNear(flat.apply(p), p);
}

TEST(Colors, ConvertToFloat) {
    // Each channel is divided by 255: 51 gives 0.2 and 102 gives 0.4.
    const Color4F c(Color4B(255, 0, 51, 102));
    EXPECT_FLOAT_EQ(c.r, 1.0f);
    EXPECT_FLOAT_EQ(c.g, 0.0f);
    EXPECT_FLOAT_EQ(c.b, 0.2f);
    EXPECT_FLOAT_EQ(c.a, 0.4f);
}

class RefTest : public EngineTest {};

TEST_F(RefTest, PoolReleasesAutoreleasedObjectsAtTheEndOfTheFrame) {
    const long before = Ref::liveCount();
    Node* kept = Node::create();
    // The count is now 2, one for the pool and one for the test. The frame's end takes the pool's
    // share, so only this node survives.
    kept->retain();
    Node::create();
    Node::create();
    EXPECT_EQ(Ref::liveCount(), before + 3);
    EXPECT_TRUE(AutoreleasePool::current().contains(kept));
    frames(1);
    EXPECT_EQ(Ref::liveCount(), before + 1);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    EXPECT_EQ(AutoreleasePool::current().size(), 0u);
    kept->release();
    EXPECT_EQ(Ref::liveCount(), before);
}

TEST_F(RefTest, ScopedPoolCollectsOnlyWhatIsMadeInsideIt) {
    // Made before the count is taken and held by the surrounding pool, so the inner one must not
    // touch it.
    Node* outer = Node::create();
    const long before = Ref::liveCount();
    {
        // Becomes the current pool while it exists and releases its two nodes at the closing
        // brace.
        AutoreleasePool scoped;
        Node::create();
        Node::create();
        EXPECT_EQ(scoped.size(), 2u);
    }
    EXPECT_EQ(Ref::liveCount(), before);
    EXPECT_TRUE(AutoreleasePool::current().contains(outer));
}

TEST_F(RefTest, RefPtrRetainsAndReleases) {
    Node* node = Node::create();
    {
        RefPtr<Node> a(node);
        RefPtr<Node> b = a;
        EXPECT_EQ(node->getReferenceCount(), 3u);
        // A move hands over the reference, so the count stays at 3: pool, a and c.
        RefPtr<Node> c = std::move(b);
        EXPECT_EQ(node->getReferenceCount(), 3u);
        a = nullptr;
        EXPECT_EQ(node->getReferenceCount(), 2u);
    }
    EXPECT_EQ(node->getReferenceCount(), 1u);
}

TEST(Log, FormatsAndCaptures) {
    // Has to exist before the first message for both lines to be caught.
    ScopedLogCapture capture;
    logMessage(">>>Enter Popup %s...", "Pause");
    logMessage("%d cells", 7);
    ASSERT_EQ(capture.lines().size(), 2u);
    EXPECT_EQ(capture.lines()[0], ">>>Enter Popup Pause...");
    EXPECT_TRUE(capture.contains("7 cells"));
}

}  // namespace
}  // namespace bw::test
