// Times between what a player does and what the game does, counted frame by frame at 60 frames
// a second: when a lifted finger's stroke sends the weapons, which finger of several draws and
// which stroke a moving finger continues, when the weapon choice, the level-up and the game
// over open, and when the game over starts counting the gold.
#include "gameplay/GameDrawLine.h"
#include "gameplay/PlayingSword.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupLevelUp.h"
#include "tests/integration/HeadlessGame.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

using bw::TouchPhase;
using bw::Vec2;

class Timing : public ScreensTest {
  protected:
    PlayingSword* start(int level = 1) {
        CommonStorage::sharedStorage()->setBestLevel(std::max(3, level));
        CommonStorage::sharedStorage()->setSaveLastSelectedLevel(level);
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        frames(8);
        press(popup<PopupChooseWeapon>()->getGoButton());
        return dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    }
    // An element showing `shape` placed on the field, still for the test's length.
    GameElement* place(PlayingSword* layer, int shape, Vec2 at) {
        GameElement* e = GameElement::create(layer);
        e->setElementShapeType(shape);
        e->updateLatestConfigShape();
        e->getSpriteElement()->setPosition(at);
        CommonGame::gManager->arrElements.emplace_back(e);
        return e;
    }
    static void post(TouchPhase phase, std::vector<bw::TouchPoint> points) {
        director()->postTouchesInDesign(phase, points);
    }
    // Every point of `stroke` but the last by finger `id`, moved by `offset`, five a frame.
    static void drawAllButTheLift(int id, const std::vector<Vec2>& stroke, Vec2 offset = Vec2(0, 0)) {
        post(TouchPhase::Began, {{id, stroke.front() + offset}});
        frames(1);
        for (std::size_t i = 1; i + 1 < stroke.size(); ++i) {
            post(TouchPhase::Moved, {{id, stroke[i] + offset}});
            if (i % 5 == 0) frames(1);
        }
        frames(1);
    }
    static std::size_t weapons() { return CommonGame::gManager->arrWeapons.size(); }
    // Frames run until `done` holds, at most `limit`; the frame it held on, or -1.
    template <class F>
    static int framesUntil(F done, int limit = 600) {
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (done()) return f;
        }
        return -1;
    }
};

TEST_F(Timing, WeaponsLeaveAQuarterSecondAfterTheFingerLifts) {
    PlayingSword* layer = start();
    ASSERT_NE(CommonGame::gManager, nullptr);
    place(layer, 4, Vec2(384, 700));
    const std::vector<Vec2> stroke = headless::strokeOfShape(4);
    drawAllButTheLift(1, stroke);
    ASSERT_EQ(weapons(), 0u);
    post(TouchPhase::Ended, {{1, stroke.back()}});
    // 0.25 s: fifteen frames, the one that delivers the lift the first of them.
    EXPECT_EQ(framesUntil([] { return weapons() > 0; }), 15);
}

TEST_F(Timing, OfTwoFingersDownInOneEventTheLastDraws) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    frames(30);
    post(TouchPhase::Began, {{1, Vec2(100, 300)}, {2, Vec2(500, 300)}, {3, Vec2(300, 600)}});
    frames(1);
    ASSERT_EQ(layer->getDrawLines().size(), 1u);
    EXPECT_EQ(layer->getDrawLines()[0]->points().front(), Vec2(300, 600));
    post(TouchPhase::Moved, {{1, Vec2(120, 300)}, {2, Vec2(520, 300)}, {3, Vec2(320, 600)}});
    frames(1);
    EXPECT_EQ(layer->getDrawLines()[0]->points().size(), 2u) << "only the drawing finger's move counts";
    EXPECT_EQ(layer->getDrawLines()[0]->points().back(), Vec2(320, 600));
}

