// Touch and key delivery: claiming and swallowing, one-by-one before all-at-once, scene-graph
// priority, paused / hidden / off-stage nodes, and changes made from inside a handler.
#include <functional>

#include "EngineFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/Node.h"

namespace bw::test {
namespace {

// Posts touches and keys through the director and records which listeners hear them, in what
// order. Handlers append short marks to trace, so one string comparison checks order, repetition
// and silence together. SetUp puts a scene on stage first, because the nodes that carry the
// listeners hang below it. Events posted straight to the director are delivered when a frame runs,
// so such tests call frames(1) before they look. Tests that loop over cases clear trace and take
// their nodes off stage between rounds.
class InputTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }
    EventDispatcher& events() { return director()->getEventDispatcher(); }

    // Without a parent the node goes directly into the scene. z sets its drawing order among its
    // siblings, and through that its touch priority.
    Node* addNode(Node* parent = nullptr, int z = 0) {
        Node* n = Node::create();
        n->setContentSize(Size(768, 1024));
        (parent ? parent : scene_)->addChild(n, z);
        return n;
    }

    // A one-by-one listener that writes "<name><phase letter>" into the trace.
    EventListenerTouchOneByOne* oneByOne(Node* node, const std::string& name, bool claim,
                                         bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // Name and claim are copied because the handler runs long after oneByOne has returned. The
        // value returned is the claim: a listener that returns false hears no more of that touch.
        l->onTouchBegan = [=, this](Touch*, Event*) {
            trace += name + "b ";
            return claim;
        };
        l->onTouchMoved = [=, this](Touch*, Event*) { trace += name + "m "; };
        l->onTouchEnded = [=, this](Touch*, Event*) { trace += name + "e "; };
        l->onTouchCancelled = [=, this](Touch*, Event*) { trace += name + "c "; };
        events().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    EventListenerTouchAllAtOnce* allAtOnce(Node* node, const std::string& name) {
        // Builds one handler per phase, marking the phase letter and the number of touches
        // delivered together: name A with one touch gives "AB1 ". No cancel handler is set, so a
        // cancellation would leave no mark from this listener.
        auto* l = EventListenerTouchAllAtOnce::create();
        auto record = [=, this](char phase) {
            return [=, this](const std::vector<Touch*>& ts, Event*) {
                trace += name + phase + std::to_string(ts.size()) + " ";
            };
        };
        l->onTouchesBegan = record('B');
        l->onTouchesMoved = record('M');
        l->onTouchesEnded = record('E');
        events().addEventListenerWithSceneGraphPriority(l, node);
        return l;
    }

    // One finger's whole life. The small steps in x give each phase its own location.
    void stroke(int id = 1) {
        touch(TouchPhase::Began, id, Vec2(100, 100));
        touch(TouchPhase::Moved, id, Vec2(110, 100));
        touch(TouchPhase::Ended, id, Vec2(120, 100));
    }

    Scene* scene_ = nullptr;
    std::string trace;
};

TEST_F(InputTest, ClaimingAndSwallowingAgainstAnAllAtOnceListener) {
    struct Case {
        const char* name;
        bool claim, swallow;
        const char* expected;
    };
    // The popup lies above the layer and is asked first. When it claims and swallows, the layer
    // hears none of the three phases. When it claims without swallowing, both hear each phase,
    // popup first. When it declines, it drops out after "pb" and the layer gets the whole stroke.
    const Case cases[] = {
        {"claims and swallows", true, true, "pb pm pe "},
        {"claims, lets through", true, false, "pb AB1 pm AM1 pe AE1 "},
        {"declines: swallowing has no effect", false, true, "pb AB1 AM1 AE1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* layer = addNode();
        Node* popup = addNode(scene_, 1);
        allAtOnce(layer, "A");
        oneByOne(popup, "p", c.claim, c.swallow);
        trace.clear();
        stroke();
        EXPECT_EQ(trace, c.expected);
        // Off-stage nodes get no touches, so this round's listeners stay out of the next trace.
        layer->removeFromParent();
        popup->removeFromParent();
    }
}

TEST_F(InputTest, OneByOneListenersAreServedFrontMostFirst) {
    Node* back = addNode(scene_, 0);
    Node* front = addNode(scene_, 2);
    Node* middle = addNode(scene_, 1);
    Node* behindBack = addNode(back, -1);  // drawn before its parent
    Node* onBack = addNode(back, 0);       // drawn after its parent
    for (auto [node, name] : {std::pair{back, "K"}, std::pair{front, "F"}, std::pair{middle, "M"},
                              std::pair{behindBack, "H"}, std::pair{onBack, "O"}})
        oneByOne(node, name, false, false);
    // Nobody claims, so the touch visits each listener in turn. Drawing order is H, K, O, M, F: a
    // child with negative z before its parent, the parent, its other child, then z 1 and z 2.
    // Touch order is the reverse: F, M, O, K, H.
    touch(TouchPhase::Began, 1, Vec2(5, 5));
    EXPECT_EQ(trace, "Fb Mb Ob Kb Hb ");
}

TEST_F(InputTest, PausedHiddenAndOffStageNodesGetNothing) {
    Node* paused = addNode();
    Node* hiddenParent = addNode();
    Node* underHidden = addNode(hiddenParent);
    // No parent holds this node, so the RefPtr keeps it alive while its listener is registered.
    RefPtr<Node> offStage(Node::create());
    Node* live = addNode();
    // The listeners claim but do not swallow, so a missing mark comes from the state of the node
    // and not from another listener taking the touch.
    oneByOne(paused, "P", true, false);
    oneByOne(underHidden, "H", true, false);
    oneByOne(offStage.get(), "X", true, false);
    oneByOne(live, "L", true, false);
    allAtOnce(paused, "Q");
    // Pausing and hiding come after registration, so the state has to be read at delivery. H sits
    // on a visible node whose parent is hidden, which must count as hidden too.
    paused->pause();
    hiddenParent->setVisible(false);
    touch(TouchPhase::Began, 1, Vec2(5, 5));
    EXPECT_EQ(trace, "Lb ");
}

TEST_F(InputTest, AHandlerThatHidesANodeStopsTheTouchReachingIt) {
    Node* popup = addNode(scene_, 0);
    Node* button = addNode(popup);
    Node* front = addNode(scene_, 1);
    auto* hider = EventListenerTouchOneByOne::create();
    hider->onTouchBegan = [&](Touch*, Event*) {
        trace += "Fb ";
        // The front node is served first, and hiding popup also hides its child button. Visibility
        // therefore has to be checked just before each listener is called; a list of visible nodes
        // made at the start of the touch would still let "Bb" and the all-at-once mark through.
        popup->setVisible(false);
        return false;
    };
    events().addEventListenerWithSceneGraphPriority(hider, front);
    oneByOne(button, "B", true, false);
    allAtOnce(button, "A");
    touch(TouchPhase::Began, 1, Vec2(5, 5));
    EXPECT_EQ(trace, "Fb ");
    // The front listener declined and the button did not hear the beginning, so the release must
    // reach neither.
    touch(TouchPhase::Ended, 1, Vec2(5, 5));
    EXPECT_EQ(trace, "Fb ");
}

// Whatever happens to the node of a listener that claimed a touch, the listener hears the end
// or the cancellation of that touch, once. The change is made after the step named.
TEST_F(InputTest, AClaimedTouchIsAlwaysFinishedOnce) {
    // change runs after both steps, and each lambda picks the one it acts on. For a node hidden
    // after Began, the move brings "Lc" instead of "Lm" and the release adds nothing. When it is
    // hidden after the move, the release turns into the cancellation. The last case hides after
    // Began and shows again after the move: the touch was cancelled in between and must not
    // resume.
    enum Step { AfterBegan, AfterMoved };
    struct Case {
        const char* name;
        std::function<void(Step, Node* node, Node* parent, EventListener* l)> change;
        const char* expected;
    };
    const Case cases[] = {
        {"node hidden",
         [](Step s, Node* n, Node*, EventListener*) {
             if (s == AfterBegan) n->setVisible(false);
         },
         "Lb Lc "},
        {"parent hidden",
         [](Step s, Node*, Node* p, EventListener*) {
             if (s == AfterBegan) p->setVisible(false);
         },
         "Lb Lc "},
        {"node paused",
         [](Step s, Node* n, Node*, EventListener*) {
             if (s == AfterBegan) n->pause();
         },
         "Lb Lc "},
        {"node taken off stage",
         [](Step s, Node* n, Node*, EventListener*) {
             if (s == AfterBegan) n->removeFromParent();
         },
         "Lb Lc "},
        {"listener disabled",
         [](Step s, Node*, Node*, EventListener* l) {
             if (s == AfterBegan) l->setEnabled(false);
         },
         "Lb Lc "},
        {"node hidden after a move",
         [](Step s, Node* n, Node*, EventListener*) {
             if (s == AfterMoved) n->setVisible(false);
         },
         "Lb Lm Lc "},
        {"node hidden, then shown again before the release",
         [](Step s, Node* n, Node*, EventListener*) { n->setVisible(s == AfterMoved); }, "Lb Lc "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* parent = addNode();
        RefPtr<Node> node(addNode(parent));  // kept alive when taken off stage
        auto* l = oneByOne(node.get(), "L", true, false);
        // l is still read after its node has left the stage, so the test holds its own reference
        // to the listener.
        RefPtr<EventListenerTouchOneByOne> keep(l);
        trace.clear();
        touch(TouchPhase::Began, 1, Vec2(100, 100));
        c.change(AfterBegan, node.get(), parent, l);
        touch(TouchPhase::Moved, 1, Vec2(110, 100));
        c.change(AfterMoved, node.get(), parent, l);
        touch(TouchPhase::Ended, 1, Vec2(120, 100));
        EXPECT_EQ(trace, c.expected);
        // An empty list shows that the dispatcher has let go of the touch, beyond the right marks
        // being in the trace.
        EXPECT_TRUE(l->getClaimedTouches().empty());
        // The RefPtr keeps the node alive past removeFromParent, so the listener is removed by
        // hand.
        events().removeEventListener(l);
        node->removeFromParent();
        parent->removeFromParent();
    }
}

TEST_F(InputTest, EachTouchIsClaimedSeparately) {
    Node* layer = addNode();
    Node* button = addNode(scene_, 1);
    allAtOnce(layer, "A");
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(true);
    // Claims by id: of the two fingers in one event, only number 2 is taken.
    l->onTouchBegan = [](Touch* t, Event*) { return t->getId() == 2; };
    events().addEventListenerWithSceneGraphPriority(l, button);
    director()->postTouchesInDesign(TouchPhase::Began,
                                    {TouchPoint{1, Vec2(1, 1)}, TouchPoint{2, Vec2(2, 2)}});
    frames(1);
    // Touch 2 was swallowed, so the layer's call carries one touch out of the two. Swallowing
    // thins the group; it does not stop the event.
    EXPECT_EQ(trace, "AB1 ");
    ASSERT_EQ(l->getClaimedTouches().size(), 1u);
    EXPECT_EQ(l->getClaimedTouches()[0]->getId(), 2);
    director()->postTouchesInDesign(TouchPhase::Ended,
                                    {TouchPoint{1, Vec2(1, 1)}, TouchPoint{2, Vec2(2, 2)}});
    frames(1);
    // The claim ends with the touch even though this listener has no onTouchEnded handler.
    EXPECT_TRUE(l->getClaimedTouches().empty());
}

TEST_F(InputTest, TouchesCarryTheirPreviousLocation) {
    Node* layer = addNode();
    std::vector<std::pair<Vec2, Vec2>> moves;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        moves.emplace_back(t->getPreviousLocation(), t->getLocation());
    };
    events().addEventListenerWithSceneGraphPriority(l, layer);
    touch(TouchPhase::Began, 7, Vec2(10, 10));
    touch(TouchPhase::Moved, 7, Vec2(20, 15));
    touch(TouchPhase::Moved, 7, Vec2(30, 40));
    touch(TouchPhase::Moved, 8, Vec2(99, 99));  // never began: ignored
    // Finger 7 moved twice and finger 8 is ignored. In the second move the previous location is
    // that of the first move, (20, 15), and not the starting point (10, 10).
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1], std::make_pair(Vec2(20, 15), Vec2(30, 40)));
    touch(TouchPhase::Ended, 7, Vec2(30, 40));
}

