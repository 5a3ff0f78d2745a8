// The scene graph: geometry, order, colour, stage steps, pause, removal, drawing order.
#include "engine/Node.h"

#include <functional>
#include <string>

#include "EngineFixture.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/EventDispatcher.h"
#include "engine/GridNode.h"
#include "engine/Renderer.h"

namespace bw::test {
namespace {

class NodeTest : public EngineTest {};

TEST_F(NodeTest, BoundingBoxIsTheTransformedContentInParentSpace) {
    struct Case {
        const char* name;
        Vec2 anchor;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
        Rect expected;
    };
    // Content 100 × 50 placed at (200, 300).
    const Case cases[] = {
        {"centre anchor", {0.5f, 0.5f}, 1, 1, 0, false, Rect(150, 275, 100, 50)},
        {"corner anchor", {0, 0}, 1, 1, 0, false, Rect(200, 300, 100, 50)},
        {"scaled about anchor", {0.5f, 0.5f}, 2, 0.5f, 0, false, Rect(100, 287.5f, 200, 25)},
        {"quarter turn", {0.5f, 0.5f}, 1, 1, 90, false, Rect(175, 250, 50, 100)},
        {"ignores anchor", {0.5f, 0.5f}, 1, 1, 0, true, Rect(200, 300, 100, 50)},
        {"negative scale", {0, 0}, -1, 1, 0, false, Rect(100, 300, 100, 50)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setContentSize(Size(100, 50));
        n->setPosition(200, 300);
        n->setAnchorPoint(c.anchor);
        n->setScale(c.scaleX, c.scaleY);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        expectNear(n->getBoundingBox(), c.expected);
    }
}

TEST_F(NodeTest, RotationIsClockwiseAndConversionsRoundTrip) {
    Node* parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);
    Node* child = Node::create();
    child->setPosition(10, 0);
    child->setScale(2);
    parent->addChild(child);
    // Parent's +x points down the screen after a clockwise quarter turn.
    expectNear(child->convertToWorldSpace(Vec2(0, 0)), Vec2(100, 90));
    expectNear(child->convertToWorldSpace(Vec2(1, 0)), Vec2(100, 88));
    const Vec2 world(123, 45);
    expectNear(child->convertToWorldSpace(child->convertToNodeSpace(world)), world);
    child->setContentSize(Size(20, 20));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    expectNear(child->convertToNodeSpaceAR(child->convertToWorldSpace(Vec2(10, 10))), Vec2(0, 0));
}

TEST_F(NodeTest, ChildrenKeepZOrderAndArrivalOrderAmongEquals) {
    Node* parent = Node::create();
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1, 10);
    parent->addChild(b, 0, 20);
    parent->addChild(c, 1, 30);
    parent->addChild(d, -1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, b, a, c}));
    b->setLocalZOrder(1);  // a reordered node goes last among its new equals
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{d, a, c, b}));
    EXPECT_EQ(parent->getChildByTag(30), c);
    EXPECT_EQ(parent->getChildByTag(99), nullptr);
    c->setName("c");
    EXPECT_EQ(parent->getChildByName("c"), c);
}

