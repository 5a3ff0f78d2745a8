// The effects library on the shipped pack and particles: the cached frame animations, effect
// sprites that remove themselves or loop, the spinning flash, particle bursts, the lightning
// wrappers with their flashes and sounds, the chain's timing and the shake action.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/ParticleSystem.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "fx/FXLightning.h"
#include "game/Common.h"
#include "tests/unit/fx/FxFixture.h"

namespace {

using bw::Vec2;
using Names = std::vector<std::string>;

// Printf patterns with a zero-padded four-digit index, so 7 gives "..._0007.png". The tests hand
// the same pattern to the effect and to frameName, so both sides look up the same cache entries.
constexpr const char* kExplosion = "animation/earn_jewel_fire/anim_toon_explosion_%04d.png";
constexpr const char* kSmoke = "animation/smoke_puff_up/anim_smoke_puff_up_%04d.png";

// Fills one of the patterns above. The longest name used here has 54 characters; snprintf would
// cut a name at 127 rather than run past the buffer.
std::string frameName(const char* format, int i) {
    char name[128];
    std::snprintf(name, sizeof name, format, i);
    return name;
}

// Gives each test a running scene with one empty node. Effects are started on that node, so
// whatever is found among its children came from the effect under test.
class EffectTest : public fxtest::FxTest {
  protected:
    // The base set-up goes first: it loads the pack, seeds the generator and sets the renderer
    // that the scene then runs with.
    void SetUp() override {
        FxTest::SetUp();
        scene = runScene();
        parent = bw::Node::create();
        scene->addChild(parent);
    }

    // Picks out the flashes by their z-order of 1001, which leaves out the animation sprites at 9.
    // The result keeps child order, and tests rely on that to match f[0] to the start point and
    // later entries to the end points.
    std::vector<bw::Sprite*> flashes() const {
        std::vector<bw::Sprite*> found;
        for (bw::Sprite* s : childrenOf<bw::Sprite>(parent))
            if (s->getLocalZOrder() == 1001) found.push_back(s);
        return found;
    }

    // Replaces the source that tells the effects which scene is current. The lambda copies `yes`
    // because it is called long after this function has returned; the fixture's TearDown clears
    // the source again.
    static bool playing(bool yes) {
        Common::setCurrentSceneIdSource([yes] { return yes ? 3 : 1; });  // 3: the playing scene
        return yes;
    }

