// The element on the shipped pack and fonts: its pictures, the movement stages and moves, hits
// and their numbers, poison ticks and attack clocks, the transformations, reaching the bottom
// and the death with its score. Fixed 1/60 s frames and a seeded generator; the links to the
// sound pool, the effects and the manager are recorded by a stand-in.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/FileUtils.h"
#include "engine/FloatingTexts.h"
#include "engine/Label.h"
#include "engine/ParticleSystem.h"
#include "engine/ProgressTimer.h"
#include "engine/Random.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "tests/unit/engine/EngineFixture.h"

namespace {

using bw::Vec2;

// The whole-number bounds in the tests are fractions of this size with the fraction of a point
// dropped: 0.1 x 768 = 76.8 gives 76, 0.9 x 768 = 691.2 gives 691, 0.7 x 1024 = 716.8 gives 716.
constexpr float kW = 768, kH = 1024;

// What the element asked of the layers above it.
struct Calls {
    std::vector<std::string> sounds;
    int tints = 0;
    std::vector<float> quakes;
    // One playParticleEffect call. The texts are copied; the system is a plain pointer whose node
    // belongs to the parent it was added to, so read it only while that node is still in the tree.
    struct Particles {
        std::string plist, texture;
        float duration = 0;
        bool removeOnFinish = false;
        bw::ParticleSystem* system = nullptr;
    };
    std::vector<Particles> particles;
    // Plain pointers too, owned by the scene tree. A test that steps past the end of the smoke has
    // to take its own RefPtr first.
    std::vector<bw::Node*> smokes;
};

// Storage that lends the manager a distinct, aligned, non-null address. No GameManager is ever
// built in it, so the links may compare or ignore the reference they get but must not read through
// it.
alignas(64) unsigned char managerStandIn[64];
GameManager* fakeManager() {
    return reinterpret_cast<GameManager*>(managerStandIn);
}

class ElementBehaviourTest : public bw::test::EngineTest {
  protected:
    void SetUp() override {
        // Pack and fonts stay for the whole program, made before the leak baseline.
        ASSERT_TRUE(bw::test::loadGameContent({"images_pack_0.plist"},
                                              {"font_default.fnt", "font_yellow.fnt", "font_white.fnt"}));
        // The base fixture starts only after the content is loaded, and the engine state below is
        // built only after the base is up. A failed load leaves SetUp at the ASSERT, with none of
        // this done.
        EngineTest::SetUp();
        CommonGame::newGameSword();
        CommonGame::gManager = fakeManager();
        // The element rolls its colour, shape, position and speeds at random. With one seed for
        // each test, a failure comes back the same way on the next run.
        bw::seedRandom(20261223);
        scene_ = runScene();

        // The lambdas capture this fixture, and setLinks is static, so they would outlive the test
        // that installed them. TearDown has to clear them before the fixture is destroyed.
        GameElement::Links links;
        links.addToSoundPool = [this](const std::string& name) { calls_.sounds.push_back(name); };
        links.tintTrigger = [this](GameManager& m) {
            EXPECT_EQ(&m, fakeManager());
            ++calls_.tints;
        };
        links.animationEarthQuake = [this](GameManager&, float seconds) {
            calls_.quakes.push_back(seconds);
        };
        // Builds a real, small system instead of loading the plist, because the element goes on to
        // work on the returned pointer: the death test finds order 27 and an emission rate on it,
        // where this code leaves order 9 and sets no rate.
        links.playParticleEffect = [this](bw::Node* parent, Vec2 at, const char* plist,
                                          const char* texture, float duration, bool remove) {
            bw::ParticleDesc desc;
            desc.maxParticles = 8;
            bw::ParticleSystem* system = bw::ParticleSystem::createWithDesc(desc);
            system->setPosition(at);
            parent->addChild(system, 9);
            system->setDuration(duration);
            system->setAutoRemoveOnFinish(remove);
            calls_.particles.push_back({plist, texture, duration, remove, system});
            return system;
        };
        // The smoke is a bare sprite. The element gets it back and runs the turn and the fade on
        // it, so it must be a live node attached to the given parent.
        links.playSmokePuff = [this](bw::Node* parent, Vec2 at, float scale) -> bw::Node* {
            bw::Sprite* smoke = bw::Sprite::create();
            smoke->setPosition(at);
            smoke->setScale(scale);
            parent->addChild(smoke, 9);
            calls_.smokes.push_back(smoke);
            return smoke;
        };
        GameElement::setLinks(std::move(links));
    }

    void TearDown() override {
        // Links go first, while the calls_ they write to still exists. The director then drops the
        // scene, the pool lets go of what was autoreleased and the textures follow, all before the
        // base TearDown closes the test.
        GameElement::setLinks({});
        CommonGame::gManager = nullptr;
        CommonGame::newGameSword();
        director()->reset();
        bw::AutoreleasePool::current().drain();
        bw::TextureCache::getInstance()->removeAllTextures();
        EngineTest::TearDown();
    }

    bw::RefPtr<GameElement> make(int level = 1) {
        // The level is global and is set before create(). A later make() without an argument puts
        // it back to 1, also for elements already made, so transform an element before making the
        // next one if its level matters.
        CommonGame::mLevel = level;
        return GameElement::create(scene_);
    }

    // Frames until `done` holds (at most `limit`); the number of frames stepped.
    template <class Pred>
    static int stepUntil(Pred done, int limit = 6000) {
        // The predicate is asked before each step, so a condition that already holds costs 0
        // frames. Running into the limit is not reported as a failure: 6000 frames are 100 s, and
        // the caller must check the state it waited for.
        int n = 0;
        while (!done() && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }

    // The floating numbers on show in the scene, oldest first.
    std::vector<bw::FloatingTexts::Item> numbersInScene() const {
        // Looks only at direct children of the scene and copies each item out, so the result is a
        // snapshot. Tests call this again after stepping to see new positions and opacities.
        std::vector<bw::FloatingTexts::Item> found;
        for (bw::Node* child : scene_->getChildren())
            if (auto* numbers = dynamic_cast<bw::FloatingTexts*>(child))
                for (std::size_t i = 0; i < numbers->size(); ++i) found.push_back(numbers->item(i));
        return found;
    }

    static bool shows(const bw::Sprite* sprite, const std::string& frameName) {
        bw::SpriteFrame* frame =
            bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        // A name that is missing from the pack gives a null frame and counts as not shown, so a
        // wrong name fails the expectation instead of crashing in isFrameDisplayed.
        return frame && sprite->isFrameDisplayed(frame);
    }

    bw::Scene* scene_ = nullptr;
    Calls calls_;
};

// --- pictures ---

TEST_F(ElementBehaviourTest, ANewElementIsBuiltFromItsColourAndShapeAboveTheScreen) {
    auto e = make();
    bw::Sprite* box = e->getSpriteElement();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getParent(), scene_);
    EXPECT_EQ(box->getLocalZOrder(), 5);
    EXPECT_FLOAT_EQ(box->getPositionY(), kH * 1.1f);
    EXPECT_GE(box->getPositionX(), 76);
    EXPECT_LE(box->getPositionX(), 691);
    const int colour = e->getElementColorType();
    EXPECT_TRUE(shows(box, "playing/container/element/" + std::to_string(colour) + ".png"));
    const bw::Size size = box->getContentSize();
    ASSERT_GT(size.width, 0);
    // Children are placed in the container's own coordinates, whose origin is its lower left
    // corner. Half its content size is therefore its middle, wherever the container stands on the
    // screen.
    const Vec2 centre(size.width * 0.5f, size.height * 0.5f);

    bw::Sprite* glow = e->getSpriteElementGlow();
    EXPECT_EQ(glow->getParent(), box);
    EXPECT_EQ(glow->getLocalZOrder(), -1);
    EXPECT_FALSE(glow->isVisible());
    EXPECT_TRUE(shows(glow, "playing/container/element_glow/" + std::to_string(colour) + ".png"));
    bw::test::expectNear(glow->getPosition(), centre);