TEST_F(InputTest, AFingerThatBeginsAgainCancelsItsLostTouch) {
    Node* layer = addNode();
    auto* l = oneByOne(layer, "L", true, false);
    touch(TouchPhase::Began, 1, Vec2(10, 10));
    touch(TouchPhase::Began, 1, Vec2(50, 50));  // the host never reported the end
    // The second Began for the same id first cancels the old touch and then starts a new one,
    // hence "Lc" before the second "Lb". One claim remains afterwards, not two.
    EXPECT_EQ(trace, "Lb Lc Lb ");
    EXPECT_EQ(l->getClaimedTouches().size(), 1u);
    touch(TouchPhase::Ended, 1, Vec2(50, 50));
}

TEST_F(InputTest, HandlersMayRemoveListenersAndNodes) {
    Node* front = addNode(scene_, 2);
    Node* back = addNode(scene_, 1);
    auto* backListener = oneByOne(back, "B", true, false);
    auto* frontListener = EventListenerTouchOneByOne::create();
    frontListener->onTouchBegan = [&](Touch*, Event*) {
        trace += "Fb ";
        // The back listener is next in line for this same touch, so delivery must cope with a
        // listener and node that vanish while it is going through them.
        back->removeFromParent();  // its last reference: destroyed right here
        front->removeFromParent();
        // It claims the touch although its own node has just left the scene.
        return true;
    };
    events().addEventListenerWithSceneGraphPriority(frontListener, front);
    // The pool still holds what the create calls returned. Draining it leaves the scene as the
    // nodes' owner, so removeFromParent in the handler really destroys them. The count of two
    // shows that the listeners outlive the drain.
    AutoreleasePool::current().drain();
    EXPECT_EQ(events().getListenerCount(), 2u);
    touch(TouchPhase::Began, 1, Vec2(5, 5));
    EXPECT_EQ(trace, "Fb ");
    (void)backListener;
    // Both listeners go with their nodes, and the release that follows finds nobody to call.
    EXPECT_EQ(events().getListenerCount(), 0u);
    touch(TouchPhase::Ended, 1, Vec2(5, 5));
}

TEST_F(InputTest, KeysReachKeyboardListenersInPriorityOrder) {
    Node* layer = addNode();
    auto key = [this](const char* name) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [=, this](KeyCode k, Event*) {
            trace += std::string(name) + (k == KeyCode::Back ? "<back> " : "<other> ");
        };
        l->onKeyReleased = [=, this](KeyCode, Event*) { trace += std::string(name) + "^ "; };
        return l;
    };
    // Registration order differs from the expected order on purpose. Negative fixed priorities
    // come before scene-graph listeners and positive ones after them, giving early, node, late.
    events().addEventListenerWithFixedPriority(key("late"), 1);
    events().addEventListenerWithSceneGraphPriority(key("node"), layer);
    events().addEventListenerWithFixedPriority(key("early"), -1);
    // Press and release are both queued before the frame. They arrive in that order, and the press
    // reaches all three listeners before the first one hears the release.
    director()->postKey(KeyCode::Back, true);
    director()->postKey(KeyCode::Back, false);
    frames(1);
    EXPECT_EQ(trace, "early<back> node<back> late<back> early^ node^ late^ ");
}

}  // namespace
}  // namespace bw::test