// A parent that loses many children at once (damage numbers rising off a busy field): the
// rest keep their order, count and tags, and adding, reordering and finding work around the
// removed ones, whichever way the list is read next.
TEST_F(NodeTest, ManyRemovalsKeepTheRestInOrder) {
    Node* parent = Node::create();
    std::vector<RefPtr<Node>> kids;
    for (int i = 0; i < 300; ++i) {
        Node* n = Node::create();
        parent->addChild(n, i % 3, i);  // z 0, 1, 2 in turn, tags 0..299
        kids.emplace_back(n);
    }
    Node* stranger = Node::create();
    parent->removeChild(stranger, true);  // not a child: nothing happens
    std::vector<Node*> expected;
    for (int z = 0; z < 3; ++z)
        for (int i = z; i < 300; i += 3)
            if (i % 4 != 0) expected.push_back(kids[static_cast<std::size_t>(i)].get());
    for (int i = 0; i < 300; i += 4) {
        kids[static_cast<std::size_t>(i)]->removeFromParent();
        kids[static_cast<std::size_t>(i)]->removeFromParent();  // twice: the second does nothing
    }
    EXPECT_EQ(parent->getChildrenCount(), 225u);
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByTag(9), kids[9].get());
    EXPECT_EQ(kids[8]->getParent(), nullptr);
    EXPECT_EQ(parent->getChildren(), expected);

    // More holes, then an insertion, a reordering and a removal before the list is read.
    kids[1]->removeFromParent();
    kids[2]->removeFromParent();
    Node* late = Node::create();
    parent->addChild(late, 1, 1000);
    kids[3]->setLocalZOrder(2);
    kids[5]->removeFromParent();
    std::vector<Node*> now;
    for (int z = 0; z < 3; ++z) {
        for (int i = z; i < 300; i += 3) {
            if (i % 4 == 0 || i == 1 || i == 2 || i == 3 || i == 5) continue;
            now.push_back(kids[static_cast<std::size_t>(i)].get());
        }
        if (z == 1) now.push_back(late);
        if (z == 2) now.push_back(kids[3].get());
    }
    EXPECT_EQ(parent->getChildrenCount(), now.size());
    EXPECT_EQ(parent->getChildren(), now);
    parent->removeAllChildren();
    EXPECT_EQ(parent->getChildrenCount(), 0u);
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(NodeTest, OpacityAndColourCascadeOnlyWhenEnabled) {
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    child->setOpacity(200);
    parent->setOpacity(100);
    parent->setColor(Color3B(255, 0, 128));
    EXPECT_EQ(child->getDisplayedOpacity(), 200);
    EXPECT_EQ(child->getDisplayedColor(), Color3B::kWhite);

    parent->setCascadeOpacityEnabled(true);
    parent->setCascadeColorEnabled(true);
    EXPECT_EQ(child->getDisplayedOpacity(), 200 * 100 / 255);
    EXPECT_EQ(child->getDisplayedColor(), Color3B(255, 0, 128));
    EXPECT_EQ(child->getOpacity(), 200);  // its own value is untouched

    Node* late = Node::create();
    parent->addChild(late);
    EXPECT_EQ(late->getDisplayedOpacity(), 100);
}

TEST_F(NodeTest, StageStepsFollowTheRunningScene) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    EXPECT_FALSE(child->isRunning());
    scene->addChild(parent);
    EXPECT_TRUE(parent->isRunning());
    EXPECT_TRUE(child->isRunning());
    parent->removeFromParentAndCleanup(false);
    EXPECT_FALSE(child->isRunning());
}

TEST_F(NodeTest, CallbacksAndActionsOfAnOffStageNodeWaitUntilItEnters) {
    Scene* scene = runScene();
    RefPtr<Node> node(Node::create());  // off stage, so nothing else keeps it
    int ticks = 0;
    node->schedule([&](float) { ++ticks; }, "tick");
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    frames(3);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(node->getPositionX(), 0);
    scene->addChild(node.get());
    frames(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_NEAR(node->getPositionX(), 3.0f, 1e-3f);
}

TEST_F(NodeTest, PauseStopsTheNodeButNotItsChildren) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);

    struct Counts {
        int ticks = 0, touches = 0;
    } p, c;
    for (auto [node, counts] : {std::pair{parent, &p}, std::pair{child, &c}}) {
        Counts* k = counts;
        node->setContentSize(Size(768, 1024));
        node->schedule([k](float) { ++k->ticks; }, "tick");
        node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [k](Touch*, Event*) {
            ++k->touches;
            return false;
        };
        director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(listener, node);
    }

    parent->pause();
    frames(6);
    tap(Vec2(10, 10));
    EXPECT_EQ(p.ticks, 0);
    EXPECT_EQ(p.touches, 0);
    EXPECT_EQ(parent->getPositionX(), 0);
    EXPECT_EQ(c.ticks, 8);
    EXPECT_EQ(c.touches, 1);
    EXPECT_NEAR(child->getPositionX(), 8.0f, 1e-3f);

    parent->resume();
    frames(1);
    EXPECT_EQ(p.ticks, 1);
    EXPECT_NEAR(parent->getPositionX(), 1.0f, 1e-3f);
}