    bw::Sprite* shape = e->getSpriteElementShape();
    EXPECT_EQ(shape->getParent(), box);
    EXPECT_EQ(shape->getLocalZOrder(), 3);
    EXPECT_TRUE(shows(shape, e->_getShapeName()));
    bw::test::expectNear(shape->getPosition(), centre);

    bw::Label* life = e->getLblElementLife();
    ASSERT_NE(life, nullptr);
    EXPECT_EQ(life->getParent(), box);
    EXPECT_EQ(life->getLocalZOrder(), 1);
    EXPECT_EQ(life->getBMFontFilePath(), "font_yellow.fnt");
    EXPECT_EQ(life->getString(), Common::getScoreWithFormat(e->getElementLife()));
    EXPECT_FLOAT_EQ(life->getScale(), 0.5f);
    EXPECT_FALSE(life->isVisible());
    // The negative y puts the number below the container's lower edge, by 15% of its height: 15
    // points for a container 100 points tall.
    bw::test::expectNear(life->getPosition(), Vec2(size.width * 0.5f, -size.height * 0.15f));

    bw::ProgressTimer* bar = e->getElementLifePointProgress();
    EXPECT_EQ(bar->getParent(), box);
    EXPECT_EQ(bar->getLocalZOrder(), 2);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_EQ(bar->getPercentage(), 100);
    // With the midpoint at the left and a change rate of (1, 0), the bar shrinks in width only and
    // empties towards its left end.
    bw::test::expectNear(bar->getMidpoint(), Vec2(0, 0));
    bw::test::expectNear(bar->getBarChangeRate(), Vec2(1, 0));
    bw::test::expectNear(bar->getPosition(), Vec2(size.width * 0.5f, size.height));
    EXPECT_TRUE(shows(bar->getSprite(), "playing/others/playing_bar_life_point_inner.png"));
    ASSERT_EQ(bar->getChildrenCount(), 1u);
    auto* outer = static_cast<bw::Sprite*>(bar->getChildren().front());
    // The outer frame is a child of the bar with a negative order, so it is drawn behind the fill.
    EXPECT_EQ(outer->getLocalZOrder(), -1);
    EXPECT_TRUE(shows(outer, "playing/others/playing_bar_life_point_outer.png"));

    // Not moving until the manager starts it.
    frames(30);
    EXPECT_FLOAT_EQ(box->getPositionY(), kH * 1.1f);
    EXPECT_EQ(e->getMovingStatus(), 1);
}

TEST_F(ElementBehaviourTest, LatestConfigShapeShowsRestoredPropertiesAndTheLifeForThreeSeconds) {
    // The properties are set one by one, with no transformation, so none of the pictures has
    // followed yet. updateLatestConfigShape alone has to bring them into line.
    auto e = make();
    // As the save codec restores an attacking child of colour 3 with shape 20.
    e->setElementColorType(3);
    e->setElementShapeType(20);
    e->setElementLifeMax(40);
    e->setElementLife(10);
    e->setIsElementAttack(true);
    e->updateLatestConfigShape();
    e->updateLatestConfigShape();  // again: still one step behind the others

    bw::Sprite* box = e->getSpriteElement();
    EXPECT_TRUE(shows(box, "playing/container/element_attack/3.png"));
    // An ordinary container stands at order 5 and an attacking child at 4. The second call above
    // would give 3 if the order were lowered relative to its current value instead of being worked
    // out afresh.
    EXPECT_EQ(box->getLocalZOrder(), 4);
    EXPECT_TRUE(shows(e->getSpriteElementGlow(), "playing/container/element_glow/3.png"));
    EXPECT_FALSE(e->getSpriteElementGlow()->isVisible());
    EXPECT_TRUE(shows(e->getSpriteElementShape(), "playing/shape/star.png"));
    EXPECT_EQ(e->getLblElementLife()->getString(), "10");
    // The bar shows life over maximum: 10 of 40 is 25%.
    EXPECT_FLOAT_EQ(e->getElementLifePointProgress()->getPercentage(), 25);
    EXPECT_TRUE(e->getLblElementLife()->isVisible());
    EXPECT_TRUE(e->getElementLifePointProgress()->isVisible());

    // Three seconds are 180 frames. Checking after 179 and again one frame later pins both the
    // earliest and the latest moment of hiding.
    frames(179);
    EXPECT_TRUE(e->getElementLifePointProgress()->isVisible());
    frames(1);
    EXPECT_FALSE(e->getLblElementLife()->isVisible());
    EXPECT_FALSE(e->getElementLifePointProgress()->isVisible());

    // A veteran shows its glow; an ordinary container keeps the plain picture.
    auto v = make();
    v->setElementColorType(5);
    v->setIsElementVeteran(true);
    v->updateLatestConfigShape();
    EXPECT_TRUE(v->getSpriteElementGlow()->isVisible());
    EXPECT_TRUE(shows(v->getSpriteElement(), "playing/container/element/5.png"));
    EXPECT_EQ(v->getSpriteElement()->getLocalZOrder(), 5);
}

TEST_F(ElementBehaviourTest, SortingPutsTheLowestElementFirst) {
    // The RefPtrs keep the elements alive, while std::sort works on the plain pointers that
    // sortAscending compares. Dropping held would leave the second vector dangling.
    std::vector<bw::RefPtr<GameElement>> held;
    std::vector<GameElement*> elements;
    for (float y : {500.0f, 120.0f, 900.0f, 300.0f}) {
        held.push_back(make());
        held.back()->getSpriteElement()->setPositionY(y);
        elements.push_back(held.back().get());
    }
    std::sort(elements.begin(), elements.end(), GameElement::sortAscending);
    std::vector<float> ys;
    for (GameElement* e : elements) ys.push_back(e->getSpriteElement()->getPositionY());
    EXPECT_EQ(ys, (std::vector<float>{120, 300, 500, 900}));
}

// --- movement ---

TEST_F(ElementBehaviourTest, MoveDurationIsDistanceOverSpeedSlowedByPoisonAndBossHood) {
    auto e = make();
    // From (0, 0) to (60, 80) is 100 points, which at speed 50 takes 2 s. Poison multiplies the
    // time by 1.5 and being a boss by 1.25, and the two combine: 2 x 1.5 x 1.25 = 3.75 s.
    struct Row {
        bool poison, boss;
        float seconds;
    } rows[] = {
        {false, false, 2.0f}, {true, false, 3.0f}, {false, true, 2.5f}, {true, true, 3.75f}};
    for (const Row& row : rows) {
        e->setOnBadStatusPoison(row.poison);
        e->setIsBoss(row.boss);
        EXPECT_FLOAT_EQ(e->_getMoveDuration(Vec2(0, 0), Vec2(60, 80), 50), row.seconds)
            << row.poison << row.boss;
    }
}

TEST_F(ElementBehaviourTest, AnOrdinaryElementDescendsInTwoStepsAndHitsThePlayer) {
    auto e = make();
    // Maximum and remaining life differ on purpose, so that the damage to the player shows which
    // of the two was used.
    e->setElementLifeMax(80);
    e->setElementLife(10);
    CommonGame::mLifePoint = 100;
    bw::Sprite* box = e->getSpriteElement();

    const Vec2 start = box->getPosition();
    e->startMoving();
    EXPECT_EQ(e->getMovingStatus(), 2);
    EXPECT_FALSE(e->isOnStopping());
    ASSERT_NE(box->getActionByTag(10), nullptr) << "moves run under tagMove";
    // The element rests at stage 3 after the first descent and does not go on by itself; the
    // second startMoving below begins the final one.
    const int step1 = stepUntil([&] { return e->getMovingStatus() == 3; });
    EXPECT_TRUE(e->isOnStopping());
    const Vec2 rest = box->getPosition();
    EXPECT_GE(rest.x, 76);
    EXPECT_LE(rest.x, 691);
    EXPECT_GE(rest.y, 512);
    EXPECT_LE(rest.y, 716);
    const float expected = start.distance(rest) / e->getElementSpeedMoveStep1();
    // A move can end only on a whole frame, so the measured time may exceed the exact one by up to
    // a frame. The half frame on top covers rounding.
    EXPECT_NEAR(step1 / 60.0f, expected, 1.5f / 60.0f);

    e->startMoving();
    EXPECT_EQ(e->getMovingStatus(), 4);
    // getIsOnRemove turns true in the frame in which the element touches the bottom. Sound, tint
    // and quake are due at once, while the loss of life waits for the fade.
    stepUntil([&] { return e->getIsOnRemove(); });
    EXPECT_FLOAT_EQ(box->getPositionY(), 0);
    EXPECT_GE(box->getPositionX(), 192);
    EXPECT_LE(box->getPositionX(), 576);
    EXPECT_EQ(calls_.sounds, (std::vector<std::string>{"element_attack.mp3"}));
    EXPECT_EQ(calls_.tints, 1);
    EXPECT_EQ(calls_.quakes, (std::vector<float>{0.175f}));
    EXPECT_FALSE(e->getLblElementLife()->isVisible());
    EXPECT_EQ(box->getActionByTag(10), nullptr);

    // The maximum life, not what is left, after the half-second fade.
    frames(29);
    EXPECT_EQ(CommonGame::mLifePoint, 100);
    EXPECT_FALSE(e->getIsReadyForCleanup());
    frames(1);
    // 100 less the maximum of 80 leaves 20; the remaining life of 10 would have left 90.
    EXPECT_EQ(CommonGame::mLifePoint, 20);
    EXPECT_TRUE(e->getIsReadyForCleanup());
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(e->getSpriteElementShape()->getDisplayedColor(), bw::Color3B(255, 0, 0));
    EXPECT_EQ(e->getSpriteElementShape()->getOpacity(), 0);
    const auto labels = numbersInScene();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0].text, "80");
    EXPECT_EQ(labels[0].fontFile, "font_default.fnt");
    EXPECT_FLOAT_EQ(labels[0].scale, 0.8f);

    // Too late for hits, and the life may go below zero.
    e->attackElement(5, false, true);
    // Once the element is on its way out, attackElement changes nothing: the life stays at 10
    // instead of dropping to 5.
    EXPECT_EQ(e->getElementLife(), 10);
    auto second = make();
    // 20 - 37.5 is -17.5, and the whole-number player life keeps -17. The fraction is cut towards
    // zero, and the result is not held at 0.
    second->setElementLifeMax(37.5f);
    second->reachBottom();
    frames(30);
    EXPECT_EQ(CommonGame::mLifePoint, -17);
}

