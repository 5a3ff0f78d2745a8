// The playing scene: strokes under the finger, the start of a game, the counting score, the
// saves made while it plays and the end of a game.
#include <algorithm>
#include <set>

#include "engine/backends/null/NullAudio.h"
#include "game/GameElement.h"
#include "gameplay/GameDrawLine.h"
#include "gameplay/GameSaveCodec.h"
#include "gameplay/GameStrokeAnswer.h"
#include "gameplay/PlayingSword.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupLevelUp.h"
#include "screens/PopupPause.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

class Playing : public ScreensTest {
  protected:
    PlayingSword* open(int level = 1) {
        CommonStorage::sharedStorage()->setBestLevel(std::max(3, level));
        CommonStorage::sharedStorage()->setSaveLastSelectedLevel(level);
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        frames(8);
        return dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    }
    PlayingSword* start(int level = 1) {
        PlayingSword* layer = open(level);
        if (auto* choose = popup<PopupChooseWeapon>()) press(choose->getGoButton());
        return layer;
    }
    // From the launch into play: the game started and, as a game from level 3 opens on the
    // level-up popup, that popup closed.
    PlayingSword* launchAndPlay() {
        launch();
        seconds(3.1f);
        PlayingSword* layer = start();
        seconds(1.0f);
        if (auto* levelUp = popup<PopupLevelUp>()) press(levelUp->getOkButton());
        return layer;
    }
    // What the store holds of the saved game: level and score.
    static std::pair<int, int> storedLevelAndScore() {
        const auto game = GameSaveCodec::decodeOthers(CommonStorage::sharedStorage()->getSaveOthersData());
        return game ? std::pair<int, int>(game->level, game->score) : std::pair<int, int>(0, 0);
    }

    // A killed program never reaches the background hook: the next start finds whatever was saved
    // last. Here the scene is simply replaced and opened again.
    static PlayingSword* reopenAfterAKill() {
        SceneHandler::sharedSceneHandler()->runSceneWithID(1);
        frames(2);
        SceneHandler::sharedSceneHandler()->runSceneWithID(3);
        frames(2);
        seconds(0.1f);
        return dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    }
    // Plays on without a stroke, a tenth of a second at a time, keeping the game from ending and
    // its level from completing (which would save it too).
    static void playFor(float s) {
        for (int tenths = static_cast<int>(s * 10.0f + 0.5f); tenths > 0; --tenths) {
            CommonGame::mLifePoint = 100;
            CommonGame::mCurDestroyLevel = CommonGame::getDestroyPerLevel(CommonGame::mLevel);
            frames(6);
        }
    }
    static void post(bw::TouchPhase phase, std::vector<bw::TouchPoint> points) {
        director()->postTouchesInDesign(phase, points);
        frames(1);
    }
    // A whole stroke under one finger, handled in a single frame.
    static void draw(const std::vector<bw::Vec2>& points) {
        director()->postTouchesInDesign(bw::TouchPhase::Began, {{1, points.front()}});
        for (std::size_t i = 1; i + 1 < points.size(); ++i)
            director()->postTouchesInDesign(bw::TouchPhase::Moved, {{1, points[i]}});
        director()->postTouchesInDesign(bw::TouchPhase::Ended, {{1, points.back()}});
        frames(1);
    }
    // A built-in drawing of the shape type, as playing-layer points, that reads as that type.
    static std::vector<bw::Vec2> strokeOf(int type) {
        const auto names = DollarRecognizer::templateNamesOfType(type);
        for (const auto& t : DollarRecognizer::GeometricRecognizer::builtInTemplates()) {
            if (std::find(names.begin(), names.end(), t.name) == names.end()) continue;
            std::vector<bw::Vec2> points;
            std::vector<DollarRecognizer::ScenePoint> scene;
            for (const auto& p : t.points) {
                points.emplace_back(static_cast<float>(p.x), 1024.0f - static_cast<float>(p.y));
                scene.push_back({points.back().x, points.back().y});
            }
            const auto read = DollarRecognizer::CommonLibTouchRecognizer::uniStrokeRecognizer(
                scene, DollarRecognizer::CommonLibTouchRecognizer::flipY(1024.0f));
            if (DollarRecognizer::shapeTypeOfName(read.name) == type) return points;
        }
        return {};
    }
    static std::set<int> shapesShown() {
        std::set<int> shown;
        for (const auto& e : CommonGame::gManager->getArrElements())
            if (!e->getIsOnRemove()) shown.insert(e->getElementShapeType());
        return shown;
    }
    static GameStrokeAnswer* answerIn(bw::Node* layer) {
        return dynamic_cast<GameStrokeAnswer*>(layer->getChildByName(GameStrokeAnswer::kName));
    }
    // A game with at least one element on the field.
    PlayingSword* startWithAnElement() {
        PlayingSword* layer = start();
        if (!layer) return nullptr;
        for (int i = 0; i < 600 && CommonGame::gManager->getArrElements().empty(); ++i) frames(1);
        return layer;
    }
    static int soundsNamed(const std::string& name) {
        return static_cast<int>(std::count(CommonSound::_arrSoundPool.begin(),
                                           CommonSound::_arrSoundPool.end(), name));
    }
};