TEST_F(Timing, AMoveContinuesTheFirstLiveStrokeEndingWhereTheFingerWas) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    frames(30);
    const Vec2 p(400, 500);
    // Stroke 0 ends at p and is being removed; strokes 1 and 2 are live and both end at p.
    post(TouchPhase::Began, {{1, Vec2(300, 500)}});
    frames(1);
    post(TouchPhase::Moved, {{1, p}});
    frames(1);
    post(TouchPhase::Ended, {{1, p}});
    frames(1);
    for (int id : {2, 3}) {
        post(TouchPhase::Began, {{id, Vec2(400, 300.0f + 50 * id)}});
        frames(1);
        post(TouchPhase::Moved, {{id, p}});
        frames(1);
    }
    const auto& lines = layer->getDrawLines();
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_TRUE(lines[0]->getIsOnRemove());
    const std::size_t sizes[3] = {lines[0]->points().size(), lines[1]->points().size(), lines[2]->points().size()};
    // Finger 3 moves on from p: the first live stroke ending at p takes the point.
    post(TouchPhase::Moved, {{3, Vec2(450, 500)}});
    frames(1);
    EXPECT_EQ(lines[0]->points().size(), sizes[0]) << "a stroke being removed takes no point";
    EXPECT_EQ(lines[1]->points().size(), sizes[1] + 1);
    EXPECT_EQ(lines[1]->points().back(), Vec2(450, 500));
    EXPECT_EQ(lines[2]->points().size(), sizes[2]);
}

TEST_F(Timing, EachLiftedFingerSendsItsOwnWeaponsAQuarterSecondLater) {
    PlayingSword* layer = start();
    place(layer, 4, Vec2(200, 800));
    const std::vector<Vec2> stroke = headless::strokeOfShape(4);
    // Finger 1 down, then finger 2 down at a later frame: two strokes drawn side by side.
    drawAllButTheLift(1, stroke);
    drawAllButTheLift(2, stroke, Vec2(0, -150));
    ASSERT_EQ(layer->getDrawLines().size(), 2u);
    post(TouchPhase::Ended, {{1, stroke.back()}});
    frames(6);
    post(TouchPhase::Ended, {{2, stroke.back() + Vec2(0, -150)}});
    // Each lift sends on its own fifteenth frame: the first lift's frames are six ahead.
    EXPECT_EQ(framesUntil([] { return weapons() > 0; }), 15 - 6);
    const std::size_t first = weapons();
    EXPECT_EQ(framesUntil([&] { return weapons() > first; }), 6);
}

TEST_F(Timing, TheWeaponChoiceOpensATenthOfASecondAfterThePlayingScene) {
    SceneHandler::sharedSceneHandler()->runSceneWithID(3);
    // 0.1 s: six frames, the one that puts the scene on the stage the first of them.
    EXPECT_EQ(framesUntil([] { return popup<PopupChooseWeapon>() != nullptr; }), 6);
}

TEST_F(Timing, AGameBegunAtLevelThreeOffersItsPointsHalfASecondAfterGo) {
    CommonStorage::sharedStorage()->setBestLevel(3);
    CommonStorage::sharedStorage()->setSaveLastSelectedLevel(3);
    SceneHandler::sharedSceneHandler()->runSceneWithID(3);
    frames(8);
    press(popup<PopupChooseWeapon>()->getGoButton());  // go ran in the frame of the lift
    // 0.5 s: thirty frames, the lift's the first of them.
    EXPECT_EQ(1 + framesUntil([] { return popup<PopupLevelUp>() != nullptr; }), 30);
    EXPECT_EQ(CommonGame::mBonusPoint, 2);
}

TEST_F(Timing, TheGameOverOpensTwoAndAHalfSecondsAfterTheEndAndCountsHalfASecondLater) {
    ASSERT_NE(start(), nullptr);
    frames(30);
    CommonGame::lCurScore = 300;  // counted 10 a frame
    CommonGame::mLifePoint = 0;
    frames(1);  // the layer's step sees the end
    ASSERT_TRUE(CommonGame::isOver);
    EXPECT_EQ(framesUntil([] { return popup<PopupGameOver>() != nullptr; }), 150);
    PopupGameOver* over = popup<PopupGameOver>();
    ASSERT_NE(over, nullptr);
    const int before = over->getShownGold();
    EXPECT_EQ(framesUntil([&] { return over->getShownGold() != before; }), 30);
    EXPECT_EQ(over->getShownGold(), before + 10);
}

}  // namespace
}  // namespace screenstest