TEST_F(ElementBehaviourTest, StoppingMapsTheStageAndTheNextStartIsAFreshMoveFromHere) {
    // Each stage under way falls back to the resting stage it can be started from again: 2 to 1, 4
    // to 3, and 5 or 6 to 7. Resting stages map to themselves, so stopping twice does no harm.
    const std::pair<int, int> map[] = {{1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 7}, {6, 7}, {7, 7}};
    auto e = make();
    for (auto [from, to] : map) {
        e->setMovingStatus(from);
        e->stopMoving();
        EXPECT_EQ(e->getMovingStatus(), to) << from;
    }

    // Cut short in the final descent: stage 3 where it stands, then a new final descent.
    e->setMovingStatus(3);
    e->startMoving();
    frames(20);
    e->stopMoving();
    EXPECT_EQ(e->getMovingStatus(), 3);
    const Vec2 stopped = e->getSpriteElement()->getPosition();
    // Twenty more frames with no change of place show that the move action is really gone and not
    // just hidden behind the stage number.
    frames(20);
    bw::test::expectNear(e->getSpriteElement()->getPosition(), stopped);
    e->startMoving();
    EXPECT_EQ(e->getMovingStatus(), 4);
    frames(1);
    EXPECT_LT(e->getSpriteElement()->getPositionY(), stopped.y);
    // The new descent starts from where the element stopped. In one frame it may cover only a few
    // points; a larger drop would mean it had jumped to some other starting place.
    EXPECT_GT(e->getSpriteElement()->getPositionY(), stopped.y - 5);

    // Stage 7 of an ordinary element starts nothing.
    auto idle = make();
    // Stage 7 is the rest between two wander moves, which only bosses and veterans make. An
    // ordinary element put there has no next move, so no action appears under tagMove.
    idle->setMovingStatus(7);
    idle->startMoving();
    EXPECT_EQ(idle->getSpriteElement()->getActionByTag(10), nullptr);
}

TEST_F(ElementBehaviourTest, BossesAndVeteransWanderInTheTwoBandsForEver) {
    for (bool boss : {true, false}) {
        SCOPED_TRACE(boss ? "boss" : "veteran");
        auto e = make(6);
        // The transformation comes before startMoving, because the kind decides which moves are
        // started. Wandering begins directly at stage 5 or 6, with no first descent.
        boss ? e->transformToBoss() : e->transformToElementVeteran();
        e->startMoving();
        int upper = 0, lower = 0;
        // Each start picks a band at random, so several moves are needed to see both. The seed set
        // in SetUp makes the outcome of the two checks after the loop repeatable.
        for (int move = 0; move < 8; ++move) {
            const int stage = e->getMovingStatus();
            ASSERT_TRUE(stage == 5 || stage == 6) << stage;
            (stage == 5 ? upper : lower)++;
            stepUntil([&] { return e->isOnStopping(); });
            ASSERT_EQ(e->getMovingStatus(), 7);
            const Vec2 at = e->getSpriteElement()->getPosition();
            EXPECT_GE(at.x, 192);
            EXPECT_LE(at.x, 576);
            // Stage 5 stands for the upper band and 6 for the lower. The stage is read before
            // stepping, because on arrival both turn into 7 and no longer tell where the move
            // went.
            if (stage == 5) {
                EXPECT_GE(at.y, 768);
                EXPECT_LE(at.y, 819);
            } else {
                EXPECT_GE(at.y, 563);
                EXPECT_LE(at.y, 614);
            }
            e->startMoving();
        }
        EXPECT_GT(upper, 0);
        EXPECT_GT(lower, 0);
        EXPECT_FALSE(e->getIsOnRemove());
        EXPECT_TRUE(calls_.sounds.empty()) << "a wanderer never reaches the bottom";
    }
}

TEST_F(ElementBehaviourTest, AnAttackingChildPopsOutOfItsParentAndJumpsToTheBottom) {
    CommonGame::mLifePoint = 100;
    auto child = make(10);
    // The child keeps its own shape and strength and takes only the given colour. Both are noted
    // before the transformation for the comparison below.
    const int shape = child->getElementShapeType();
    const int strength = child->getElementType();
    child->transformToElementAttack(Vec2(400, 700), 2);
    EXPECT_TRUE(child->getIsElementAttack());
    EXPECT_EQ(child->getElementLifeMax(), 12.0f);
    EXPECT_EQ(child->getElementLife(), 12);
    EXPECT_GE(child->getElementSpeedMoveStep2(), 40);
    EXPECT_LE(child->getElementSpeedMoveStep2(), 50);
    EXPECT_EQ(child->getElementColorType(), 2);
    EXPECT_EQ(child->getElementShapeType(), shape);
    EXPECT_EQ(child->getElementType(), strength);
    // The child is set directly to the stage of the final descent, so its first startMoving runs
    // the pop and jump and skips the resting place in the middle of the screen.
    EXPECT_EQ(child->getMovingStatus(), 4);
    EXPECT_TRUE(shows(child->getSpriteElement(), "playing/container/element_attack/2.png"));

    child->startMoving();
    EXPECT_EQ(child->getMovingStatus(), 4);
    // The pop: 50 points up, at most 250 to either side.
    float highest = 0;
    // The predicate runs before each frame, so it doubles as a sampler of the height. The exact
    // top of the pop can fall between two samples, hence 740 as the bound and not 750.
    stepUntil([&] {
        highest = std::max(highest, child->getSpriteElement()->getPositionY());
        return child->getIsOnRemove();
    });
    EXPECT_GE(highest, 740);  // the pop reaches 750 unless the jump arcs higher still
    EXPECT_FLOAT_EQ(child->getSpriteElement()->getPositionY(), 0);
    EXPECT_GE(child->getSpriteElement()->getPositionX(), 76);
    EXPECT_LE(child->getSpriteElement()->getPositionX(), 691);
    frames(30);
    // The child's maximum life of 12 is taken from 100 half a second after it touched the bottom,
    // just as for an ordinary element.
    EXPECT_EQ(CommonGame::mLifePoint, 88);
}