TEST_F(Playing, SplashesEveryFifthPointOrEveryTenthOfALongStroke) {
    const std::vector<int> sixty = GameDrawLine::splashIndexes(60);
    EXPECT_EQ(sixty, (std::vector<int>{0, 6, 12, 18, 24, 30, 36, 42, 48, 54, 59}));
    EXPECT_EQ(GameDrawLine::splashIndexes(54).size(), 12u) << "0, 5, ..., 50 and 53";
    EXPECT_EQ(GameDrawLine::splashIndexes(55).at(1), 5);
    EXPECT_EQ(GameDrawLine::splashIndexes(2), (std::vector<int>{0, 1}));
    EXPECT_TRUE(GameDrawLine::splashIndexes(0).empty());
}

TEST_F(Playing, AStrokeIsDrawnUnderTheFingerAndDroppedAfterItEnds) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(CommonGame::gManager, nullptr);
    post(bw::TouchPhase::Began, {{1, bw::Vec2(100, 500)}});
    ASSERT_EQ(layer->getDrawLines().size(), 1u);
    for (int i = 1; i <= 10; ++i) post(bw::TouchPhase::Moved, {{1, bw::Vec2(100 + 20 * i, 500)}});
    GameDrawLine* line = layer->getDrawLines().at(0).get();
    EXPECT_EQ(line->points().size(), 11u);
    EXPECT_EQ(line->getDrawNodeLine()->getLocalZOrder(), 9);
    EXPECT_FLOAT_EQ(line->getLineRadius(), 5.0f);
    post(bw::TouchPhase::Ended, {{1, bw::Vec2(330, 500)}});
    EXPECT_EQ(line->points().size(), 12u);
    EXPECT_TRUE(line->getIsOnRemove());
    seconds(0.7f);
    EXPECT_EQ(layer->getDrawLines().size(), 1u) << "kept 0.75 s after the finger lifts";
    seconds(0.1f);
    EXPECT_TRUE(layer->getDrawLines().empty());
}

TEST_F(Playing, TwoFingersTogetherMakeOneStrokeAndApartMakeTwo) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    post(bw::TouchPhase::Began, {{1, bw::Vec2(100, 500)}, {2, bw::Vec2(400, 500)}});
    EXPECT_EQ(layer->getDrawLines().size(), 1u) << "only the last touch of the event";
    post(bw::TouchPhase::Ended, {{1, bw::Vec2(100, 500)}, {2, bw::Vec2(400, 500)}});
    post(bw::TouchPhase::Began, {{3, bw::Vec2(100, 400)}});
    post(bw::TouchPhase::Began, {{4, bw::Vec2(400, 400)}});
    EXPECT_EQ(layer->getDrawLines().size(), 3u);
    post(bw::TouchPhase::Moved, {{3, bw::Vec2(120, 400)}});
    post(bw::TouchPhase::Moved, {{4, bw::Vec2(420, 400)}});
    EXPECT_EQ(layer->getDrawLines().at(1)->points().size(), 2u);
    EXPECT_EQ(layer->getDrawLines().at(2)->points().size(), 2u);
}

TEST_F(Playing, ATapIsTooShortToReadButStillSplashes) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    const std::size_t children = layer->getChildrenCount();
    post(bw::TouchPhase::Began, {{1, bw::Vec2(300, 600)}});
    post(bw::TouchPhase::Ended, {{1, bw::Vec2(300, 600)}});
    EXPECT_EQ(layer->getDrawLines().at(0)->points().size(), 2u);
    EXPECT_GT(layer->getChildrenCount(), children + 1) << "the draw node and the splashes";
    seconds(0.3f);
    EXPECT_TRUE(CommonGame::gManager->getArrWeapons().empty()) << "nothing launched";
}

