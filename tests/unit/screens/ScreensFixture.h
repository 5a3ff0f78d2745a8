// Shared fixture for the screen tests: the whole game launched headless (the real application
// object, scene registry, popups and playing scene) over null audio, a memory store and the
// shipped content, with every generator seeded, a host that records the calls the game makes,
// and a leak check on every engine object a test makes. Content caches and the process-wide
// singletons are filled before the leak baseline.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/AppLinks.h"
#include "app/GameApp.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostMethods.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Random.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/backends/null/NullAudio.h"
#include "engine/backends/null/NullRenderer.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "gameplay/GameManager.h"
#include "hosts/HostMethodTable.h"
#include "platform/CommonJavaWrapper.h"
#include "platform/CommonPlatform.h"
#include "platform/KeptGameService.h"
#include "screens/SceneHandler.h"
#include "tests/unit/engine/EngineFixture.h"

namespace screenstest {

struct HostCall {
    std::string method;
    std::vector<std::string> args;
};

using bw::test::sourceDir;

class ScreensTest : public bw::test::EngineTest {
  protected:
    void SetUp() override {
        bw::AudioEngine::setInstance(&audio);
        bw::KeyValueStore::setInstance(&store);
        ASSERT_TRUE(bw::test::loadGameContent(
            {"images_pack_0.plist", "images_pack_cp_0.plist", "images_pack_cp_1.plist"},
            {"font_default.fnt", "font_yellow.fnt", "font_white.fnt", "font_purple.fnt"}));
        CommonSound::sharedSound();
        CommonEffect::sharedEffect();
        CommonPlatform::sharedPlatform();
        CommonJavaWrapper::sharedJavaWrapper();
        SceneHandler::sharedSceneHandler();
        // The particle files are read once and kept for the process (the game does it at
        // launch), and so is the vapour's own texture, which its first burst loads.
        CommonEffect::sharedEffect()->preloadParticles();
        {
            bw::RefPtr<bw::Node> warm = bw::Node::create();
            CommonEffect::sharedEffect()->playParticleEffect(
                warm.get(), bw::Vec2(0, 0), "particle_vaporize_color.plist",
                "particles/vaporize_color.png", 0.1f, true);
        }
        bw::AutoreleasePool::current().drain();
        CommonSound::_arrSoundPool.clear();
        bw::HostMethods::getInstance()->unregisterAll();
        // Recorded, then answered as the desktop answers what the game keeps itself.
        bwhost::registerHostMethods([this](const std::string& name, const std::vector<std::string>& args) {
            hostCalls.push_back({name, args});
            KeptGameService::answer(name, args);
        });
        bw::seedRandom(7);
        srand48(7);
        EngineTest::SetUp();
        director()->setRenderer(&renderer);
        Common::admobPopupDelay = 10000;
        CommonGame::newGameSword();
        installAppLinks();  // what the launch wires; tests that do not launch need it too
    }

    void TearDown() override {
        app.reset();
        CommonGame::gManager = nullptr;
        renderer.beginFrame();
        renderer.endFrame();
        director()->setRenderer(nullptr);
        director()->reset();
        bw::AutoreleasePool::current().drain();
        EngineTest::TearDown();
        CommonGame::newGameSword();
        CommonSound::_arrSoundPool.clear();
        bw::HostMethods::getInstance()->unregisterAll();
        bw::KeyValueStore::setInstance(nullptr);
        bw::AudioEngine::setInstance(nullptr);
    }

    // The application's launch, as a host does it.
    void launch() {
        app = std::make_unique<GameApp>(7u);
        ASSERT_TRUE(app->applicationDidFinishLaunching());
    }

    static void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }
    static int sceneId() { return SceneHandler::sharedSceneHandler()->getCurSceneID(); }
    static bw::Scene* running() { return director()->getRunningScene(); }

    // The running scene's top-level popup of type T, or null.
    template <class T>
    static T* popup() {
        bw::Scene* scene = running();
        return scene ? dynamic_cast<T*>(scene->getChildByTag(10)) : nullptr;
    }

    // A finger on the middle of a button, lifted on the next frame.
    static void press(bw::Node* button) {
        ASSERT_NE(button, nullptr);
        const bw::Size s = button->getContentSize();
        tap(button->convertToWorldSpace(bw::Vec2(s.width / 2, s.height / 2)));
    }

    int callsOf(const std::string& method) const {
        int n = 0;
        for (const HostCall& c : hostCalls) n += c.method == method;
        return n;
    }
    int effectsPlayed(const std::string& file) const {
        int n = 0;
        for (const std::string& f : audio.effectsPlayed()) n += f == file;
        return n;
    }

    bw::NullRenderer renderer;
    bw::NullAudioEngine audio;
    bw::MemoryStore store;
    std::unique_ptr<GameApp> app;
    std::vector<HostCall> hostCalls;
};

// The browser page's floors while in scope: text of at least 12 CSS pixels, touch areas of at
// least 44 x 44.
struct PhoneFloors {
    PhoneFloors() { bw::Label::setMinimumTextSize(12), bw::Menu::setMinimumTouchSize(44); }
    ~PhoneFloors() { bw::Label::setMinimumTextSize(0), bw::Menu::setMinimumTouchSize(0); }
    PhoneFloors(const PhoneFloors&) = delete;
    PhoneFloors& operator=(const PhoneFloors&) = delete;
};

// The game's 768 x 1024 field shown whole on a frame of `frame` device pixels, at
// `pixelsPerCssPixel` of them to the CSS pixel; with `phone`, under the page's floors (kept
// while the returned piece lives).
inline std::unique_ptr<PhoneFloors> showOn(bw::Size frame, float pixelsPerCssPixel, bool phone) {
    bw::View* view = bw::Director::getInstance()->getView();
    view->setDesignResolutionSize(768, 1024, bw::ResolutionPolicy::ShowAll);
    view->setFrameSize(frame);
    view->setFramePixelsPerCssPixel(pixelsPerCssPixel);
    return phone ? std::make_unique<PhoneFloors>() : nullptr;
}

}  // namespace screenstest