    // Plain pointers that own nothing: the scene graph keeps both alive for the length of a test.
    bw::Scene* scene = nullptr;
    bw::Node* parent = nullptr;
};

TEST_F(EffectTest, TheSingletonCachesTwentyFrameAnimationsOfOneSecond) {
    EXPECT_EQ(CommonEffect::sharedEffect(), effect);
    ASSERT_NE(effect->getAnimExplosion(), nullptr);
    ASSERT_NE(effect->getAnimSmokePuffUp(), nullptr);
    EXPECT_NEAR(effect->getAnimExplosion()->getDuration(), 1.0f, 1e-5f);
    EXPECT_NEAR(effect->getAnimSmokePuffUp()->getDuration(), 1.0f, 1e-5f);
    EXPECT_EQ(effect->getAnimTest(), nullptr) << "built only on request";

    bw::SpriteFrameCache* cache = bw::SpriteFrameCache::getInstance();
    for (const char* format : {kExplosion, kSmoke}) {
        SCOPED_TRACE(format);
        // Asks for 20 frames over 1 second, which makes 1.0 / 20 = 0.05 s a frame, the delay
        // checked below.
        bw::Animate* animate = effect->_initAnim(20, 1.0f, format);
        ASSERT_NE(animate, nullptr);
        bw::Animation* animation = animate->getAnimation();
        ASSERT_EQ(animation->getFrames().size(), 20u);
        // Compares pointers, not contents: entry i must be the cache's own frame for index i, so
        // numbering starts at 0 and no frame is skipped or copied.
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(animation->getFrames()[i].get(),
                      cache->getSpriteFrameByName(frameName(format, i)));
        EXPECT_NEAR(animation->getDelayPerUnit(), 0.05f, 1e-6f);
        EXPECT_TRUE(animation->getRestoreOriginalFrame());
    }
    // Names the cache lacks are left out, so a pattern without any match still returns an action,
    // with an empty animation instead of null.
    EXPECT_TRUE(
        effect->_initAnim(20, 1.0f, "missing_%04d.png")->getAnimation()->getFrames().empty());

    effect->_initAnimTest();
    ASSERT_NE(effect->getAnimTest(), nullptr);
    EXPECT_NEAR(effect->getAnimTest()->getDuration(), 1.0f, 1e-5f);
    // The singleton outlives the test, so the animation built here is released again. Otherwise it
    // would stay behind after the leak baseline, and the null check above would fail on a repeated
    // run in the same process.
    effect->setAnimTest(nullptr);
}

TEST_F(EffectTest, TwoExplosionsFromTwoCopiesEachPlayEveryFrameAndRemoveThemselves) {
    // Held by RefPtr because the sprites remove themselves during the test and are still asked for
    // their parent afterwards. Each one gets its own clone, since a running action carries its own
    // progress and target.
    bw::RefPtr<bw::Sprite> a =
        effect->runEffect(parent, effect->getAnimExplosion()->clone(), Vec2(100, 200), 2.5f, false);
    bw::RefPtr<bw::Sprite> b =
        effect->runEffect(parent, effect->getAnimExplosion()->clone(), Vec2(300, 400), 2.5f, false);
    ASSERT_NE(a.get(), nullptr);
    ASSERT_NE(b.get(), nullptr);
    EXPECT_EQ(a->getParent(), parent);
    EXPECT_EQ(a->getLocalZOrder(), 9);
    EXPECT_EQ(a->getPosition(), Vec2(100, 200));
    EXPECT_EQ(a->getScale(), 2.5f);

    // Sets count distinct frames, however many steps each one stays on screen.
    std::set<bw::SpriteFrame*> shownA, shownB;
    std::set<bw::SpriteFrame*> explosion;
    for (int i = 0; i < 20; ++i)
        explosion.insert(
            bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName(kExplosion, i)));
    // At 60 steps a second an animation frame lasts 3 steps, so 57 steps pass 19 of them and just
    // reach the twentieth, still ahead of the removal at 1 s.
    for (int frame = 0; frame < 57; ++frame) {  // 0.95 s
        frames(1);
        ASSERT_TRUE(explosion.count(a->getSpriteFrame())) << "frame " << frame;
        ASSERT_TRUE(explosion.count(b->getSpriteFrame())) << "frame " << frame;
        shownA.insert(a->getSpriteFrame());
        shownB.insert(b->getSpriteFrame());
    }
    EXPECT_EQ(shownA.size(), 20u) << "all twenty, a new one every 0.05 s";
    EXPECT_EQ(shownB.size(), 20u);
    EXPECT_EQ(a->getParent(), parent);
    // Six more steps bring the total to 63, or 1.05 s, past the end of the one-second animation.
    run(0.1f);
    EXPECT_EQ(a->getParent(), nullptr) << "removed once the animation is over";
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_TRUE(parent->getChildren().empty());

    // Without a parent there is nothing to attach to: the call returns null.
    EXPECT_EQ(effect->runEffect(nullptr, effect->getAnimExplosion()->clone(), Vec2(), 1, false),
              nullptr);
}

TEST_F(EffectTest, LoopingEffectsRunUnderOneTagAndStay) {
    bw::Sprite* smoke =
        effect->runEffect(parent, effect->getAnimSmokePuffUp()->clone(), Vec2(50, 50), 1, true);
    ASSERT_NE(smoke, nullptr);
    // The loop runs under tag 1000, which is how a later loop on the same sprite can find and
    // replace it.
    ASSERT_NE(smoke->getActionByTag(1000), nullptr);
    run(2.5f);
    EXPECT_EQ(smoke->getParent(), parent) << "a loop lives until its parent removes it";
    // The next 0.1 s covers two animation frames of 0.05 s, so a live loop must show a different
    // one. A wait of a whole second would come round to the same frame and prove nothing.
    bw::SpriteFrame* before = smoke->getSpriteFrame();
    run(0.1f);
    EXPECT_NE(smoke->getSpriteFrame(), before) << "still animating";

    // Looping again on the same sprite replaces the loop instead of adding one.
    EXPECT_EQ(effect->runEffect(smoke, effect->getAnimExplosion()->clone(), true), smoke);
    // A count of two would mean that the smoke loop was still running and both animations were
    // fighting over the sprite's frame.
    EXPECT_EQ(smoke->getNumberOfRunningActions(), 1u);

    // Once, on an existing sprite: it plays and the sprite stays.
    bw::Sprite* icon = bw::Sprite::create();
    parent->addChild(icon);
    // This overload works on a sprite the caller already owns, so with looping off the action ends
    // but the sprite is not removed.
    effect->runEffect(icon, effect->getAnimExplosion()->clone(), false);
    run(1.2f);
    EXPECT_EQ(icon->getParent(), parent);
    EXPECT_EQ(icon->getNumberOfRunningActions(), 0u);
}