// Every stroke gets an answer where it ended, 0.25 s after the finger lifts: the symbol read,
// fading in over half a second, then gone.
TEST_F(Playing, AStrokeThatHitsShowsItsSymbolBrightWhereItEnded) {
    PlayingSword* layer = startWithAnElement();
    ASSERT_NE(layer, nullptr);
    ASSERT_FALSE(shapesShown().empty());
    const int shape = *shapesShown().begin();
    const std::vector<bw::Vec2> stroke = strokeOf(shape);
    ASSERT_FALSE(stroke.empty());
    draw(stroke);
    EXPECT_EQ(answerIn(layer), nullptr) << "nothing before the stroke is read";
    seconds(0.25f);
    GameStrokeAnswer* answer = answerIn(layer);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->getKind(), StrokeAnswer::Hit);
    EXPECT_EQ(answer->getShapeType(), shape);
    EXPECT_FALSE(CommonGame::gManager->getArrWeapons().empty());
    EXPECT_NEAR(answer->getPosition().x, stroke.back().x, 1.0f);
    EXPECT_GT(answer->getPosition().y, stroke.back().y) << "just above the finger";
    EXPECT_LT(answer->getPosition().y, stroke.back().y + 80.0f);
    EXPECT_LT(answer->getOpacity(), 60) << "it fades in";
    seconds(0.5f);
    EXPECT_EQ(answer->getOpacity(), 255);
    EXPECT_EQ(soundsNamed(GameStrokeAnswer::kMissSound), 0);
    seconds(1.0f);
    EXPECT_EQ(answerIn(layer), nullptr) << "gone after its time";
}

TEST_F(Playing, AShapeNoContainerShowsIsDimmedWithASoftMissSound) {
    PlayingSword* layer = startWithAnElement();
    ASSERT_NE(layer, nullptr);
    const std::set<int> shown = shapesShown();
    int shape = 0;
    for (int t = 1; t <= 20 && !shape; ++t)
        if (!shown.count(t) && !strokeOf(t).empty()) shape = t;
    ASSERT_NE(shape, 0);
    for (bool soundOn : {true, false}) {
        SCOPED_TRACE(soundOn);
        CommonStorage::sharedStorage()->setSound(soundOn);
        const std::size_t playedBefore = audio.effectsPlayed().size();
        draw(strokeOf(shape));
        seconds(0.3f);
        GameStrokeAnswer* answer = answerIn(layer);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->getKind(), StrokeAnswer::NoContainer);
        EXPECT_EQ(answer->getShapeType(), shape);
        EXPECT_TRUE(CommonGame::gManager->getArrWeapons().empty());
        seconds(0.5f);
        EXPECT_LT(answer->getOpacity(), 160) << "dimmed";
        EXPECT_GT(answer->getOpacity(), 60);
        const std::vector<std::string> played = audio.effectsPlayed();
        const long misses = std::count(played.begin() + static_cast<long>(playedBefore),
                                       played.end(), std::string(GameStrokeAnswer::kMissSound));
        EXPECT_EQ(misses, soundOn ? 1 : 0);
        seconds(1.0f);
    }
}

TEST_F(Playing, AStrokeTooShortOrReadAsNothingIsAnsweredWithAQuestionMark) {
    PlayingSword* layer = startWithAnElement();
    ASSERT_NE(layer, nullptr);
    const std::vector<std::vector<bw::Vec2>> unread = {
        {bw::Vec2(300, 600), bw::Vec2(310, 600)},  // a tap: too few points
        std::vector<bw::Vec2>(8, bw::Vec2(400, 500)),  // never leaves its place: nothing
    };
    for (const auto& stroke : unread) {
        draw(stroke);
        seconds(0.3f);
        GameStrokeAnswer* answer = answerIn(layer);
        ASSERT_NE(answer, nullptr);
        EXPECT_EQ(answer->getKind(), StrokeAnswer::Unread);
        EXPECT_EQ(answer->getShapeType(), 0);
        EXPECT_EQ(soundsNamed(GameStrokeAnswer::kMissSound), 0);
        EXPECT_TRUE(CommonGame::gManager->getArrWeapons().empty());
        seconds(0.5f);
        EXPECT_EQ(answer->getOpacity(), 255);
        seconds(1.0f);
        EXPECT_EQ(answerIn(layer), nullptr);
    }
}