// Every move drawn out by hand from the seed, in the order of its draws, and run on a twin
// node; the container must follow the twin frame by frame. Screen bands: x in [76, 691]
// (0.1 and 0.9 of 768) or [192, 576] (0.25 and 0.75); y in [512, 716] (0.5 and 0.7 of 1024),
// the upper wander band [768, 819] (0.75, 0.8), the lower [563, 614] (0.55, 0.6).
TEST_F(ElementBehaviourTest, EveryMoveGoesWhereItsDrawsSay) {
    const auto draw = [](int a, int b) { return Common::getRandomNumber(a, b); };
    const Vec2 from(400, 900);
    struct Case {
        const char* what;
        int stage;  // before startMoving
        bool veteran, child;
        int doneStage;  // the stage the move ends in (0: it reaches the bottom)
    };
    const Case cases[] = {
        {"first descent", 1, false, false, 3},
        {"final descent", 3, false, false, 0},
        {"child's pop and jump", 4, false, true, 0},
        {"wander", 7, true, false, 7},
    };
    // Collects the bands that the wander case visited, so that the check at the end can prove that
    // the chosen seeds exercised both.
    std::set<int> bands;
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 6; ++seed) {
            SCOPED_TRACE(::testing::Message() << c.what << ", seed " << seed);
            auto e = make();
            // Round, known speeds replace the rolled ones, so the durations below can be written
            // out. The kind is set through plain setters for the same reason: a transformation
            // would make rolls and changes of its own.
            e->setElementSpeedMoveStep1(300);
            e->setElementSpeedMoveStep2(250);
            e->setElementSpeedMoveAround(200);
            e->setMovingStatus(c.stage);
            e->setIsElementVeteran(c.veteran);
            e->setIsElementAttack(c.child);
            bw::Sprite* box = e->getSpriteElement();
            box->setPosition(from);

            // The same seed is set twice, here for the hand-made draws and again just before
            // startMoving. The element then receives the same numbers, provided it draws in the
            // same order and with the same ranges.
            bw::seedRandom(seed);
            bw::FiniteTimeAction* expected = nullptr;
            if (c.veteran) {
                // One draw a statement: the order of a call's arguments is not fixed.
                Vec2 target;
                target.x = draw(192, 576);
                target.y = draw(768, 819);
                int band = 5;
                // The upper target is drawn first in either case, then the choice of band, and a 1
                // draws a second target in the lower band. The first target's two draws are spent
                // even when it is dropped; skipping them would shift the numbers that follow.
                if (draw(0, 1) == 1) {
                    target.x = draw(192, 576);
                    target.y = draw(563, 614);
                    band = 6;
                }
                bands.insert(band);
                // Distance over the wander speed of 200: a target 300 points away is reached in
                // 1.5 s.
                expected = bw::MoveTo::create(from.distance(target) / 200, target);
            } else if (c.child) {
                const Vec2 target(draw(76, 691), 0);
                // The pop goes to x = 400 plus or minus 250 and y = 900 + 50, counted from the
                // starting point.
                const Vec2 pop(draw(150, 650), 950);
                // The total time comes from the straight line to the target and ignores the detour
                // over the pop. For a target of (400, 0) it is 900 / 250 = 3.6 s, split into 0.36
                // s for the pop and 3.24 s for the jump.
                const float d = from.distance(target) / 250;
                // The jump height may be negative, which makes the arc sag below the straight line
                // instead of rising above it.
                const int height = draw(-150, 150);
                expected =
                    bw::Sequence::create({bw::MoveTo::create(d * 0.1f, pop),
                                          bw::EaseBackIn::create(bw::JumpTo::create(
                                              d * 0.9f, target, static_cast<float>(height), 1))});
            } else if (c.stage == 1) {
                Vec2 target;
                target.x = draw(76, 691);
                target.y = draw(512, 716);
                expected = bw::MoveTo::create(from.distance(target) / 300, target);
            } else {
                const Vec2 target(draw(192, 576), 0);
                expected = bw::MoveTo::create(from.distance(target) / 250, target);
            }
            bw::RefPtr<bw::Node> twin = bw::Node::create();
            twin->setPosition(from);
            scene_->addChild(twin.get());
            // The twin hangs in the same scene and gets its action before the next frame, as the
            // container does. Both are therefore advanced by the same time steps and can be
            // compared frame by frame.
            twin->runAction(expected);

            bw::seedRandom(seed);
            e->startMoving();
            int frame = 0;
            // A move that ends at the bottom is known by the removal flag, the others by the
            // resting stage.
            const auto moving = [&] {
                return c.doneStage == 0 ? !e->getIsOnRemove() : !e->isOnStopping();
            };
            for (; frame < 600 && moving(); ++frame) {
                frames(1);
                ASSERT_NEAR(box->getPositionX(), twin->getPositionX(), 0.05f) << frame;
                ASSERT_NEAR(box->getPositionY(), twin->getPositionY(), 0.05f) << frame;
            }
            // The loop stops when the element arrives, or after 600 frames. A twin still moving at
            // that point means that the durations differ, which close positions along the way
            // might not reveal.
            EXPECT_EQ(twin->getNumberOfRunningActions(), 0u) << "both end in the same frame";
            if (c.doneStage) {
                EXPECT_EQ(e->getMovingStatus(), c.doneStage);
            }
            twin->removeFromParentAndCleanup(true);
        }
    }
    EXPECT_EQ(bands, (std::set<int>{5, 6}));
}

// --- hits ---

// A score at the top of the int range stays there: one past it would wrap negative, and a saved
// game with a negative score is refused at the next start.
TEST_F(ElementBehaviourTest, TheScoreHoldsAtTheTopOfTheIntRange) {
    // Two below the top of the range. The death pays half of 10, so an unguarded sum would go past
    // the limit by 3.
    CommonGame::lCurScore = 2147483647 - 2;
    auto e = make();
    e->setElementLifeMax(10);
    e->setElementLife(10);
    e->getSpriteElement()->setPosition(300, 800);
    e->startMoving();
    e->attackElement(25, false, true);
    frames(300);  // it falls for three seconds, then pays
    ASSERT_TRUE(e->getIsReadyForCleanup());
    EXPECT_EQ(CommonGame::lCurScore, 2147483647);
}

