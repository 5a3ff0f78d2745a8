// A game with no window: the content fixture (tests/unit/fx/ContentFixture.h) with the game's
// fonts, every random generator seeded, the game links installed, the playing scene reported
// current, and level-up popups counted instead of opened. Two layers on
// top: GameTest (a manager-ready scene for small scenarios) and the stand-in playing layer of
// StandInPlayingLayer.h for whole games. Strokes are the recognizer's own template drawings,
// turned into playing-layer points.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Label.h"
#include "engine/Random.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/backends/null/NullAudio.h"
#include "engine/backends/null/NullRenderer.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/GameElement.h"
#include "game/GameWeapon.h"
#include "gameplay/GameLinks.h"
#include "gameplay/GameManager.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"
#include "tests/unit/fx/ContentFixture.h"

namespace headless {

inline constexpr float kW = 768, kH = 1024;

using bw::test::sourceDir;

// Every generator the game draws from: the engine's Mersenne Twister and the C library's.
inline void seedAll(std::uint32_t seed) {
    bw::seedRandom(seed);
    srand48(static_cast<long>(seed));
}

// A template drawing of a shape type as a stroke in the playing layer (y up): the first of its
// templates, forward or backward, that the recognizer names as that shape (some drawings come
// back as a look-alike of another shape). Empty for a type without templates.
inline std::vector<bw::Vec2> strokeOfShape(int shapeType) {
    using DollarRecognizer::CommonLibTouchRecognizer;
    static std::map<int, std::vector<bw::Vec2>> chosen;
    if (auto it = chosen.find(shapeType); it != chosen.end()) return it->second;
    const std::vector<std::string> names = DollarRecognizer::templateNamesOfType(shapeType);
    std::vector<bw::Vec2> fallback;
    for (const auto& t : DollarRecognizer::GeometricRecognizer::builtInTemplates()) {
        if (std::find(names.begin(), names.end(), t.name) == names.end()) continue;
        std::vector<bw::Vec2> points;
        for (const auto& p : t.points)
            points.emplace_back(static_cast<float>(p.x), kH - static_cast<float>(p.y));
        for (int pass = 0; pass < 2; ++pass) {
            if (pass == 1) std::reverse(points.begin(), points.end());
            std::vector<DollarRecognizer::ScenePoint> scene;
            for (const bw::Vec2& p : points) scene.push_back({p.x, p.y});
            const auto answer = CommonLibTouchRecognizer::uniStrokeRecognizer(
                scene, CommonLibTouchRecognizer::flipY(kH));
            if (DollarRecognizer::shapeTypeOfName(answer.name) == shapeType)
                return chosen[shapeType] = points;
            if (fallback.empty()) fallback = points;
        }
    }
    return fallback;
}

class HeadlessTest : public bw::test::ContentTest {
  protected:
    HeadlessTest() : ContentTest(/*fonts=*/true) {}

    void SetUp() override {
        ContentTest::SetUp();
        if (HasFatalFailure()) return;
        seedAll(20261223);

        installGameLinks();
        Common::setCurrentSceneIdSource([] { return 3; });
        GameManager::setLevelUpPopup([this](bw::Node*) { ++levelUps; });
        CommonGame::newGameSword();
        scene = runScene();
    }

    void TearDown() override {
        CommonGame::gManager = nullptr;
        GameManager::setLevelUpPopup({});
        Common::setCurrentSceneIdSource({});
        GameElement::setLinks({});
        GameWeapon::setLaunchEffect({});
        CommonGame::setLinks({});
        CommonGame::newGameSword();
        ContentTest::TearDown();
    }

    static void seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

    bw::Scene* scene = nullptr;
    int levelUps = 0;
};

// A manager of a weapon type on a plain layer, with gManager pointing to it; no frame loop.
class GameTest : public HeadlessTest {
  protected:
    void SetUp() override {
        HeadlessTest::SetUp();
        layer = bw::Layer::create();
        scene->addChild(layer);
    }

    void TearDown() override {
        manager.reset();
        HeadlessTest::TearDown();
    }

    GameManager& startManager(int weaponType, int level = 1) {
        CommonGame::mLevel = level;
        CommonGame::mWeaponType = weaponType;
        CommonGame::mCurDestroyLevel = CommonGame::getDestroyPerLevel(level);
        manager = GameManager::create(layer);
        CommonGame::gManager = manager.get();
        return *manager;
    }

    // An element standing still at `at`, in the manager's list.
    GameElement* placeElement(bw::Vec2 at) {
        GameElement* e = GameElement::create(layer);
        e->getSpriteElement()->setPosition(at);
        manager->arrElements.emplace_back(e);
        return e;
    }

    // A flying weapon of the manager's type whose sprite overlaps `target`, not yet moving,
    // with the configured weapon's skills (tests change those on curWeapon first).
    GameWeapon* placeWeapon(GameElement* target) {
        GameWeapon* w = GameWeapon::create(layer, manager->curWeaponType);
        w->setStatSpecials(manager->curWeapon->getStatSpecials());
        const bw::Vec2 at = target->getSpriteElement()->getPosition();
        w->getSpriteWeapon()->setPosition(at.x, at.y - 20);
        manager->arrWeapons.emplace_back(w);
        return w;
    }

    // Fixed damage and chosen skills on the configured weapon.
    void configure(std::vector<std::int32_t> skills, int attack) {
        manager->curWeapon->setStatSpecials(std::move(skills));
        manager->curWeapon->setStatAttackFrom(attack);
        manager->curWeapon->setStatAttackTo(attack);
    }

    bw::Layer* layer = nullptr;
    bw::RefPtr<GameManager> manager;
};

}  // namespace headless