TEST_F(NodeTest, RemovalWithCleanupStopsEverythingBelow) {
    Scene* scene = runScene();
    Node* parent = Node::create();
    Node* child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    RefPtr<Node> keepParent(parent);
    int ticks = 0;
    child->schedule([&](float) { ++ticks; }, "tick");
    child->runAction(MoveBy::create(1.0f, Vec2(60, 0)));

    parent->removeFromParentAndCleanup(false);
    scene->addChild(parent);  // without cleanup everything comes back on stage
    frames(1);
    EXPECT_EQ(ticks, 1);

    parent->removeFromParentAndCleanup(true);
    EXPECT_EQ(child->getNumberOfRunningActions(), 0u);
    EXPECT_FALSE(child->isScheduled("tick"));
    scene->addChild(parent);
    frames(5);
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeTest, ScenesAndLayersCoverTheWindow) {
    LayerColor* layer = LayerColor::create(Color4B(0, 0, 0, 125));
    EXPECT_EQ(layer->getContentSize(), Size(768, 1024));
    EXPECT_EQ(layer->getOpacity(), 125);
    EXPECT_EQ(layer->getDisplayedColor4B(), Color4B(0, 0, 0, 125));
    layer->setPosition(0, 0);
    expectNear(layer->getBoundingBox(), Rect(0, 0, 768, 1024));
    EXPECT_EQ(LayerColor::create(Color4B(1, 2, 3, 4), 10, 20)->getContentSize(), Size(10, 20));
    EXPECT_EQ(Scene::create()->getContentSize(), Size(768, 1024));
}

TEST_F(NodeTest, GridNodeHoldsAndClearsItsGrid) {
    GridNode* grid = GridNode::create();
    EXPECT_EQ(grid->getGrid(), nullptr);
    grid->setGrid(Grid::create(10, 12));
    ASSERT_NE(grid->getGrid(), nullptr);
    EXPECT_EQ(grid->getGrid()->getRows(), 12);
    grid->setGrid(nullptr);
    EXPECT_EQ(grid->getGrid(), nullptr);
}

// Records the order nodes draw in, by tag, with their world origin.
class RecordingRenderer : public Renderer {
  public:
    std::vector<int> drawn;
    std::vector<Vec2> origins;
};

class TaggedNode : public Node {
  public:
    static TaggedNode* create(int tag, RecordingRenderer* r) {
        auto* n = new TaggedNode();
        n->setTag(tag);
        n->recorder_ = r;
        n->autorelease();
        return n;
    }
    void draw(Renderer&, const AffineTransform& t, float) override {
        recorder_->drawn.push_back(getTag());
        recorder_->origins.push_back(t.apply(Vec2(0, 0)));
    }

  protected:
    RecordingRenderer* recorder_ = nullptr;
};

TEST_F(NodeTest, VisitDrawsBackToFrontAndSkipsHiddenBranches) {
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    Scene* scene = runScene();
    TaggedNode* root = TaggedNode::create(1, &renderer);
    root->setPosition(100, 0);
    scene->addChild(root);
    root->addChild(TaggedNode::create(2, &renderer), 0);
    root->addChild(TaggedNode::create(3, &renderer), -1);
    TaggedNode* hidden = TaggedNode::create(4, &renderer);
    hidden->addChild(TaggedNode::create(5, &renderer));
    hidden->setVisible(false);
    root->addChild(hidden, 2);
    TaggedNode* moved = TaggedNode::create(6, &renderer);
    moved->setPosition(5, 7);
    root->addChild(moved, 1);
    frames(1);
    EXPECT_EQ(renderer.drawn, (std::vector<int>{3, 1, 2, 6}));
    expectNear(renderer.origins.back(), Vec2(105, 7));
}

// A node whose draw removes itself and siblings before and after it, as a custom draw (or
// anything it calls) may: the rest of the list is still drawn, and nothing removed is
// destroyed while its draw is running.
class SelfRemovingNode : public TaggedNode {
  public:
    static SelfRemovingNode* create(int tag, RecordingRenderer* r) {
        auto* n = new SelfRemovingNode();
        n->setTag(tag);
        n->recorder_ = r;
        n->autorelease();
        return n;
    }
    std::vector<Node*> alsoRemove;
    void draw(Renderer& renderer, const AffineTransform& t, float z) override {
        for (Node* n : alsoRemove) n->removeFromParentAndCleanup(true);
        removeFromParentAndCleanup(true);
        // Still alive: the tag and the recorder are read after the removal.
        TaggedNode::draw(renderer, t, z);
    }
};