TEST_F(ElementBehaviourTest, AHitTakesAtMostTheLifeLeftAndAtZeroTheDeathPaysHalfTheMaximum) {
    CommonGame::lCurScore = 7;
    auto e = make();
    e->setElementLifeMax(10);
    e->setElementLife(10);
    e->setElementColorType(4);
    bw::Sprite* box = e->getSpriteElement();
    // A fixed place, high on the screen, makes the length of the fall below predictable.
    box->setPosition(300, 800);
    e->startMoving();

    e->attackElement(25, false, true);
    EXPECT_EQ(e->getElementLife(), 0);
    EXPECT_FALSE(e->isAvailableForAttack());
    EXPECT_TRUE(e->getIsOnRemove());
    EXPECT_EQ(e->getSpriteElement()->getActionByTag(10), nullptr) << "the move is stopped";
    EXPECT_EQ(e->getMovingStatus(), 1);
    EXPECT_FALSE(e->getLblElementLife()->isVisible());
    EXPECT_FALSE(e->getElementLifePointProgress()->isVisible());
    auto labels = numbersInScene();
    ASSERT_EQ(labels.size(), 1u);
    // The number shows the full strength of the hit, 25, although only 10 points of life were left
    // to take.
    EXPECT_EQ(labels[0].text, "25");
    EXPECT_FLOAT_EQ(labels[0].scale, 0.55f);
    // The position of the container is its middle, so adding half its height puts the number at
    // its top edge. The vapour starts from the same point.
    bw::test::expectNear(labels[0].position, Vec2(300, 800 + box->getContentSize().height * 0.5f));

    ASSERT_EQ(calls_.particles.size(), 1u);
    const Calls::Particles& vapour = calls_.particles[0];
    EXPECT_EQ(vapour.plist, "particle_vaporize_color.plist");
    EXPECT_EQ(vapour.texture, "particles/vaporize_color.png");
    EXPECT_FLOAT_EQ(vapour.duration, 0.5f);
    EXPECT_TRUE(vapour.removeOnFinish);
    // The order of 27, the rate and the end colour are set by the element on the system it got
    // back from the link.
    EXPECT_EQ(vapour.system->getLocalZOrder(), 27);
    EXPECT_FLOAT_EQ(vapour.system->getEmissionRate(), 200);
    EXPECT_EQ(vapour.system->getEndColor(), bw::Color4F(bw::Color3B(241, 81, 28), 1.0f));
    bw::test::expectNear(vapour.system->getPosition(),
                         Vec2(300, 800 + box->getContentSize().height * 0.5f));

    // It falls to just above the bottom strip; the score comes when it arrives.
    const float destinationY = box->getContentSize().height * 0.5f + 150;
    // The time factor is the height of the fall over 150, with a floor of 0.75. For a container
    // 100 points tall the goal is y = 200, so the factor is 600 / 150 = 4 and the fall lasts 4 x
    // 0.75 = 3 s.
    const float g = std::max(0.75f, (800 - destinationY) / 150);
    // Adding 0.999 before the cut rounds up to the frame in which the fall completes: 33.75 frames
    // become 34, while an exact 180 stays 180.
    const int arrival = static_cast<int>(g * 0.75f * 60 + 0.999f);
    frames(arrival - 1);
    EXPECT_EQ(CommonGame::lCurScore, 7);
    EXPECT_FALSE(e->getIsReadyForCleanup());
    frames(1);
    // Half the maximum life of 10 is added to the 7 already there. The score must not move before
    // the frame of arrival, which the check one frame earlier establishes.
    EXPECT_EQ(CommonGame::lCurScore, 12);
    EXPECT_TRUE(e->getIsReadyForCleanup());
    EXPECT_TRUE(box->isVisible()) << "hidden a moment later";
    bw::test::expectNear(box->getPosition(), Vec2(300, destinationY));
    EXPECT_EQ(calls_.sounds, (std::vector<std::string>{"element_fall.mp3"}));
    bool plusFive = false;
    // The damage number may share the scene with the score, so the test looks for the matching
    // text and font instead of counting on an index.
    for (const auto& label : numbersInScene())
        plusFive = plusFive || (label.text == "+5" && label.fontFile == "font_white.fnt");
    EXPECT_TRUE(plusFive);
    ASSERT_EQ(calls_.smokes.size(), 1u);
    EXPECT_EQ(calls_.smokes[0]->getLocalZOrder(), 1);
    bw::test::expectNear(calls_.smokes[0]->getPosition(), Vec2(300, destinationY));

    stepUntil([&] { return !box->isVisible(); }, 120);
    EXPECT_FALSE(box->isVisible());
    EXPECT_NEAR(e->getSpriteElementShape()->getRotation(), 360, 0.01f);
    EXPECT_FLOAT_EQ(e->getSpriteElementShape()->getScale(), 0);

    // Nothing more lands on it.
    e->attackElement(5, false, true);
    EXPECT_EQ(CommonGame::lCurScore, 12);
    EXPECT_EQ(calls_.particles.size(), 1u);
}

TEST_F(ElementBehaviourTest, ABossDiesInALargerCloudAndPaysForItsWholeLife) {
    CommonGame::lCurScore = 0;
    auto boss = make(5);
    boss->transformToBoss();
    // Taken before the hit, so that the expected score rests on the boss's maximum life as the
    // transformation left it.
    const auto lifeMax = boss->getElementLifeMax();
    boss->attackElement(boss->getElementLife(), true, true);
    ASSERT_EQ(calls_.particles.size(), 1u);
    EXPECT_FLOAT_EQ(calls_.particles[0].system->getEmissionRate(), 300);
    EXPECT_FALSE(boss->getSpriteElementGlow()->isVisible());
    stepUntil([&] { return boss->getIsReadyForCleanup(); });
    // Half of the maximum life, with a fraction dropped: 1401 would pay 700.
    EXPECT_EQ(CommonGame::lCurScore, static_cast<int>(lifeMax * 0.5f));
}

TEST_F(ElementBehaviourTest, AHitThatLeavesLifeTintsAndChangesTheShapeHalfASecondLater) {
    auto e = make();
    e->setElementLifeMax(200);
    e->setElementLife(200);
    e->setElementShapeType(0);  // so that any new roll shows

    e->attackElement(15, true, true);
    EXPECT_EQ(e->getElementLife(), 185);
    EXPECT_FALSE(e->getIsOnRemove());
    EXPECT_EQ(e->getLblElementLife()->getString(), "185");
    // 185 of 200 is 92.5%, so the bar keeps the fraction.
    EXPECT_FLOAT_EQ(e->getElementLifePointProgress()->getPercentage(), 92.5f);
    EXPECT_TRUE(e->getLblElementLife()->isVisible());
    auto labels = numbersInScene();
    ASSERT_EQ(labels.size(), 1u);
    // The second argument chooses the yellow font. The plain hit in the floating number test
    // passes false, and the scale depends on the damage alone.
    EXPECT_EQ(labels[0].fontFile, "font_yellow.fnt");
    EXPECT_FLOAT_EQ(labels[0].scale, 0.5f);

    // Fifteen frames are the quarter second in which the tint reaches full red. It takes as long
    // to return to white, and the new shape appears when that is done.
    frames(15);
    EXPECT_EQ(e->getSpriteElement()->getColor(), bw::Color3B(255, 0, 0));
    EXPECT_EQ(e->getElementShapeType(), 0);
    frames(15);
    EXPECT_EQ(e->getSpriteElement()->getColor(), bw::Color3B(255, 255, 255));
    // Shape 0 lies outside the range rolled at this level, 1 to 9, so a roll cannot look like no
    // change.
    EXPECT_GE(e->getElementShapeType(), 1);
    EXPECT_LE(e->getElementShapeType(), 9);
    EXPECT_TRUE(shows(e->getSpriteElementShape(), e->_getShapeName()));
    frames(45);
    EXPECT_TRUE(numbersInScene().empty()) << "the number rises, fades and goes in 0.75 s";

    // A poison tick keeps the shape; an instant-death sized hit shows no number.
    e->setElementShapeType(0);
    e->attackElement(3, false, false);
    // This hit is one below the limit of 30000 and still shows its number. Together with the tick
    // of 3 that makes two on show; the hit of 30000 on the other element must not add a third.
    e->attackElement(29999, false, false);
    EXPECT_EQ(numbersInScene().size(), 2u);
    auto tough = make();
    tough->setElementLife(100000);
    tough->setElementLifeMax(100000);
    tough->attackElement(30000, false, true);
    EXPECT_EQ(tough->getElementLife(), 70000);
    EXPECT_EQ(numbersInScene().size(), 2u);
    // Forty frames go past the half second after which a hit with the third argument true would
    // roll a new shape. Both hits on this element passed false, so the shape stays 0.
    frames(40);
    EXPECT_EQ(e->getElementShapeType(), 0);
}

TEST_F(ElementBehaviourTest, AHitRunsItsTintAndLifeBarUnderTheirTags) {
    auto e = make();
    e->setElementLifeMax(50);
    e->setElementLife(50);
    // A single point of damage leaves 49, so the element survives. The tags are looked up before
    // any frame is stepped, which means the actions must be running as soon as attackElement
    // returns.
    e->attackElement(1, false, false);
    EXPECT_NE(e->getSpriteElement()->getActionByTag(11), nullptr) << "tagTint";
    EXPECT_NE(e->getElementLifePointProgress()->getActionByTag(12), nullptr) << "tagLifeBar";
    EXPECT_NE(e->getLblElementLife()->getActionByTag(12), nullptr) << "tagLifeBar";
}