TEST_F(EffectTest, FlashPulsesSpinsAndGoesAfterItsDuration) {
    // The arguments after the position are the starting scale 0.5, the two pulse scales 0.25 and
    // 0.75, and the duration in seconds.
    bw::Sprite* flash = effect->flashEffect(parent, Vec2(200, 300), 0.5f, 0.25f, 0.75f, 1.0f);
    ASSERT_NE(flash, nullptr);
    EXPECT_EQ(flash->getParent(), parent);
    EXPECT_EQ(flash->getLocalZOrder(), 1001);
    EXPECT_EQ(flash->getPosition(), Vec2(200, 300));
    EXPECT_EQ(flash->getScale(), 0.5f);
    EXPECT_EQ(flash->getSpriteFrame(), bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                                           "lightning/custom_flash.png"));

    // Each scaling takes 0.1 s, or six steps, so these checks fall on the turning points: 0.25,
    // then 0.75, then 0.25 again.
    run(0.1f);
    EXPECT_NEAR(flash->getScale(), 0.25f, 1e-3f);
    run(0.1f);
    EXPECT_NEAR(flash->getScale(), 0.75f, 1e-3f);
    run(0.1f);
    EXPECT_NEAR(flash->getScale(), 0.25f, 1e-3f) << "the pulse repeats";
    run(0.2f);
    // Half of the duration has passed by now (0.1 + 0.1 + 0.1 + 0.2 s), so half of 1080 degrees is
    // due. One step turns 18 degrees, so a tolerance of 1 would catch a single step too many or
    // too few.
    EXPECT_NEAR(flash->getRotation(), 540.0f, 1.0f) << "1080 degrees over the duration";
    // Brings the time to 0.95 s, where the flash must still be there; the next 0.1 s carries it
    // past 1 s.
    run(0.45f);
    EXPECT_EQ(flashes().size(), 1u);
    run(0.1f);
    EXPECT_TRUE(flashes().empty());
}