TEST_F(Playing, AGameStartedAboveLevelOneBeginsWithItsPointsToSpend) {
    PlayingSword* layer = start(7);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(CommonGame::mLevel, 7);
    seconds(0.6f);
    auto* up = popup<PopupLevelUp>();
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(CommonGame::mBonusPoint, 6);
}

TEST_F(Playing, AGameAtLevelOneOpensNoLevelUp) {
    ASSERT_NE(start(1), nullptr);
    seconds(0.6f);
    EXPECT_EQ(popup<PopupLevelUp>(), nullptr);
}

TEST_F(Playing, TheScoreCountsUpAndShrinksAsItGrows) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    CommonGame::lCurScore = 300;
    frames(1);
    EXPECT_EQ(layer->getScoreDisplayed(), 10) << "a thirtieth of the gap";
    CommonGame::lCurScore = 12;
    frames(1);
    EXPECT_EQ(layer->getScoreDisplayed(), 12) << "at least 5, never past the score";
    EXPECT_FLOAT_EQ(PlayingParent::scoreScale(999999), 0.75f);
    EXPECT_FLOAT_EQ(PlayingParent::scoreScale(1000000), 0.7f);
    EXPECT_FLOAT_EQ(PlayingParent::scoreScale(99999999), 0.7f);
    EXPECT_FLOAT_EQ(PlayingParent::scoreScale(100000000), 0.65f);
}

TEST_F(Playing, LifeAtZeroEndsTheGameAndTheGameOverFollowsInTwoAndAHalfSeconds) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    CommonGame::mLifePoint = 0;
    frames(1);
    EXPECT_TRUE(CommonGame::isOver);
    EXPECT_EQ(effectsPlayed("game_over.mp3"), 1);
    layer->_cbSetting(nullptr);
    EXPECT_EQ(popup<PopupPause>(), nullptr) << "no pause once the game is over";
    seconds(2.4f);
    EXPECT_EQ(popup<PopupGameOver>(), nullptr);
    seconds(0.2f);
    EXPECT_NE(popup<PopupGameOver>(), nullptr);
    frames(10);
    EXPECT_EQ(effectsPlayed("game_over.mp3"), 1) << "the game ends once";
}

// The run's score becomes gold when the game-over popup opens. Leaving the game in the
// seconds before it would open (closing the page, the app killed in the background) must not
// lose it: the popup opens as the game goes, once, and the gold is banked once.
TEST_F(Playing, LeavingJustAfterTheGameEndsStillBanksTheRunsScoreOnce) {
    launch();
    seconds(3.1f);
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    const int gold = CommonStorage::sharedStorage()->getGold();
    CommonGame::lCurScore = 345;
    CommonGame::mLifePoint = 0;
    frames(1);
    ASSERT_TRUE(CommonGame::isOver);
    seconds(1.0f);
    ASSERT_EQ(popup<PopupGameOver>(), nullptr);
    app->applicationDidEnterBackground();
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), gold + 345);
    EXPECT_NE(popup<PopupGameOver>(), nullptr);
    app->applicationWillEnterForeground();
    seconds(3.0f);
    EXPECT_EQ(CommonStorage::sharedStorage()->getGold(), gold + 345);
    int popups = 0;
    for (bw::Node* child : running()->getChildren())
        if (dynamic_cast<PopupGameOver*>(child)) ++popups;
    EXPECT_EQ(popups, 1);
}

// On a screen taller than 3:4 the band above the field covers the boxes coming in; the life
// number of a box still wholly under it is not drawn floating on the band.
TEST_F(Playing, TheLifeNumberOfABoxStillUnderTheTopBandIsNotDrawn) {
    PlayingSword* layer = launchAndPlay();
    ASSERT_NE(layer, nullptr);
    seconds(3.0f);
    ASSERT_FALSE(CommonGame::gManager->getArrElements().empty());
    bw::View* view = director()->getView();
    view->setFrameSize(bw::Size(390, 844));  // a phone held upright
    CommonGame::gManager->pauseGame();
    layer->pause();
    GameElement* element = CommonGame::gManager->getArrElements().front().get();
    bw::Label* life = element->getLblElementLife();
    ASSERT_NE(life, nullptr);
    const auto vertices = [&] {
        frames(1);
        std::size_t n = 0;
        for (const auto& b : renderer.batches()) n += b.vertices.size();
        return n;
    };
    const auto drawnWithNumber = [&](float y, bool shown) {
        element->getSpriteElement()->setPosition(bw::Vec2(300, y));
        life->setString("88");
        life->setVisible(shown);
        return vertices();
    };
    ASSERT_GT(director()->getVisibleRect().getMaxY(), 1024 + 150) << "a band above the field";
    EXPECT_GT(drawnWithNumber(600, true), drawnWithNumber(600, false)) << "in the field it shows";
    EXPECT_EQ(drawnWithNumber(1024 + 120, true), drawnWithNumber(1024 + 120, false))
        << "a box above the field's top keeps its number hidden";
    EXPECT_TRUE(life->isVisible()) << "and shows it again once the box comes in";
    view->setFrameSize(bw::Size(768, 1024));
}