TEST_F(NodeTest, RemovalDuringDrawSkipsTheGoneAndDrawsTheRest) {
    RecordingRenderer renderer;
    director()->setRenderer(&renderer);
    Scene* scene = runScene();
    Node* root = Node::create();
    scene->addChild(root);
    TaggedNode* earlier = TaggedNode::create(1, &renderer);
    SelfRemovingNode* drawing = SelfRemovingNode::create(2, &renderer);
    TaggedNode* later = TaggedNode::create(3, &renderer);
    TaggedNode* last = TaggedNode::create(4, &renderer);
    for (Node* n : {static_cast<Node*>(earlier), static_cast<Node*>(drawing),
                    static_cast<Node*>(later), static_cast<Node*>(last)})
        root->addChild(n);
    drawing->alsoRemove = {earlier, later};
    AutoreleasePool::current().drain();  // the parent holds the only reference
    frames(1);
    EXPECT_EQ(renderer.drawn, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(root->getChildrenCount(), 1u);
    renderer.drawn.clear();
    frames(1);
    EXPECT_EQ(renderer.drawn, (std::vector<int>{4}));
}


// A draw that removes a node drawn before it and then has that node's parent's list read or
// grown (a look-up by tag or name, a new child on top or below), or that only adds one before
// itself: the list closes its holes or shifts then, and the children still to be drawn must
// neither be skipped nor drawn twice. The drawing node
// is a sibling of the removed one, or their parent drawing between its children below z 0 and
// the rest.
class RemoveThenTouchNode : public TaggedNode {
  public:
    static RemoveThenTouchNode* create(int tag, RecordingRenderer* r) {
        auto* n = new RemoveThenTouchNode();
        n->setTag(tag);
        n->recorder_ = r;
        n->autorelease();
        return n;
    }
    Node* parent = nullptr;   // whose list changes
    Node* earlier = nullptr;  // removed first, unless null
    std::function<void(Node* parent)> then;
    void draw(Renderer& renderer, const AffineTransform& t, float z) override {
        TaggedNode::draw(renderer, t, z);
        if (!then) return;
        if (earlier) earlier->removeFromParentAndCleanup(true);
        then(parent);
        then = nullptr;
    }
};

TEST_F(NodeTest, RemovalDuringDrawThenAListChangeDrawsEveryNodeOnce) {
    struct Case {
        const char* name;
        std::function<void(Node*)> then;
        bool removes = true;
    };
    const Case cases[] = {
        {"a look-up by tag", [](Node* parent) { parent->getChildByTag(4); }},
        {"a look-up by name", [](Node* parent) { parent->getChildByName("none"); }},
        {"the children read", [](Node* parent) { parent->getChildren(); }},
        {"a new child on top", [](Node* parent) { parent->addChild(Node::create(), 5); }},
        {"a new child below", [](Node* parent) { parent->addChild(Node::create(), -5); }},
        {"a new child below, nothing removed",
         [](Node* parent) { parent->addChild(Node::create(), -5); }, false},
    };
    for (const bool parentDraws : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (parentDraws ? ", the parent drawing" : ""));
            RecordingRenderer renderer;
            director()->setRenderer(&renderer);
            Scene* scene = runScene();
            RemoveThenTouchNode* drawing = RemoveThenTouchNode::create(2, &renderer);
            TaggedNode* first = TaggedNode::create(1, &renderer);
            Node* root = parentDraws ? static_cast<Node*>(drawing) : Node::create();
            scene->addChild(root);
            // Sibling: 1 2 3 4 at z 0. Parent 2: 1 below z 0, then 3 and 4.
            root->addChild(first, parentDraws ? -1 : 0);
            if (!parentDraws) root->addChild(drawing);
            root->addChild(TaggedNode::create(3, &renderer));
            root->addChild(TaggedNode::create(4, &renderer));
            drawing->parent = root;
            drawing->earlier = c.removes ? first : nullptr;
            drawing->then = c.then;
            frames(1);
            EXPECT_EQ(renderer.drawn, (std::vector<int>{1, 2, 3, 4}));
            director()->setRenderer(nullptr);
        }
    }
}

}  // namespace
}  // namespace bw::test