// Frame for frame the flash moves as a twin sprite running the pulse, the turn and the removal
// as separate actions (a repeated pair of scalings, a turn, a wait before removing itself),
// over frames of uneven length: a long one spans rounds of the pulse, a tiny one lands beside
// the end of a scaling.
TEST_F(EffectTest, FlashMovesAsItsPulseTurnAndRemovalActionsWould) {
    const float duration = 0.9f;
    // Both sprites are held by RefPtr because the last round of the loop reads them after they
    // have left the parent.
    bw::RefPtr<bw::Sprite> flash(
        effect->flashEffect(parent, Vec2(200, 300), 0.5f, 0.25f, 1.2f, duration));
    bw::RefPtr<bw::Sprite> twin(bw::Sprite::create());
    twin->setScale(0.5f);
    parent->addChild(twin.get());
    // One round of the pulse lasts 0.2 s. It starts from the scale of 0.5 set above, so the first
    // scaling goes from 0.5 to 0.25 and later ones run between 1.2 and 0.25.
    twin->runAction(bw::RepeatForever::create(bw::Sequence::create(
        {bw::ScaleTo::create(0.1f, 0.25f), bw::ScaleTo::create(0.1f, 1.2f)})));
    twin->runAction(bw::RotateBy::create(duration, 1080.0f));
    twin->runAction(
        bw::Sequence::create({bw::DelayTime::create(duration), bw::RemoveSelf::create(true)}));

    // The eight lengths add up to about 0.79 s, so the list starts over before the 0.9 s are up.
    // The 0.37 s step crosses more than one round of the pulse, and 0.0999 s is just short of one
    // scaling.
    const float steps[] = {1 / 60.0f, 0.05f, 0.0001f, 0.37f, 1 / 30.0f, 0.0999f, 0.016f, 0.2f};
    int frame = 0;
    // Runs until the twin has removed itself; the limit of 200 keeps a twin that stays from
    // hanging the test.
    for (; twin->getParent() && frame < 200; ++frame) {
        frames(1, steps[frame % std::size(steps)]);
        // Exact equality on purpose: the flash must do the same float arithmetic as the separate
        // actions, not merely come close.
        ASSERT_EQ(flash->getScaleX(), twin->getScaleX()) << "frame " << frame;
        ASSERT_EQ(flash->getScaleY(), twin->getScaleY()) << "frame " << frame;
        ASSERT_EQ(flash->getRotation(), twin->getRotation()) << "frame " << frame;
        // Checked in the removal frame too, so the flash has to leave in the very same step as the
        // twin.
        ASSERT_EQ(flash->getParent(), twin->getParent()) << "frame " << frame;
    }
    // Guards against a loop that ended almost at once and so compared next to nothing.
    EXPECT_GT(frame, 5);
    EXPECT_EQ(flash->getParent(), nullptr);
}

TEST_F(EffectTest, ParticleBurstsTakeTheirFrameTextureAndRemoveThemselves) {
    bw::ParticleSystem* laser = effect->playParticleEffect(
        parent, Vec2(384, 0), "particle_laser_beam.plist", "particles/laser_beam.png", 0.5f, true);
    ASSERT_NE(laser, nullptr);
    EXPECT_EQ(laser->getParent(), parent);
    EXPECT_EQ(laser->getLocalZOrder(), 9);
    EXPECT_EQ(laser->getPosition(), Vec2(384, 0));
    EXPECT_EQ(laser->getDuration(), 0.5f);
    EXPECT_TRUE(laser->isAutoRemoveOnFinish());
    // The particles show the frame where it lies in its sheet.
    bw::SpriteFrame* frame =
        bw::SpriteFrameCache::getInstance()->getSpriteFrameByName("particles/laser_beam.png");
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(laser->getTexture(), frame->getTexture());
    run(0.1f);
    // The sheet's size in pixels turns the frame's rectangle into texture coordinates from 0 to 1:
    // a frame from x = 100 to 200 in a sheet 1000 wide has to stay between 0.1 and 0.2.
    const float tw = static_cast<float>(frame->getTexture()->getPixelsWide());
    const float th = static_cast<float>(frame->getTexture()->getPixelsHigh());
    const bw::Rect r = frame->getRect();
    // Without this flag the checks below would also pass when no particle was drawn at all.
    bool sawParticles = false;
    for (const auto& b : renderer.batches()) {
        if (b.textureId != frame->getTexture()->getId()) continue;
        for (const bw::Vertex& v : b.vertices) {
            sawParticles = true;
            // Within half a step of the 16-bit texture coordinates.
            const bw::Vec2 t = v.texCoord.toVec2();
            constexpr float kHalfStep = 0.5f / 65535;
            EXPECT_GE(t.x, r.getMinX() / tw - kHalfStep);
            EXPECT_LE(t.x, r.getMaxX() / tw + kHalfStep);
            EXPECT_GE(t.y, r.getMinY() / th - kHalfStep);
            EXPECT_LE(t.y, r.getMaxY() / th + kHalfStep);
        }
    }
    EXPECT_TRUE(sawParticles);
    EXPECT_EQ(renderer.targets().size(), 0u) << "no texture is cut out for a burst";

    // Without a frame name the file's own texture stays.
    bw::ParticleSystem* plain =
        effect->playParticleEffect(parent, Vec2(10, 10), "particle_star_splash.plist", 2.0f, true);
    ASSERT_NE(plain, nullptr);
    bw::ParticleSystem* kept =
        effect->playParticleEffect(scene, Vec2(10, 10), "particle_star_splash.plist",
                                   "particles/star_splash.png", 0.1f, false);
    // Hung on the scene instead of on `parent`, so it does not enter the child counts below,
    // although it stays after its 0.1 s.
    ASSERT_NE(kept, nullptr);
    EXPECT_FALSE(kept->isAutoRemoveOnFinish());
    ASSERT_NE(plain->getTexture(), nullptr);
    EXPECT_FALSE(plain->getTexture()->isRenderTarget());

    bw::ParticleSystem* splash =
        effect->playParticleEffect(parent, Vec2(20, 20), "particle_star_splash.plist",
                                   "particles/star_splash.png", 0.25f, true);
    ASSERT_NE(splash, nullptr);
    run(0.2f);
    // The laser, the plain burst and the splash. The laser is 0.3 s old here and still emitting.
    EXPECT_EQ(childrenOf<bw::ParticleSystem>(parent).size(), 3u);
    EXPECT_GT(splash->getParticleCount(), 0);
    // Now the laser is 1.3 s old and the splash 1.2 s, long past their 0.5 s and 0.25 s of
    // emission, while the plain burst has 0.8 s left to emit.
    run(1.0f);
    // The short splash and the laser have emitted and died out; the 2 s burst is still going.
    const auto left = childrenOf<bw::ParticleSystem>(parent);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], plain);

    EXPECT_EQ(effect->playParticleEffect(parent, Vec2(), "missing.plist", 1.0f, true), nullptr);
    // Still just the plain burst: the failed load attached nothing.
    EXPECT_EQ(parent->getChildrenCount(), 1u);
}

