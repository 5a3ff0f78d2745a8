// Shared fixture for the engine tests: a 768 × 1024 exact-fit view, a clean Director before
// and after every test, fixed 1/60 s frames, and a leak check on every Ref the test made.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/Scene.h"
#include "engine/SpriteFrame.h"

namespace bw::test {

inline constexpr float kFrame = 1.0f / 60.0f;

// The source tree, where the game's content folder is.
inline std::string sourceDir() {
    const char* dir = std::getenv("BW_SOURCE_DIR");
    return dir ? dir : ".";
}

// The game's content folder and search paths, as the hosts set them.
inline void useGameContent() {
    FileUtils* files = FileUtils::getInstance();
    files->setResourceRoot(sourceDir() + "/content");
    files->setSearchPaths({"fonts", "images_particles", "images_pack", "musics", "sounds"});
}

// Loads sprite packs and bitmap fonts of the game's content; each stays for the whole program,
// so call it before the leak baseline (EngineTest::SetUp).
inline ::testing::AssertionResult loadGameContent(std::initializer_list<const char*> packs,
                                                  std::initializer_list<const char*> fonts) {
    useGameContent();
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    for (const char* pack : packs)
        if (!cache->isPackLoaded(pack) && !cache->addSpriteFramesWithFile(pack))
            return ::testing::AssertionFailure() << "sprite pack " << pack << " did not load";
    for (const char* font : fonts)
        if (BitmapFont::get(font) == nullptr)
            return ::testing::AssertionFailure() << "font " << font << " did not load";
    return ::testing::AssertionSuccess();
}

class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        director()->reset();
        AutoreleasePool::current().drain();
        baseline_ = Ref::liveCount();
        View* view = View::create("test", Size(768, 1024));
        view->setDesignResolutionSize(768, 1024, ResolutionPolicy::ExactFit);
        director()->setView(view);
    }

    void TearDown() override {
        director()->reset();
        director()->setView(nullptr);
        director()->setRenderer(nullptr);
        AutoreleasePool::current().drain();
        EXPECT_EQ(Ref::liveCount(), baseline_) << "engine objects outlived the test";
    }

    static Director* director() { return Director::getInstance(); }

    // A fresh scene, running at once.
    static Scene* runScene() {
        Scene* scene = Scene::create();
        director()->runWithScene(scene);
        return scene;
    }

    static void frames(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) director()->stepFrame(dt);
    }

    // One touch phase, delivered in the next frame.
    static void touch(TouchPhase phase, int id, Vec2 at) {
        director()->postTouchesInDesign(phase, {TouchPoint{id, at}});
        frames(1);
    }

    static void tap(Vec2 at, int id = 1) {
        touch(TouchPhase::Began, id, at);
        touch(TouchPhase::Ended, id, at);
    }

  private:
    long baseline_ = 0;
};

// The engine fixture with a running scene to add nodes to.
class SceneTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
    }
    Node* addNode() {
        Node* n = Node::create();
        scene_->addChild(n);
        return n;
    }
    Scene* scene_ = nullptr;
};

inline void expectNear(Vec2 actual, Vec2 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Texture coordinates are kept in steps of 1/65535.
inline void expectNear(TexCoord actual, Vec2 expected, float tolerance = 1e-3f) {
    expectNear(actual.toVec2(), expected, tolerance);
}
inline void expectNear(TexCoord actual, TexCoord expected, float tolerance = 1e-3f) {
    expectNear(actual.toVec2(), expected.toVec2(), tolerance);
}

inline void expectNear(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), tolerance);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), tolerance);
    EXPECT_NEAR(actual.size.width, expected.size.width, tolerance);
    EXPECT_NEAR(actual.size.height, expected.size.height, tolerance);
}

}  // namespace bw::test