// A damage number rises 50 points in 0.5 s, fades for 0.25 s and goes; a score number
// ("+" in the white font at 0.75) rises 100 points in 1 s while fading over 2 s, and goes
// when the rise ends.
TEST_F(ElementBehaviourTest, FloatingNumbersRiseFadeAndGo) {
    auto e = make();
    e->getSpriteElement()->setPosition(300, 600);
    const float above = 600 + e->getSpriteElement()->getContentSize().height * 0.5f;
    // Both numbers are shown in the same frame, so their timelines can be followed side by side.
    // The damage number is the older one and comes first in the snapshot.
    e->_showDamage(15, false);
    e->_showIncScore(7, Vec2(200, 200));
    auto shown = numbersInScene();
    ASSERT_EQ(shown.size(), 2u);
    for (bw::Node* child : scene_->getChildren()) {
        if (dynamic_cast<bw::FloatingTexts*>(child)) {
            EXPECT_EQ(child->getLocalZOrder(), 9);
        }
    }
    EXPECT_EQ(shown[0].text, "15");
    EXPECT_EQ(shown[1].text, "+7");
    EXPECT_EQ(shown[1].fontFile, "font_white.fnt");
    EXPECT_FLOAT_EQ(shown[1].scale, 0.75f);
    bw::test::expectNear(shown[0].position, Vec2(300, above));

    frames(29);
    EXPECT_EQ(numbersInScene()[0].opacity, 255) << "the fade starts once the rise is over";
    frames(1);
    shown = numbersInScene();
    ASSERT_EQ(shown.size(), 2u);
    // After 30 frames the damage number has finished its 50 points. The score number, at 100
    // points a second, has also risen 50 and is a quarter into its two-second fade, at about 191
    // of 255.
    bw::test::expectNear(shown[0].position, Vec2(300, above + 50), 0.01f);
    bw::test::expectNear(shown[1].position, Vec2(200, 250), 0.01f);
    EXPECT_NEAR(shown[1].opacity, 255 * 0.75, 2);
    frames(8);
    // Frame 38 in all, so 8 of the 15 fade frames have passed: 255 x 7 / 15 = 119.
    EXPECT_NEAR(numbersInScene()[0].opacity, 255 * (1 - 8 / 15.0), 2) << "8 of the 15 fade frames";
    frames(6);
    EXPECT_EQ(numbersInScene().size(), 2u);
    // Frame 45, which is 0.75 s: the damage number is removed in this very frame and was still
    // there one frame before.
    frames(1);
    shown = numbersInScene();
    ASSERT_EQ(shown.size(), 1u) << "the damage number is gone 0.75 s after it was shown";
    EXPECT_EQ(shown[0].text, "+7");
    frames(14);
    EXPECT_EQ(numbersInScene().size(), 1u);
    // Frame 60 ends the rise of the score number. Its fade is only half done by then, so it
    // disappears while still partly visible.
    frames(1);
    EXPECT_TRUE(numbersInScene().empty()) << "the score is gone after its 1 s rise";
}

// The death near the bottom: the ghost and its timing floor of g = 0.75, and the smoke's
// turn, one draw in [-30, 30] at the moment the container arrives.
TEST_F(ElementBehaviourTest, ADeathNearTheBottomTakesItsShortestTime) {
    for (std::uint32_t seed : {5u, 6u, 7u}) {
        SCOPED_TRACE(seed);
        // Every seed starts with an empty record, since the checks below expect exactly one smoke.
        // The score is not reset, so it is compared with its value before the hit.
        calls_ = {};
        auto e = make();
        bw::Sprite* box = e->getSpriteElement();
        const bw::Size size = box->getContentSize();
        // The drop is only 30 points, and 30 / 150 = 0.2 lies under the floor of 0.75, so the
        // floor decides the timing.
        box->setPosition(300, size.height * 0.5f + 150 + 30);  // 30 points above its goal
        const std::size_t before = box->getChildrenCount();
        const int scoreBefore = CommonGame::lCurScore;
        e->attackElement(e->getElementLife(), false, false);

        ASSERT_EQ(box->getChildrenCount(), before + 1);
        bw::Sprite* ghost = nullptr;
        for (bw::Node* child : box->getChildren()) {
            // The box also holds its glow, shape, life number and bar. The ghost is picked out by
            // its colour 0 picture, not by its place in the list.
            auto* sprite = dynamic_cast<bw::Sprite*>(child);
            if (sprite && shows(sprite, "playing/container/element/0.png")) ghost = sprite;
        }
        ASSERT_NE(ghost, nullptr) << "a ghost of colour 0";
        EXPECT_EQ(ghost->getLocalZOrder(), 2);
        EXPECT_EQ(ghost->getOpacity(), 0);
        bw::test::expectNear(ghost->getAnchorPoint(), Vec2(0.5f, 0));
        // Anchored at the middle of its lower edge and placed at the bottom of the container, the
        // ghost keeps its foot in place when it is flattened.
        bw::test::expectNear(ghost->getPosition(), Vec2(size.width * 0.5f, 0));

        // g = max(0.75, 30 / 150): the container arrives after 0.75 x 0.75 s, in frame 34.
        frames(33);
        EXPECT_EQ(CommonGame::lCurScore, scoreBefore);
        // The next draw is previewed and the generator then set back, so the element receives the
        // same number in the coming frame. This works only if the turn is the first draw made in
        // that frame.
        bw::seedRandom(seed);
        const int turn = Common::getRandomNumber(-30, 30);
        bw::seedRandom(seed);
        frames(1);
        EXPECT_GT(CommonGame::lCurScore, scoreBefore);
        ASSERT_EQ(calls_.smokes.size(), 1u);
        // Takes a reference before stepping on, because the smoke may leave the scene once it has
        // faded, and its final turn and opacity are read after that.
        bw::RefPtr<bw::Node> smoke = calls_.smokes[0];
        frames(60);
        EXPECT_NEAR(smoke->getRotation(), static_cast<float>(turn), 1e-3f);
        EXPECT_EQ(smoke->getOpacity(), 0) << "faded out over the same second";
    }
}

