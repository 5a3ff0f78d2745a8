// Particle systems from .plist files.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "RenderFixture.h"
#include "engine/Log.h"
#include "engine/ParticleSystem.h"
#include "engine/Random.h"
#include "engine/Sprite.h"

namespace bw::test {
namespace {

// Each test starts from the same random sequence with a running scene, so particle counts and
// positions repeat from run to run. Tests that need particles to move add the system to that
// scene, step it with frames, and then read the system or the renderer's batches.
class ParticlesTest : public RenderTest {
  protected:
    void SetUp() override {
        RenderTest::SetUp();
        seedRandom(7);
        scene_ = runScene();
    }

    // A particle dict with the given extra key/value lines.
    std::string plist(const std::string& entries) const {
        // The entries are pasted in unescaped, so a caller passes complete, well-formed key and
        // value elements.
        return "<plist version=\"1.0\"><dict>" + entries + "</dict></plist>";
    }

    // Not an owning pointer; SetUp fills it for each test.
    Scene* scene_ = nullptr;
};

TEST_F(ParticlesTest, ShippedFilesLoadTheirKeysAndTextures) {
    struct Expect {
        const char* file;
        // Zero means the total is not compared for this file.
        int max;
        BlendFunc blend;
        // The blend used for drawing. With premultiplied texels the source alpha is already in the
        // colours, so the source factor becomes One.
        BlendFunc drawn;
    };
    const BlendFunc additiveDrawn{BlendFactor::One, BlendFactor::One};
    for (const Expect& e :
         {Expect{"particle_star_splash.plist", 30, BlendFunc::kAdditive, additiveDrawn},
          Expect{"particle_laser_beam.plist", 260, BlendFunc::kAdditive, additiveDrawn},
          Expect{"particle_vaporize_color.plist", 0, BlendFunc::kStraightAlpha,
                 BlendFunc::kPremultiplied}}) {
        SCOPED_TRACE(e.file);
        ParticleSystem* p = ParticleSystem::create(e.file);
        ASSERT_NE(p, nullptr);
        if (e.max) {
            EXPECT_EQ(p->getTotalParticles(), e.max);
        }
        EXPECT_EQ(p->getBlendFunc(), e.blend);
        EXPECT_EQ(p->getDrawBlendFunc(), e.drawn);
        // Fatal on null, because the next check reads through the texture pointer.
        ASSERT_NE(p->getTexture(), nullptr);
        EXPECT_EQ(p->getTexture()->getPixelsWide(), 32);
        const ParticleDesc& d = p->getDesc();
        EXPECT_GT(d.life, 0);
        // The default rate keeps a system full on average: the star file's 30 particles over a
        // life of 0.45 s give about 66.7 a second.
        EXPECT_FLOAT_EQ(p->getEmissionRate(), d.maxParticles / d.life);
    }
    const ParticleDesc& star = ParticleSystem::create("particle_star_splash.plist")->getDesc();
    EXPECT_FLOAT_EQ(star.gravity.y, -160);
    EXPECT_FLOAT_EQ(star.tangentialAccelVar, 40);
    EXPECT_FLOAT_EQ(star.startSize, 24);
    EXPECT_FLOAT_EQ(star.posVar.x, 6);
    EXPECT_FLOAT_EQ(star.startColor.g, 0.95f);
    EXPECT_FLOAT_EQ(star.endColor.a, 0);
}

TEST_F(ParticlesTest, NeverMoreThanTheMaximumAndGoneOnceFinishedWithAutoRemoval) {
    ParticleSystem* p = ParticleSystem::create("particle_star_splash.plist");
    ASSERT_NE(p, nullptr);
    // At this rate even 1/64 s asks for about 156 particles, so the cap is what limits the count.
    p->setEmissionRate(10000);  // far more than 30 live particles can hold
    p->setDuration(0.25f);
    p->setAutoRemoveOnFinish(true);
    scene_->addChild(p, 9);
    int most = 0;
    // Sixteen frames have to cover the 0.25 s of emission, which takes steps of at least 0.015625
    // s.
    for (int i = 0; i < 16; ++i) {
        frames(1);
        most = std::max(most, p->getParticleCount());
        EXPECT_LE(p->getParticleCount(), 30);
    }
    // The upper bound alone would also pass with no particles at all; this shows that the cap is
    // really reached.
    EXPECT_EQ(most, 30);
    EXPECT_FALSE(p->isActive());        // 0.25 s of emission are over
    // Lives run from 0.45 - 0.15 = 0.30 s to 0.60 s, so a particle emitted in these 0.25 s
    // outlasts the emission, and removal has to wait for it.
    EXPECT_EQ(p->getParent(), scene_);  // but its particles still live
    // The longest life is 0.45 + 0.15 s: by then the system has removed itself.
    frames(40);
    // Asked of the scene and not of p, which may be destroyed once the scene lets go of it.
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
}

TEST_F(ParticlesTest, WithoutAutoRemovalAFinishedSystemStaysAndCanRestart) {
    ParticleSystem* p = ParticleSystem::create("particle_vaporize_color.plist");
    ASSERT_NE(p, nullptr);
    p->setDuration(0.1f);
    p->setEmissionRate(200);
    p->setEndColor(Color4F(0, 179 / 255.0f, 188 / 255.0f, 1));
    scene_->addChild(p);
    frames(3);
    EXPECT_GT(p->getParticleCount(), 0);
    // Long enough for the emission to end and the last particle to die, so the count below is zero
    // because the system ran out.
    frames(200);
    EXPECT_EQ(p->getParticleCount(), 0);
    EXPECT_EQ(p->getParent(), scene_);
    // The 0.1 s of emission are used up by now, so a reset has to start that time afresh; clearing
    // the particles alone would leave the system inactive.
    p->resetSystem();
    frames(2);
    EXPECT_GT(p->getParticleCount(), 0);
    EXPECT_TRUE(p->isActive());
}

// A system is one batch of premultiplied colours. An additive one (One/One once its texels
// are premultiplied) reaches the scene as normal blending with alpha 0, the same colours added.
TEST_F(ParticlesTest, ParticlesDrawAsOneBatchWithPremultipliedColours) {
    const struct {
        const char* file;
        bool additive;
    } cases[] = {{"particle_star_splash.plist", true}, {"particle_vaporize_color.plist", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ParticleSystem* p = ParticleSystem::create(c.file);
        ASSERT_NE(p, nullptr);
        p->setPosition(300, 400);
        scene_->addChild(p);
        frames(10);
        // With a single particle, one batch would prove nothing about particles being joined.
        ASSERT_GT(p->getParticleCount(), 1);
        ASSERT_EQ(renderer_.batches().size(), 1u);
        const auto& batch = renderer_.batches()[0];
        EXPECT_EQ(batch.textureId, p->getTexture()->getId());
        const BlendFunc drawn =
            c.additive ? BlendFunc{BlendFactor::One, BlendFactor::One} : BlendFunc::kPremultiplied;
        EXPECT_EQ(p->getDrawBlendFunc(), drawn);
        EXPECT_EQ(batch.blend, BlendFunc::kPremultiplied);
        // Four corners to a particle: 12 particles, for instance, make 48 vertices.
        EXPECT_EQ(batch.vertexCount, static_cast<std::size_t>(p->getParticleCount()) * 4);
        for (const Vertex& v : batch.vertices) {
            if (c.additive) {
                EXPECT_EQ(v.color.a, 0);
            } else {
                // A premultiplied channel cannot exceed its alpha: a straight red of 200 at alpha
                // 128 is stored as 100.
                EXPECT_LE(v.color.r, v.color.a);
            }
            // A loose bound that allows for drift but still catches particles left around the
            // origin, 300 points away.
            EXPECT_NEAR(v.position.x, 300, 150);
            EXPECT_NEAR(v.position.y, 400, 150);
        }
        // Otherwise the next file's frames would draw this system too and the count of one batch
        // would fail.
        p->removeFromParent();
    }
}

// Unturned particles under a parent that only scales them are drawn as upright quads; under a
// parent turned a whole turn they take the general path. Both place every corner alike.
TEST_F(ParticlesTest, UprightAndTurnedParentsPlaceTheSameCorners) {
    auto drawnUnder = [&](float rotation) {
        // Seeded again on each call, so both rotations get the same particles and corners can be
        // compared index by index.
        seedRandom(7);
        Node* parent = Node::create();
        parent->setPosition(200, 300);
        // Unequal factors expose swapped axes. The system's (40, 60) lands at (200 + 60, 300 + 45)
        // = (260, 345).
        parent->setScale(1.5f, 0.75f);
        parent->setRotation(rotation);
        scene_->addChild(parent);
        ParticleSystem* p = ParticleSystem::create("particle_vaporize_color.plist");
        EXPECT_NE(p, nullptr);
        // A fatal gtest assertion returns without a value, which does not compile in a lambda that
        // returns a vector, hence the check by hand.
        if (!p) return std::vector<Vertex>{};
        p->setPosition(40, 60);
        parent->addChild(p);
        frames(10);
        EXPECT_EQ(renderer_.batches().size(), 1u);
        // A copy, since the second call draws new frames and replaces the renderer's batches. The
        // empty case is handled because the check above does not stop the test.
        std::vector<Vertex> vertices =
            renderer_.batches().empty() ? std::vector<Vertex>{} : renderer_.batches()[0].vertices;
        parent->removeFromParent();
        return vertices;
    };
    const std::vector<Vertex> upright = drawnUnder(0), turned = drawnUnder(360);
    ASSERT_GT(upright.size(), 4u);
    ASSERT_EQ(upright.size(), turned.size());
    for (std::size_t i = 0; i < upright.size(); ++i) {
        SCOPED_TRACE(i);
        // Positions get a tolerance because the sine of a whole turn is not exactly zero in
        // floating point; colours and texture coordinates do not depend on the turn and must match
        // exactly.
        EXPECT_NEAR(upright[i].position.x, turned[i].position.x, 1e-3);
        EXPECT_NEAR(upright[i].position.y, turned[i].position.y, 1e-3);
        EXPECT_EQ(upright[i].color, turned[i].color);
        EXPECT_EQ(upright[i].texCoord, turned[i].texCoord);
    }
}

// A particle's spin turns its square clockwise about its centre: at 90 degrees the top-left
// corner stands where the unturned top-right one would, the bottom-left at the top-left.
TEST_F(ParticlesTest, ASpinningParticleIsTurnedClockwise) {
    // Equal start and end rotations hold the angle at 90 degrees however old the particle is.
    const std::string file = writeFile(
        "spin.plist", plist("<key>maxParticles</key><real>1</real>"
                            "<key>particleLifespan</key><real>10</real>"
                            "<key>startParticleSize</key><real>20</real>"
                            "<key>finishParticleSize</key><real>-1</real>"
                            "<key>rotationStart</key><real>90</real>"
                            "<key>rotationEnd</key><real>90</real>"
                            "<key>startColorAlpha</key><real>1</real>"));
    ParticleSystem* p = ParticleSystem::create(file);
    ASSERT_NE(p, nullptr);
    // One particle over a life of 10 s would give a default rate of 0.1 a second, too slow to
    // count on one in the first frame.
    p->setEmissionRate(1000);
    p->setPosition(300, 400);
    scene_->addChild(p);
    frames(1);
    ASSERT_EQ(p->getParticleCount(), 1);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    const auto& v = renderer_.batches()[0].vertices;
    ASSERT_EQ(v.size(), 4u);
    // Quad corner order: top-left, bottom-left, top-right, bottom-right.
    const Vec2 corners[] = {{310, 410}, {290, 410}, {310, 390}, {290, 390}};
    // Half the size is 10, so the unturned top-left is offset by (-10, 10) from (300, 400). A
    // clockwise quarter turn maps (x, y) to (y, -x), giving (10, 10) and so the corner (310, 410).
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].position.x, corners[i].x, 1e-3);
        EXPECT_NEAR(v[i].position.y, corners[i].y, 1e-3);
    }
}