TEST_F(EffectTest, OneBoltHasSmallFlashesAtBothEndsAndSoundsOnlyInThePlayingScene) {
    const Vec2 from(100, 100), to(400, 500);
    // Both rounds share one parent, which works because each ends by checking that bolt and
    // flashes have gone.
    for (bool inPlay : {false, true}) {
        SCOPED_TRACE(inPlay);
        // No layer here has the pool tick, so queued names stay in the pool until cleared and can
        // be read directly.
        CommonSound::_arrSoundPool.clear();
        playing(inPlay);
        effect->lightningEffect(parent, from, to, 0.5f, 3);
        const auto bolts = childrenOf<FXLightning>(parent);
        ASSERT_EQ(bolts.size(), 1u);
        EXPECT_EQ(bolts[0]->getStartPoint(), from);
        EXPECT_EQ(bolts[0]->getEndPoint(), to);
        EXPECT_EQ(bolts[0]->getWidth(), 25.0f);
        const auto f = flashes();
        ASSERT_EQ(f.size(), 2u);
        EXPECT_EQ(f[0]->getPosition(), from);
        EXPECT_EQ(f[1]->getPosition(), to);
        EXPECT_EQ(f[0]->getScale(), 0.5f);
        EXPECT_EQ(CommonSound::_arrSoundPool, inPlay ? Names{"flash_sound.mp3"} : Names{});
        run(0.55f);
        EXPECT_TRUE(parent->getChildren().empty()) << "bolt and flashes remove themselves";
    }
    // No screen has said which scene is current: no sound.
    Common::setCurrentSceneIdSource({});
    CommonSound::_arrSoundPool.clear();
    effect->lightningEffect(parent, from, to, 0.5f, 3);
    EXPECT_TRUE(CommonSound::_arrSoundPool.empty());
}