TEST_F(Playing, GoingToTheBackgroundSavesTheGameAndTheNextPlayingSceneResumesIt) {
    launch();
    seconds(3.1f);
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    seconds(3.0f);
    ASSERT_FALSE(CommonGame::gManager->getArrElements().empty());
    CommonGame::lCurScore = 1234;
    CommonGame::mLevel = 2;
    const std::size_t elements = CommonGame::gManager->getArrElements().size();
    app->applicationDidEnterBackground();
    EXPECT_TRUE(CommonStorage::sharedStorage()->getSaveStatus());
    app->applicationWillEnterForeground();

    SceneHandler::sharedSceneHandler()->runSceneWithID(1);
    frames(2);
    SceneHandler::sharedSceneHandler()->runSceneWithID(3);
    frames(2);
    auto* resumed = dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    ASSERT_NE(resumed, nullptr);
    bw::test::expectNear(resumed->getPosition(), bw::Vec2(1000, 0));
    EXPECT_EQ(resumed->getGameManager(), nullptr);
    seconds(0.1f);
    bw::test::expectNear(resumed->getPosition(), bw::Vec2(0, 0));
    ASSERT_NE(resumed->getGameManager(), nullptr);
    EXPECT_EQ(popup<PopupChooseWeapon>(), nullptr) << "no weapon choice for a resumed game";
    EXPECT_EQ(CommonGame::lCurScore, 1234);
    EXPECT_EQ(CommonGame::mLevel, 2);
    EXPECT_EQ(resumed->getGameManager()->getArrElements().size(), elements);
    // The flag is cleared as the save is read, and set again by the save the resumed game makes
    // at once, so that a kill before its next save does not lose it.
    EXPECT_TRUE(CommonStorage::sharedStorage()->getSaveStatus());
}

TEST_F(Playing, EveryThirtySecondsOfPlayIsSavedSoAKillLosesNoMore) {
    PlayingSword* layer = launchAndPlay();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(popup<PopupLevelUp>(), nullptr);
    CommonGame::lCurScore = 1234;
    CommonGame::mLevel = 2;
    playFor(30.2f);
    ASSERT_TRUE(CommonStorage::sharedStorage()->getSaveStatus()) << "saved within 30 s of play";
    EXPECT_EQ(storedLevelAndScore(), std::pair(2, 1234));

    // The next save comes 30 s of play later, not before; a pause popup's time is not play.
    CommonGame::lCurScore = 2000;
    playFor(10.0f);
    layer->_cbSetting(nullptr);
    ASSERT_NE(popup<PopupPause>(), nullptr);
    playFor(40.0f);
    press(popup<PopupPause>()->getBackButton());
    playFor(18.5f);
    EXPECT_EQ(storedLevelAndScore(), std::pair(2, 1234)) << "28.5 s of play since the save";
    playFor(1.7f);
    EXPECT_EQ(storedLevelAndScore(), std::pair(2, 2000)) << "30.2 s of play since the save";
    ASSERT_FALSE(CommonGame::isOver);
    const std::size_t elements = CommonGame::gManager->getArrElements().size();
    ASSERT_GT(elements, 0u);

    PlayingSword* resumed = reopenAfterAKill();
    ASSERT_NE(resumed, nullptr);
    ASSERT_NE(resumed->getGameManager(), nullptr);
    EXPECT_EQ(popup<PopupChooseWeapon>(), nullptr) << "the killed game comes back";
    EXPECT_EQ(CommonGame::mLevel, 2);
    EXPECT_EQ(CommonGame::lCurScore, 2000);
    EXPECT_EQ(resumed->getGameManager()->getArrElements().size(), elements);
    EXPECT_TRUE(CommonStorage::sharedStorage()->getSaveStatus())
        << "a resumed game is saved again at once, so a second kill does not lose it";
    // The saves were made from a moving field: the restored elements move on.
    std::vector<bw::Vec2> at;
    for (const auto& e : resumed->getGameManager()->getArrElements())
        at.push_back(e->getSpriteElement()->getPosition());
    seconds(0.5f);
    int moved = 0;
    const auto& now = resumed->getGameManager()->getArrElements();
    for (std::size_t i = 0; i < at.size() && i < now.size(); ++i)
        moved += now[i]->getSpriteElement()->getPosition() != at[i];
    EXPECT_GT(moved, 0);
}