TEST_F(ParticlesTest, OffStageASystemDoesNotRun) {
    ParticleSystem* p = ParticleSystem::create("particle_star_splash.plist");
    ASSERT_NE(p, nullptr);
    // No parent owns this system, so the reference keeps it alive while frames run.
    RefPtr<ParticleSystem> hold(p);
    frames(5);
    EXPECT_EQ(p->getParticleCount(), 0);
}

TEST_F(ParticlesTest, BrokenFilesAreRefusedWithTheFileAndKeyNamed) {
    struct Case {
        const char* what;
        std::string entries;
        const char* mentions;
    };
    // Put before the faulty key so that a missing maximum cannot be the reason for the refusal.
    const std::string max = "<key>maxParticles</key><integer>10</integer>";
    const std::vector<Case> cases = {
        {"no maximum", "<key>speed</key><real>1</real>", "maxParticles"},
        {"huge maximum", "<key>maxParticles</key><integer>2000000000</integer>", "maxParticles"},
        {"word for a number", max + "<key>speed</key><string>fast</string>", "speed"},
        {"unknown blend factor", max + "<key>blendFuncSource</key><integer>5</integer>",
         "blendFuncSource"},
        {"radius emitter", max + "<key>emitterType</key><integer>1</integer>", "emitterType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = writeFile("broken.plist", plist(c.entries));
        // A new capture for each case, so the single line expected below belongs to this file.
        ScopedLogCapture log;
        EXPECT_EQ(ParticleSystem::create(path), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_NE(log.lines()[0].find("broken.plist"), std::string::npos) << log.lines()[0];
        EXPECT_NE(log.lines()[0].find(c.mentions), std::string::npos) << log.lines()[0];
    }
    // A minimal file works and draws untextured until given a texture.
    ParticleSystem* minimal = ParticleSystem::create(writeFile("minimal.plist", plist(max)));
    ASSERT_NE(minimal, nullptr);
    EXPECT_EQ(minimal->getTexture(), nullptr);
}

// Effects start many systems from one file; a file changed on disk is read again, even at the
// same size, and one broken since is refused.
TEST_F(ParticlesTest, AChangedFileIsReadAgain) {
    auto fileWith = [&](const std::string& entries) {
        const std::string path = writeFile("changing.plist", plist(entries));
        // A later modification time, whatever the clock's resolution.
        static int step = 0;
        // The step grows with each call, so a rewrite gets a later time even if the clock reads
        // the same twice.
        std::filesystem::last_write_time(
            path, std::filesystem::file_time_type::clock::now() + std::chrono::seconds(++step));
        return path;
    };
    const std::string ten = "<key>maxParticles</key><integer>10</integer>";
    const std::string path = fileWith(ten);
    // The second pass loads the unchanged file again and must give the same total.
    for (int i = 0; i < 2; ++i) {
        ParticleSystem* p = ParticleSystem::create(path);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->getTotalParticles(), 10);
    }
    // The returned path is the one already held, so it is ignored.
    fileWith("<key>maxParticles</key><integer>20</integer>");  // the same size
    ParticleSystem* changed = ParticleSystem::create(path);
    ASSERT_NE(changed, nullptr);
    EXPECT_EQ(changed->getTotalParticles(), 20);
    // The last good contents, a maximum of 20, must not be used in place of the broken file.
    fileWith("<key>maxParticles</key><string>twenty</string>");
    ScopedLogCapture log;
    EXPECT_EQ(ParticleSystem::create(path), nullptr);
}

}  // namespace
}  // namespace bw::test