TEST_F(EffectTest, AFanOfBoltsHasLargeFlashesAndPlaysOneSoundAtTheTick) {
    // Stands in for a game layer: the pool tick is scheduled on it, so queued sounds really reach
    // the audio engine in this test.
    bw::Node* layer = bw::Node::create();
    scene->addChild(layer, 0, 4);
    sound->initSoundPoolListener(layer);
    playing(true);

    const Vec2 from(384, 100);
    const std::vector<Vec2> ends = {Vec2(100, 700), Vec2(384, 900), Vec2(700, 600)};
    effect->lightningEffect(parent, from, ends, 0.5f, 0);
    const auto bolts = childrenOf<FXLightning>(parent);
    ASSERT_EQ(bolts.size(), 3u);
    const auto f = flashes();
    // One flash at the shared start and one at each of the three ends, which is why end i is
    // matched with f[i + 1] below.
    ASSERT_EQ(f.size(), 4u);
    EXPECT_EQ(f[0]->getPosition(), from);
    for (std::size_t i = 0; i < ends.size(); ++i) {
        EXPECT_EQ(bolts[i]->getStartPoint(), from);
        EXPECT_EQ(bolts[i]->getEndPoint(), ends[i]);
        EXPECT_EQ(bolts[i]->getWidth(), 25.0f);
        EXPECT_EQ(f[i + 1]->getPosition(), ends[i]);
    }
    for (bw::Sprite* flash : f) EXPECT_EQ(flash->getScale(), 1.0f);

    run(0.1f);
    // The pool plays a repeated name once per tick, so this checks what is heard, not how often
    // the name was queued.
    EXPECT_EQ(audio.effectsPlayed(), Names{"flash_sound.mp3"});
}

TEST_F(EffectTest, AChainShowsOneMoreLinkEveryDelayStep) {
    // A link needs two points. With none or one, no action is started on the parent, so nothing
    // can turn up later either.
    effect->chainLightningEffect(parent, {}, 0.5f, 0.2f, 1);
    effect->chainLightningEffect(parent, {Vec2(10, 10)}, 0.5f, 0.2f, 1);
    EXPECT_EQ(parent->getNumberOfRunningActions(), 0u);
    frames(2);
    EXPECT_TRUE(parent->getChildren().empty()) << "a single point has no link";

    const std::vector<Vec2> points = {Vec2(100, 100), Vec2(300, 400), Vec2(600, 450)};
    effect->chainLightningEffect(parent, points, 1.0f, 0.2f, 2);
    frames(1);
    auto bolts = childrenOf<FXLightning>(parent);
    ASSERT_EQ(bolts.size(), 1u) << "the first link at once";
    EXPECT_EQ(bolts[0]->getStartPoint(), points[0]);
    EXPECT_EQ(bolts[0]->getEndPoint(), points[1]);
    EXPECT_EQ(flashes().size(), 2u);
    // No scene source is set in this test, yet the sound is queued; a single bolt stays silent in
    // that case.
    EXPECT_EQ(CommonSound::_arrSoundPool, Names{"flash_sound.mp3"}) << "in any scene";

    // Eleven steps in all, about 0.18 s, are short of the 0.2 s delay; the two after them reach
    // about 0.22 s.
    frames(10);
    EXPECT_EQ(childrenOf<FXLightning>(parent).size(), 1u);
    frames(2);
    bolts = childrenOf<FXLightning>(parent);
    ASSERT_EQ(bolts.size(), 2u) << "the second link one step later";
    EXPECT_EQ(bolts[1]->getStartPoint(), points[1]);
    EXPECT_EQ(bolts[1]->getEndPoint(), points[2]);
    // Two flashes for each link, so the middle point has one from the link that ends there and one
    // from the link that starts there.
    EXPECT_EQ(flashes().size(), 4u);
    EXPECT_EQ(CommonSound::_arrSoundPool.size(), 2u);
}