TEST_F(Playing, ALevelUpIsSavedAtOnceAndAnEndedGameTakesItsSaveAlong) {
    launch();
    seconds(3.1f);
    ASSERT_NE(start(), nullptr);
    seconds(2.0f);
    ASSERT_FALSE(CommonStorage::sharedStorage()->getSaveStatus());
    CommonGame::lCurScore = 300;
    CommonGame::mCurDestroyLevel = 0;
    CommonGame::gManager->setArrElements({});
    CommonGame::gManager->setArrWeapons({});
    frames(1);
    ASSERT_EQ(CommonGame::mLevel, 2) << "the level is complete";
    EXPECT_TRUE(CommonStorage::sharedStorage()->getSaveStatus());
    EXPECT_EQ(storedLevelAndScore(), std::pair(2, 300));

    press(popup<PopupLevelUp>()->getOkButton());
    frames(2);
    CommonGame::mLifePoint = 0;
    frames(2);
    ASSERT_TRUE(CommonGame::isOver);
    EXPECT_FALSE(CommonStorage::sharedStorage()->getSaveStatus())
        << "an ended game must not come back after a kill";
}

// The level-up popup pauses the game in the frame the level rises: the top bar behind it
// already shows the new level, its empty quota and the refilled life.
// The top bar's coin and score stand whole on the screen, the score on the coin's line beside
// it, and a long score stays clear of the level bar and the pause button (one of eight digits
// may take the line under the coin): in a 3:4 window, on phones and tablets (text never under
// 12 CSS pixels there) and in windows taller or wider than the field.
// At 3:4 the coin hangs past the field's top-left corner, its top-right corner at (35, H), and
// the score starts at (40, 0.985 H); with room around the field both come in whole. A score
// too long for its line shrinks or moves under the coin rather than run under the level bar.
TEST_F(Playing, TheCoinAndTheScoreStandWholeAndClearOfTheLevelBarOnEveryScreen) {
    PlayingSword* layer = start();
    ASSERT_NE(layer, nullptr);
    CommonGame::gManager->pauseGame();
    layer->pause();
    bw::View* view = director()->getView();
    const auto box = [](const bw::Node* n) {
        return n->getParent()->getNodeToWorldTransform().apply(n->getBoundingBox());
    };
    const auto drawnBox = [&](bw::Label* label) {  // grown about its anchor to the least size
        const float grow =
            std::max(1.0f, bw::Label::getMinimumTextSize() /
                               label->getScreenTextSize(label->getNodeToWorldTransform()));
        const bw::Rect b = box(label);
        const bw::Vec2 pivot(b.getMinX() + b.size.width * label->getAnchorPoint().x,
                             b.getMinY() + b.size.height * label->getAnchorPoint().y);
        return bw::Rect(pivot.x + (b.getMinX() - pivot.x) * grow,
                        pivot.y + (b.getMinY() - pivot.y) * grow, b.size.width * grow,
                        b.size.height * grow);
    };
    const auto inside = [](const bw::Rect& outer, const bw::Rect& inner) {
        return inner.getMinX() >= outer.getMinX() - 0.5f &&
               inner.getMaxX() <= outer.getMaxX() + 0.5f &&
               inner.getMinY() >= outer.getMinY() - 0.5f &&
               inner.getMaxY() <= outer.getMaxY() + 0.5f;
    };
    struct Shape {
        const char* name;
        bw::Size frame;
        float pixelsPerCssPixel;  // 0: a desktop window, no floors
        bool threeByFour;         // the field fills the screen
    };
    for (const int points : {1234567, 99999999}) {
        SCOPED_TRACE(points);
        CommonGame::lCurScore = points;
        while (layer->getScoreDisplayed() != CommonGame::lCurScore) layer->_updateScoreInc();
        for (const Shape& shape :
             {Shape{"3:4 window", {576, 768}, 0, true}, Shape{"tablet", {1536, 2048}, 2, true},
              Shape{"phone upright", {780, 1688}, 2, false},
              Shape{"tall window", {400, 866}, 0, false},
              Shape{"wide window", {1280, 720}, 0, false}}) {
            SCOPED_TRACE(shape.name);
            const auto floors = showOn(shape.frame, std::max(1.0f, shape.pixelsPerCssPixel),
                                       shape.pixelsPerCssPixel > 0);
            frames(1);
            const bw::Rect screen = director()->getVisibleRect();
            const bw::Rect coin = box(layer->getCoin());
            const bw::Rect text = drawnBox(layer->getScoreLabel());
            bw::Node* levelBar = CommonGame::gManager->levelTargetProgress.get();
            bw::Rect bar = box(levelBar);
            for (const bw::Node* piece : levelBar->getChildren())
                bar = bar.unionWithRect(box(piece));
            if (shape.threeByFour) {
                EXPECT_NEAR(coin.getMaxX(), 35.0f, 0.5f);
                EXPECT_NEAR(coin.getMaxY(), 1024.0f, 0.5f);
                if (points < 10000000) {
                    EXPECT_NEAR(text.getMinX(), 40.0f, 0.5f);
                }
            } else {
                EXPECT_TRUE(inside(screen, coin))
                    << "coin " << coin.getMinX() << ", top " << coin.getMaxY()
                    << " on a screen to " << screen.getMaxY();
                EXPECT_TRUE(inside(screen, text))
                    << "score top " << text.getMaxY() << ", screen to " << screen.getMaxY();
            }
            const bool beside = text.getMinX() >= coin.getMaxX() - 1.0f &&
                                coin.getMidY() > text.getMinY() && coin.getMidY() < text.getMaxY();
            if (points < 10000000) {
                EXPECT_TRUE(beside) << "on the coin's line beside it";
            } else {
                EXPECT_TRUE(beside || text.getMaxY() <= coin.getMinY() + 1.0f) << "or under it";
            }
            EXPECT_FALSE(text.intersectsRect(bar))
                << "score to " << text.getMaxX() << " against the level bar from " << bar.getMinX();
            EXPECT_FALSE(text.intersectsRect(box(layer->getSettingButton())));
        }
    }
    view->setFramePixelsPerCssPixel(1);
    view->setFrameSize(bw::Size(768, 1024));
}