// The ghost of each kind, in colour 0: a container for an ordinary element, the glow (lowered
// so it stays centred on the container) for a veteran, the attacking container for a child;
// by the end it has flattened to a scale of (1, 0) and faded out.
TEST_F(ElementBehaviourTest, EachKindDiesWithItsOwnGhost) {
    struct Case {
        const char* what;
        // Turns a fresh element into the kind under test. The fall height is fixed afterwards,
        // since a transformation may move the container.
        std::function<void(GameElement&)> become;
        const char* frame;
        bool lowered;
    };
    const Case cases[] = {
        {"ordinary", [](GameElement&) {}, "playing/container/element/0.png", false},
        {"veteran", [](GameElement& e) { e.transformToElementVeteran(); },
         "playing/container/element_glow/0.png", true},
        {"child", [](GameElement& e) { e.transformToElementAttack(Vec2(300, 700), 2); },
         "playing/container/element_attack/0.png", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto e = make();
        c.become(*e);
        bw::Sprite* box = e->getSpriteElement();
        box->setPosition(300, 700);
        const std::size_t before = box->getChildrenCount();
        e->attackElement(e->getElementLife(), false, false);
        ASSERT_EQ(box->getChildrenCount(), before + 1);
        bw::Sprite* ghost = nullptr;
        for (bw::Node* child : box->getChildren()) {
            auto* sprite = dynamic_cast<bw::Sprite*>(child);
            if (sprite && shows(sprite, c.frame)) ghost = sprite;
        }
        ASSERT_NE(ghost, nullptr) << c.frame;
        // The ghost stands on its lower edge, so a taller picture must start lower to share the
        // container's middle. With a glow of 140 and a container of 100 the offset is 70 - 50 =
        // 20: the ghost spans -20 to 120, and its middle is at 50.
        const float offset = c.lowered ? e->getSpriteElementGlow()->getContentSize().height * 0.5f -
                                             box->getContentSize().height * 0.5f
                                       : 0.0f;
        if (c.lowered) {
            EXPECT_GT(offset, 0) << "the glow is larger than the container";
        }
        bw::test::expectNear(ghost->getPosition(),
                             Vec2(box->getContentSize().width * 0.5f, -offset));
        stepUntil([&] { return !box->isVisible(); }, 600);
        EXPECT_FLOAT_EQ(ghost->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(ghost->getScaleY(), 0.0f);
        EXPECT_EQ(ghost->getOpacity(), 0);
    }
}

// The clocks fire when they go below zero, not when they reach it.
TEST_F(ElementBehaviourTest, PoisonAndAttackClocksFireBelowZero) {
    auto e = make(10);
    e->triggerPoison();
    // The clock counts in milliseconds. A step of 0.25 s brings 250 to exactly 0, which does not
    // fire yet; the next single millisecond makes it -1, which fires and refills the clock to
    // 1500.
    e->setBadStatusPoisonTime(250);
    EXPECT_FALSE(e->isPoisonEffect(0.25f));
    EXPECT_EQ(e->getBadStatusPoisonTime(), 0);
    EXPECT_TRUE(e->isPoisonEffect(0.001f));
    EXPECT_EQ(e->getBadStatusPoisonTime(), 1500);

    e->transformToElementVeteran();
    // The same rule for the attack clock, with the refill of a level 10 veteran, 7500 ms.
    e->setAttackTime(250);
    EXPECT_FALSE(e->isAttackReady(0.25f));
    EXPECT_EQ(e->getAttackTime(), 0);
    EXPECT_TRUE(e->isAttackReady(0.001f));
    EXPECT_EQ(e->getAttackTime(), 7500);
}

TEST_F(ElementBehaviourTest, NumberScalesGrowByBandsOfTen) {
    // Up to 10 the scale is 0.45, and each further ten adds 0.05: 11 to 20 give 0.5, 100 ends the
    // band of 0.9, and 101 to 110 give 0.95. Everything above stays at 1.0, and so does a negative
    // damage.
    const std::pair<int, float> rows[] = {{0, 0.45f},   {5, 0.45f},   {10, 0.45f}, {11, 0.5f},
                                          {15, 0.5f},   {21, 0.55f},  {100, 0.9f}, {101, 0.95f},
                                          {105, 0.95f}, {110, 0.95f}, {111, 1.0f}, {500, 1.0f},
                                          {-3, 1.0f}};
    for (auto [damage, scale] : rows)
        EXPECT_NEAR(GameElement::_getScaleByDamage(damage), scale, 1e-5f) << damage;
}

TEST_F(ElementBehaviourTest, TheShapeColourFollowsTheStatusAndWaitsForTheTint) {
    struct Row {
        int stage;
        bool boss, veteran, child, poison;
        bw::Color3B colour;
    } rows[] = {
        {1, false, false, false, false, {255, 255, 255}},
        {3, false, false, false, false, {255, 255, 255}},
        {2, true, false, false, false, {255, 0, 255}},
        {5, false, true, false, false, {255, 255, 0}},
        {4, false, false, true, false, {128, 0, 0}},
        {4, false, false, true, true, {124, 252, 0}},
        {6, true, false, false, true, {124, 252, 0}},
    };
    auto e = make();
    for (const Row& row : rows) {
        // A colour that no state uses. If changeShapeColor did nothing, it would still be there
        // and the row would fail.
        e->getSpriteElementShape()->setColor(bw::Color3B(1, 2, 3));
        e->setMovingStatus(row.stage);
        e->setIsBoss(row.boss);
        e->setIsElementVeteran(row.veteran);
        e->setIsElementAttack(row.child);
        e->setOnBadStatusPoison(row.poison);
        e->changeShapeColor();
        EXPECT_EQ(e->getSpriteElementShape()->getColor(), row.colour) << "stage " << row.stage;
    }
    // An ordinary element past its first descent keeps what it had.
    auto plain = make();
    plain->setMovingStatus(4);
    plain->getSpriteElementShape()->setColor(bw::Color3B(1, 2, 3));
    plain->changeShapeColor();
    EXPECT_EQ(plain->getSpriteElementShape()->getColor(), bw::Color3B(1, 2, 3));
    // While the hit tint runs, nothing changes.
    plain->setMovingStatus(1);
    // Enough life to survive the hit of 1, so that the tint runs on a living element.
    plain->setElementLife(50);
    plain->attackElement(1, false, false);
    plain->changeShapeColor();
    EXPECT_EQ(plain->getSpriteElementShape()->getColor(), bw::Color3B(1, 2, 3));
    // One frame more than the half second of the tint, after which the stage decides the colour
    // again.
    frames(31);
    plain->changeShapeColor();
    EXPECT_EQ(plain->getSpriteElementShape()->getColor(), bw::Color3B(255, 255, 255));
}

TEST_F(ElementBehaviourTest, TargetHighlightFlashesAndChangesTheShape) {
    for (bool child : {false, true}) {
        auto e = make();
        e->setIsElementAttack(child);
        // Shape 0 marks the state before the roll, so any new shape can be told from it.
        e->setElementShapeType(0);
        const std::size_t before = e->getSpriteElement()->getChildrenCount();
        e->targetHighLight();
        ASSERT_EQ(e->getSpriteElement()->getChildrenCount(), before + 1);
        // The flash was added last and has the highest order, which puts it at the back of the
        // list of children.
        auto* flash = static_cast<bw::Sprite*>(e->getSpriteElement()->getChildren().back());
        EXPECT_EQ(flash->getLocalZOrder(), 9);
        EXPECT_TRUE(shows(flash, child ? "playing/container/element_attack/highlight.png"
                                       : "playing/container/element/highlight.png"));
        frames(29);
        EXPECT_EQ(e->getElementShapeType(), 0);
        // The shape changes at frame 30, half-way through the flash; the flash itself is removed
        // at frame 60.
        frames(1);
        EXPECT_NE(e->getElementShapeType(), 0);
        frames(30);
        EXPECT_EQ(e->getSpriteElement()->getChildrenCount(), before);
    }
}

// --- poison and attack clocks ---

TEST_F(ElementBehaviourTest, PoisonTicksFiveTimesEveryOneAndAHalfSecondsThenStopsTheElement) {
    auto e = make();
    // The element has to be under way, so that the stop after the last tick shows as a return from
    // stage 2 to 1.
    e->startMoving();
    EXPECT_FALSE(e->isPoisonEffect(1.0f)) << "not poisoned";
    e->triggerPoison();
    ASSERT_TRUE(e->getOnBadStatusPoison());

    // 16 ms a frame: the countdown of 1500 goes below zero in the 94th frame.
    std::vector<int> tickFrames;
    for (int frame = 1; frame <= 600; ++frame) {
        if (e->isPoisonEffect(1.0f / 60.0f)) tickFrames.push_back(frame);
    }
    // A frame of 16.67 ms counts as 16. After 93 frames 1500 - 1488 = 12 remain, and the 94th
    // gives -4 and fires. The clock is refilled to a full 1500 without carrying the -4 over, so
    // the ticks stay exactly 94 frames apart.
    EXPECT_EQ(tickFrames, (std::vector<int>{94, 188, 282, 376, 470}));
    EXPECT_FALSE(e->getOnBadStatusPoison());
    // The count is back at 5 once the last tick has ended the poisoning, ready for the next one.
    EXPECT_EQ(e->getBadStatusPoisonTotalTrigger(), 5);
    EXPECT_EQ(e->getMovingStatus(), 1) << "stopped, to restart at its normal speed";

    // A new poisoning refills the ticks but does not restart the countdown.
    e->triggerPoison();
    EXPECT_FALSE(e->isPoisonEffect(1.0f));
    // The clock was full after the last tick, so one second leaves 1500 - 1000 = 500. Triggering
    // again does not refill it, and the next 0.6 s therefore fire.
    EXPECT_EQ(e->getBadStatusPoisonTime(), 500);
    e->triggerPoison();
    EXPECT_TRUE(e->isPoisonEffect(0.6f));
    EXPECT_EQ(e->getBadStatusPoisonTotalTrigger(), 4);
    e->triggerPoison();
    EXPECT_EQ(e->getBadStatusPoisonTotalTrigger(), 5)
        << "a poisoning mid-way starts five ticks again";
}

TEST_F(ElementBehaviourTest, BossAndVeteranAttackClocks) {
    auto plain = make(10);
    // A hundred seconds is far more than any interval here, so a running clock would surely have
    // fired.
    EXPECT_FALSE(plain->isAttackReady(100.0f));
    EXPECT_EQ(plain->getAttackTime(), 5000) << "an ordinary element's clock does not run";

    auto boss = make(10);
    boss->transformToBoss();
    EXPECT_EQ(boss->getAttackTotal(), 4);
    std::vector<int> fired;
    for (int frame = 1; frame <= 700; ++frame)
        if (boss->isAttackReady(1.0f / 60.0f)) fired.push_back(frame);
    // At level 10 the interval is 5000 ms. With 16 ms a frame, 312 frames leave 5000 - 4992 = 8,
    // and the 313th goes below zero; after a full refill the second attack comes at 626.
    EXPECT_EQ(fired, (std::vector<int>{313, 626}));

    // Veterans: half a boss's children (at least one), one and a half times the interval.
    struct Row {
        int level, total, interval;
    } rows[] = {{1, 1, 4500},  {3, 1, 4500},   {5, 1, 6000},    {10, 2, 7500},
                {16, 3, 9000}, {20, 4, 10500}, {250, 50, 79500}};
    for (const Row& row : rows) {
        auto v = make(row.level);
        v->transformToElementVeteran();
        EXPECT_EQ(v->getAttackTotal(), row.total) << "level " << row.level;
        EXPECT_EQ(v->getAttackTime(), row.interval) << "level " << row.level;
        // The default is what the clock is refilled with after an attack, so it must match the
        // first interval.
        EXPECT_EQ(v->getAttackTimeDefault(), row.interval) << "level " << row.level;
    }
}

// --- transformations ---

TEST_F(ElementBehaviourTest, TransformationsRaiseLifeAndShowTheGlow) {
    // The life factor is rolled for each transformation, so the bounds are tried many times over.
    for (int i = 0; i < 40; ++i) {
        auto boss = make(5);
        const float base = boss->getElementLifeMax();
        boss->transformToBoss();
        EXPECT_TRUE(boss->getIsBoss());
        EXPECT_TRUE(boss->getSpriteElementGlow()->isVisible());
        // The factor lies between 40 and 60, and 1000 is added on top: a base of 10 gives 1400 to
        // 1600. The base is read before the transformation, which overwrites it.
        EXPECT_GE(boss->getElementLifeMax(), static_cast<int>(base * 40) + 1000);
        EXPECT_LE(boss->getElementLifeMax(), static_cast<int>(base * 60) + 1000);
        EXPECT_EQ(boss->getElementLife(), static_cast<int>(boss->getElementLifeMax()));
        EXPECT_EQ(boss->getAttackTime(), 4000);
        EXPECT_EQ(boss->getAttackTotal(), 2);
        // A boss cannot be killed by the instant death skill but can be attacked; a veteran,
        // below, can be killed by it.
        EXPECT_FALSE(boss->isKillableByInstantDeadSkill());
        EXPECT_TRUE(boss->isAttackable());

        auto veteran = make(5);
        const float vetBase = veteran->getElementLifeMax();
        veteran->transformToElementVeteran(Vec2(222, 777), 6);
        EXPECT_TRUE(veteran->getIsElementVeteran());
        EXPECT_TRUE(veteran->isKillableByInstantDeadSkill());
        EXPECT_EQ(veteran->getElementColorType(), 6);
        bw::test::expectNear(veteran->getSpriteElement()->getPosition(), Vec2(222, 777));
        EXPECT_TRUE(shows(veteran->getSpriteElementGlow(), "playing/container/element_glow/6.png"));
        const float life = veteran->getElementLifeMax();
        // Casting to int and back changes nothing only for a whole number, so the veteran's rolled
        // life must have lost its fraction.
        EXPECT_EQ(life, static_cast<float>(static_cast<int>(life)));
        EXPECT_GE(life, static_cast<int>(vetBase * 10));
        EXPECT_LE(life, static_cast<int>(vetBase * 15));
    }
}

// --- geometry and colours ---

TEST_F(ElementBehaviourTest, IntersectMeansCrossingAnEdgeOfTheContainer) {
    auto e = make();
    bw::Sprite* box = e->getSpriteElement();
    box->setPosition(400, 400);
    // Taken after the container is placed, since the bounding box is in the parent's coordinates.
    // The rows are built from it and so do not depend on the size of the picture.
    const bw::Rect r = box->getBoundingBox();
    const float midY = r.getMidY(), midX = r.getMidX();
    // Only the edges count. A segment lying wholly inside touches none of them and gives false,
    // just like one that stops a point short of the corner.
    struct Row {
        Vec2 a, b;
        bool crosses;
    } rows[] = {
        {{r.getMinX() - 10, midY}, {midX, midY}, true},              // through the left edge
        {{midX, r.getMinY() - 40}, {midX, r.getMaxY() + 40}, true},  // straight through
        {{midX - 1, midY - 1}, {midX + 1, midY + 1}, false},         // wholly inside
        {{r.getMaxX() + 5, 0}, {r.getMaxX() + 5, 800}, false},       // beside it
        {{r.getMinX() - 10, r.getMaxY() + 10}, {r.getMinX() - 1, r.getMaxY() + 1}, false},
    };
    for (const Row& row : rows) EXPECT_EQ(e->isIntersect(row.a, row.b), row.crosses);
}

TEST_F(ElementBehaviourTest, VapourColours) {
    // Types 1 to 6 have colours of their own; 0 and 9 lie outside that range and fall back to the
    // colour of type 1.
    const std::pair<int, bw::Color3B> rows[] = {
        {1, {0, 179, 188}},  {2, {222, 157, 44}}, {3, {94, 152, 53}}, {4, {241, 81, 28}},
        {5, {206, 72, 188}}, {6, {0, 112, 249}},  {0, {0, 179, 188}}, {9, {0, 179, 188}}};
    for (auto [type, colour] : rows) EXPECT_EQ(GameElement::_getVaporizeColor(type), colour);
}

// --- lifetime ---

TEST_F(ElementBehaviourTest, AnElementMayGoMidActionAndOutliveItsParent) {
    // Released while dying, while moving and while a highlight is pending: the container
    // leaves the scene and no callback reaches the dead element.
    {
        // These RefPtrs are the test's own hold on the elements and end with the block. Five
        // frames are too few for the death, the descent or the highlight to finish, so all three
        // are released with actions still pending.
        auto dying = make();
        dying->attackElement(dying->getElementLife(), false, false);
        auto moving = make();
        moving->startMoving();
        auto targeted = make();
        targeted->targetHighLight();
        frames(5);
    }
    // Two seconds are enough for the pending half-second steps to come due, so a callback left on
    // a dead element would be run here.
    frames(120);
    int containers = 0;
    for (bw::Node* child : scene_->getChildren())
        containers += dynamic_cast<bw::Sprite*>(child) && child->getChildrenCount() >= 4;
    EXPECT_EQ(containers, 0);

    // The playing layer goes first (the scene is replaced); the element follows later.
    bw::RefPtr<GameElement> survivor;
    {
        bw::Node* layer = bw::Node::create();
        scene_->addChild(layer);
        CommonGame::mLevel = 1;
        // Created directly and not through make(), because the parent must be a layer that can be
        // removed while the scene stays.
        survivor = GameElement::create(layer);
        survivor->startMoving();
        frames(2);
        // Removal with cleanup stops the actions in the layer while the element is still held and
        // in the middle of its move.
        scene_->removeChild(layer, true);
    }
    frames(2);
    // The element is released when its parent is already gone, so its destruction must not rely on
    // the layer. One more frame then runs to show that nothing still refers to it.
    survivor = nullptr;
    frames(1);
}

}  // namespace