// Each wrapper's flashes, their initial scales and the two pulse scales reached 0.1 s and
// 0.2 s in: one bolt and every chain link 0.5 with 0.25 and 0.5; a fan 1 with 0.8 and 1.2.
TEST_F(EffectTest, EachLightningFlashPulsesBetweenItsOwnScales) {
    // `start` is kept as a function and called inside the loop, so each effect begins only after
    // the flashes of the case before it are gone.
    struct Case {
        const char* what;
        std::function<void()> start;
        std::size_t count;
        float initial, first, second;
    };
    const Vec2 a(100, 100), b(400, 500), c(700, 200);
    const Case cases[] = {
        {"one bolt", [&] { effect->lightningEffect(parent, a, b, 1.0f, 1); }, 2, 0.5f, 0.25f, 0.5f},
        {"a fan",
         [&] {
             effect->lightningEffect(parent, a, std::vector<Vec2>{b, c}, 1.0f, 1);
         },
         3, 1.0f, 0.8f, 1.2f},
        {"a chain link",
         [&] {
             effect->chainLightningEffect(parent, {a, b}, 1.0f, 0.2f, 1);
             frames(1);  // the first link comes in the next frame
         },
         2, 0.5f, 0.25f, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        k.start();
        const auto f = flashes();
        ASSERT_EQ(f.size(), k.count);
        // Holds for the chain as well, although a frame has already run: its flashes were added
        // during that frame and have not started to pulse.
        for (bw::Sprite* flash : f) EXPECT_EQ(flash->getScale(), k.initial);
        run(0.1f);
        for (bw::Sprite* flash : f) EXPECT_NEAR(flash->getScale(), k.first, 1e-3f);
        run(0.1f);
        for (bw::Sprite* flash : f) EXPECT_NEAR(flash->getScale(), k.second, 1e-3f);
        // Brings the case to 1.2 s, past the 1 s life of its flashes, so the next count starts
        // from zero.
        run(1.0f);
        EXPECT_TRUE(flashes().empty());
    }
}

// The shake's draws: per frame dx, then dy, each from the shared generator over
// [-strength, +strength).
TEST_F(EffectTest, AShakeDrawsDxThenDyFromTheSharedGenerator) {
    bw::Node* target = bw::Node::create();
    target->setPosition(100, 200);
    parent->addChild(target);
    // The same seed is set twice: first to work out the expected draws, then to let the shake make
    // them itself. Any other draw in between would shift every later position.
    bw::seedRandom(8);
    std::vector<Vec2> expected;
    for (int i = 0; i < 10; ++i) {
        // Two separate statements fix the order of the draws; as arguments of one call they could
        // be evaluated in either order.
        const float dx = Common::getRandomNumberF(-5, 5);
        const float dy = Common::getRandomNumberF(-3, 3);
        // Each offset is added to the starting point, not to the previous position, so the shake
        // cannot drift away.
        expected.push_back(Vec2(100 + dx, 200 + dy));
    }
    bw::seedRandom(8);
    target->runAction(CommonEffectShake::create(1.0f, 5, 3));
    for (const Vec2& want : expected) {
        frames(1);
        bw::test::expectNear(target->getPosition(), want, 1e-4f);
    }
}

TEST_F(EffectTest, AShakeStaysWithinItsStrengthAndEndsExactlyAtTheStart) {
    const struct {
        float duration, strengthX, strengthY;
        bool stopEarly;
    } cases[] = {{0.5f, 5, 5, false}, {1.0f, 3, 0, false}, {2.0f, 5, 5, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.strengthX << " x " << c.strengthY);
        bw::Node* target = bw::Node::create();
        target->setPosition(100, 200);
        parent->addChild(target);
        // Equal strengths go through the overload with one strength, the others through the one
        // with two, so both are covered.
        CommonEffectShake* shake =
            c.strengthX == c.strengthY
                ? CommonEffectShake::create(c.duration, c.strengthX)
                : CommonEffectShake::create(c.duration, c.strengthX, c.strengthY);
        ASSERT_NE(shake, nullptr);
        EXPECT_EQ(shake->getDuration(), c.duration);
        target->runAction(shake);

        int moved = 0;
        // Stops two steps before the end, 28 of 30 for the 0.5 s case, because the target is put
        // back at its start when the shake finishes.
        const int shaking = static_cast<int>(c.duration * 60) - 2;
        for (int frame = 0; frame < shaking; ++frame) {
            frames(1);
            const Vec2 p = target->getPosition();
            EXPECT_GE(p.x, 100 - c.strengthX);
            // The draw itself stays below +strength, but adding it to 100 can round up to the
            // limit, hence the small allowance.
            EXPECT_LT(p.x, 100 + c.strengthX + 1e-4f);
            EXPECT_GE(p.y, 200 - c.strengthY);
            EXPECT_LE(p.y, 200 + c.strengthY + 1e-4f);
            if (c.strengthY == 0) {
                EXPECT_EQ(p.y, 200);
            }
            // Counted because a shake that did nothing would pass all the range checks.
            if (p != Vec2(100, 200)) ++moved;
            if (c.stopEarly && frame == 10) break;
        }
        EXPECT_GT(moved, 5);
        if (c.stopEarly) {
            // Stopping halfway must restore the position too, or an interrupted shake would leave
            // its target displaced.
            target->stopAllActions();
        } else {
            // Three more steps go one past the full duration: 28 + 3 = 31 against 30.
            frames(3);
            EXPECT_EQ(target->getNumberOfRunningActions(), 0u);
        }
        EXPECT_EQ(target->getPosition(), Vec2(100, 200));
    }

    CommonEffectShake* copy = CommonEffectShake::create(0.5f, 5)->clone();
    EXPECT_EQ(copy->getDuration(), 0.5f);
}

// Reduced motion changes what is shown and nothing else: the shake holds its target still,
// a flash neither pulses nor spins (it fades), a bolt keeps its first frame's shape; and the
// same random numbers are drawn as with full motion, so a game plays out the same.
TEST_F(EffectTest, WithReducedMotionNothingShakesPulsesSpinsOrFlickersYetTheSameNumbersAreDrawn) {
    // What one run showed. The flags stay set once raised, so a single deviating frame is enough.
    struct Seen {
        bool targetMoved = false, flashPulsed = false, flashSpun = false, boltChanged = false;
        std::uint32_t nextRandom = 0;
    };
    // Plays the same scene from the same seed with the setting on or off, so that any difference
    // between two results comes from the setting.
    const auto play = [&](bool reduced) {
        Common::setReduceMotion(reduced);
        Seen seen;
        bw::seedRandom(21);
        bw::Node* target = bw::Node::create();
        target->setPosition(100, 200);
        parent->addChild(target);
        target->runAction(CommonEffectShake::create(0.5f, 5));
        bw::Sprite* flash = effect->flashEffect(parent, Vec2(200, 300), 0.5f, 0.25f, 0.75f, 1.0f);
        // Made directly instead of through lightningEffect, which would add flashes of its own.
        FXLightning* bolt = FXLightning::create(parent, Vec2(100, 100), Vec2(600, 500), 25, 1.0f, 1);
        std::vector<Vec2> first;
        // 24 steps are 0.4 s, less than the shake's 0.5 s and the 1 s of flash and bolt, so none
        // of the three finishes and the plain pointers stay valid.
        for (int frame = 0; frame < 24; ++frame) {
            frames(1);
            seen.targetMoved = seen.targetMoved || target->getPosition() != Vec2(100, 200);
            seen.flashPulsed = seen.flashPulsed || flash->getScale() != 0.5f;
            seen.flashSpun = seen.flashSpun || flash->getRotation() != 0.0f;
            const std::vector<Vec2> now(bolt->getVertices(),
                                        bolt->getVertices() + bolt->getVertexCount());
            // The shape after the first step is the reference; creation alone is not compared.
            if (first.empty()) first = now;
            seen.boltChanged = seen.boltChanged || now != first;
        }
        if (reduced) {
            EXPECT_LT(flash->getOpacity(), 255) << "a steady flash fades instead";
        }
        // The next number stands for the generator's state: had one run drawn more or fewer
        // numbers than the other, the two values would be expected to differ.
        seen.nextRandom = static_cast<std::uint32_t>(bw::randomEngine()());
        // Takes all three away before the next run, where leftovers would go on drawing random
        // numbers. The casts give the list a single element type.
        for (bw::Node* n : {target, static_cast<bw::Node*>(flash), static_cast<bw::Node*>(bolt)})
            n->removeFromParentAndCleanup(true);
        // The setting is global, so it is switched back for the tests that follow.
        Common::setReduceMotion(false);
        return seen;
    };
    const Seen full = play(false);
    // Shows that each flag can be raised at all; without this, the false flags of the reduced run
    // would mean little.
    EXPECT_TRUE(full.targetMoved && full.flashPulsed && full.flashSpun && full.boltChanged);
    const Seen reduced = play(true);
    EXPECT_FALSE(reduced.targetMoved) << "no screen shake";
    EXPECT_FALSE(reduced.flashPulsed) << "no pulsing flash";
    EXPECT_FALSE(reduced.flashSpun) << "no spinning flash";
    EXPECT_FALSE(reduced.boltChanged) << "no flickering bolt";
    EXPECT_EQ(reduced.nextRandom, full.nextRandom) << "the game's random sequence is the same";
}

}  // namespace