TEST_F(Playing, BehindTheLevelUpPopupTheTopBarShowsTheNewLevel) {
    launch();
    seconds(3.1f);
    ASSERT_NE(start(), nullptr);
    seconds(2.0f);
    GameManager* manager = CommonGame::gManager;
    CommonGame::mLifePoint = 7;
    CommonGame::mCurDestroyLevel = 0;
    manager->setArrElements({});
    manager->setArrWeapons({});
    frames(1);
    ASSERT_NE(popup<PopupLevelUp>(), nullptr);
    frames(3);
    ASSERT_EQ(CommonGame::mLevel, 2);
    EXPECT_EQ(manager->lblLevel->getString(), "L: 2");
    EXPECT_EQ(manager->lblLife->getString(), Common::getScoreWithFormat(manager->getMaxLife()));
    EXPECT_FLOAT_EQ(manager->maxLifeProgress->getPercentage(), 100.0f);
    EXPECT_FLOAT_EQ(manager->levelTargetProgress->getPercentage(), 0.0f);
}

TEST_F(Playing, ASavedGameThatCannotBeReadBackStartsANewOne) {
    CommonStorage::sharedStorage()->setSaveStatus(true);
    CommonStorage::sharedStorage()->setSaveOthersData("cur_score:12####cur_level:-4####");
    SceneHandler::sharedSceneHandler()->runSceneWithID(3);
    frames(2);
    seconds(0.1f);
    EXPECT_NE(popup<PopupChooseWeapon>(), nullptr);
    auto* layer = dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getGameManager(), nullptr);
    EXPECT_EQ(CommonGame::gManager, nullptr);
    bw::test::expectNear(layer->getPosition(), bw::Vec2(0, 0));
}

}  // namespace
}  // namespace screenstest
