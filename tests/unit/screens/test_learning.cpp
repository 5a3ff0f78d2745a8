// Learning the shapes, through real touches: the first game's lesson (once, and never again),
// the practice screen's counts in the store, and the player's own drawings changing what a
// stroke is read as until they are forgotten.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>

#include "engine/DrawNode.h"
#include "engine/Log.h"
#include "game/GamePersonalDrawings.h"
#include "gameplay/PlayingGuidance.h"
#include "gameplay/PlayingSword.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/ShapeTypes.h"
#include "screens/MainMenu.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupGameOver.h"
#include "screens/PracticeScreen.h"
#include "tests/unit/screens/ScreensFixture.h"

namespace screenstest {
namespace {

class Learning : public ScreensTest {
  protected:
    void TearDown() override {
        DollarRecognizer::CommonLibTouchRecognizer::setPersonalDrawings({});
        ScreensTest::TearDown();
    }
    PlayingSword* startGame() {
        CommonStorage::sharedStorage()->setSaveLastSelectedLevel(1);
        SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kSceneMainMenu);
        frames(2);
        SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePlaying);
        frames(8);
        if (auto* choose = popup<PopupChooseWeapon>()) press(choose->getGoButton());
        return dynamic_cast<PlayingSword*>(running()->getChildByTag(1));
    }
    PracticeScreen* openPractice() {
        SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePractice);
        frames(2);
        return dynamic_cast<PracticeScreen*>(running()->getChildByTag(1));
    }
    // One finger along the points (scene coordinates), a frame a point, then lifted.
    static void stroke(const std::vector<bw::Vec2>& points, int id = 3) {
        director()->postTouchesInDesign(bw::TouchPhase::Began, {{id, points.front()}});
        frames(1);
        for (std::size_t i = 1; i + 1 < points.size(); ++i) {
            director()->postTouchesInDesign(bw::TouchPhase::Moved, {{id, points[i]}});
            frames(1);
        }
        director()->postTouchesInDesign(bw::TouchPhase::Ended, {{id, points.back()}});
        frames(1);
    }
    // A v drawn on the screen: down to the right, up to the right (scene y up).
    static std::vector<bw::Vec2> vStroke() {
        std::vector<bw::Vec2> v;
        for (int i = 0; i <= 12; ++i) v.emplace_back(250.0f + 9 * i, 600.0f - 16 * i);
        for (int i = 1; i <= 12; ++i) v.emplace_back(358.0f + 9 * i, 408.0f + 16 * i);
        return v;
    }
    // A zigzag no built-in symbol looks like.
    static std::vector<bw::Vec2> oddStroke() {
        const bw::Vec2 corners[] = {{200, 500}, {280, 600}, {240, 480}, {360, 590},
                                    {300, 450}, {430, 570}, {380, 430}};
        std::vector<bw::Vec2> points;
        for (std::size_t c = 1; c < std::size(corners); ++c)
            for (int i = c == 1 ? 0 : 1; i <= 6; ++i)
                points.push_back(corners[c - 1] + (corners[c] - corners[c - 1]) * (i / 6.0f));
        return points;
    }
    static bw::Vec2 firstElementAt() {
        return CommonGame::gManager->getArrElements().front()->getSpriteElement()->getPosition();
    }
};

TEST_F(Learning, TheFirstGameShowsTheLessonUntilTheFirstStrokeAndNeverAgain) {
    PlayingSword* layer = startGame();
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(layer->getGuidance(), nullptr);
    EXPECT_EQ(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr) << "no box yet";
    // It shows as the first box comes into sight at the top.
    const auto inSight = [] {
        int shape = 0;
        for (const auto& e : CommonGame::gManager->getArrElements())
            if (e->getSpriteElement()->getPosition().y <= 1024 - 60) shape = e->getElementShapeType();
        return shape;
    };
    for (int f = 0; f < 1200 && !layer->getChildByTag(PlayingGuidance::kTagOverlay); ++f) {
        ASSERT_EQ(inSight(), 0) << "a box in sight, and no lesson";
        frames(1);
    }
    ASSERT_NE(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr);
    EXPECT_EQ(layer->getGuidance()->getShapeType(), inSight());
    EXPECT_FALSE(CommonStorage::sharedStorage()->getFirstStrokeDone());

    // A tap is no stroke; four points are too few to read.
    tap(bw::Vec2(300, 300), 5);
    stroke({{300, 300}, {320, 310}, {340, 300}, {360, 310}});
    EXPECT_NE(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr);
    EXPECT_FALSE(CommonStorage::sharedStorage()->getFirstStrokeDone());

    stroke(vStroke());
    EXPECT_EQ(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr);
    EXPECT_EQ(layer->getGuidance(), nullptr);
    EXPECT_TRUE(CommonStorage::sharedStorage()->getFirstStrokeDone());

    // The next playing scene on the same store has nothing to teach, boxes or not.
    PlayingSword* again = startGame();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getGuidance(), nullptr);
    seconds(3.0f);
    ASSERT_NE(CommonGame::gManager, nullptr);
    ASSERT_FALSE(CommonGame::gManager->getArrElements().empty())
        << (running()->getChildByTag(10) ? "a popup is open" : "no popup") << " level "
        << CommonGame::mLevel << " isStart " << CommonGame::isStartGame;
    EXPECT_EQ(again->getChildByTag(PlayingGuidance::kTagOverlay), nullptr);
}

// A first game that ends before any stroke (a player who only taps) takes its lesson away
// with it: no finger goes on drawing behind the game-over popup. The next game teaches again.
TEST_F(Learning, AGameThatEndsDuringTheLessonTakesTheLessonAwayAndTheNextOneTeachesAgain) {
    PlayingSword* layer = startGame();
    ASSERT_NE(layer, nullptr);
    for (int f = 0; f < 1200 && !layer->getChildByTag(PlayingGuidance::kTagOverlay); ++f) frames(1);
    ASSERT_NE(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr);
    const auto glows = [] {
        const bw::SpriteFrame* glow = bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(
            "playing/container/element/highlight.png");
        int n = 0;
        for (const auto& element : CommonGame::gManager->getArrElements())
            for (bw::Node* child : element->getSpriteElement()->getChildren())
                if (auto* sprite = dynamic_cast<bw::Sprite*>(child))
                    n += sprite->getSpriteFrame() == glow;
        return n;
    };
    ASSERT_EQ(glows(), 1) << "the box the lesson is about glows";
    CommonGame::mLifePoint = 0;
    seconds(3.0f);
    ASSERT_NE(popup<PopupGameOver>(), nullptr);
    EXPECT_EQ(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr) << "no finger behind it";
    EXPECT_EQ(glows(), 0) << "nor the glow on its box";
    EXPECT_FALSE(CommonStorage::sharedStorage()->getFirstStrokeDone());

    PlayingSword* next = startGame();
    ASSERT_NE(next, nullptr);
    EXPECT_NE(next->getGuidance(), nullptr) << "the next game teaches again";
}

// The lesson's board stands over the field, clear of the box it teaches, of the life bar and of
// the top bar: for a box coming in at the top, and for one already low when the lesson shows
// (a first game resumed from its save, its boxes where they were).
TEST_F(Learning, TheLessonStandsClearOfItsBoxAndOfTheBarsWhereverTheBoxIs) {
    for (const float boxY : {960.0f, 300.0f}) {
        SCOPED_TRACE(boxY);
        PlayingSword* layer = startGame();
        ASSERT_NE(layer, nullptr);
        for (int f = 0; f < 1200 && !layer->getChildByTag(PlayingGuidance::kTagOverlay); ++f) {
            for (const auto& e : CommonGame::gManager->getArrElements())
                e->getSpriteElement()->setPosition(bw::Vec2(384, boxY));
            frames(1);
        }
        bw::Node* overlay = layer->getChildByTag(PlayingGuidance::kTagOverlay);
        ASSERT_NE(overlay, nullptr);
        const auto world = [](const bw::Node* n) {
            return n->getParent()->getNodeToWorldTransform().apply(n->getBoundingBox());
        };
        CommonGame::gManager->pauseGame();  // the box holds still; the lesson plays on
        // The board, its lines and the finger wherever it goes along the symbol.
        bw::Rect lesson;
        for (int moment = 0; moment < 30; ++moment) {
            for (const bw::Node* piece : overlay->getChildren())
                if (piece->getContentSize().width > 0)
                    lesson =
                        lesson.size.width > 0 ? lesson.unionWithRect(world(piece)) : world(piece);
            frames(6);
        }
        const bw::Rect box =
            world(CommonGame::gManager->getArrElements().front()->getSpriteElement());
        const bw::Rect lifeBar = world(CommonGame::gManager->maxLifeProgress.get());
        const bw::Rect levelBar = world(CommonGame::gManager->levelTargetProgress.get());
        EXPECT_FALSE(lesson.intersectsRect(box))
            << "lesson " << lesson.getMinY() << ".." << lesson.getMaxY() << ", box "
            << box.getMinY() << ".." << box.getMaxY();
        EXPECT_GT(lesson.getMinY(), lifeBar.getMaxY()) << "above the life bar";
        EXPECT_LT(lesson.getMaxY(), levelBar.getMinY()) << "under the top bar";
    }
}

// The lesson's finger draws the symbol in 2 s, the drawing stays 0.8 s, and it starts again:
// the ink grows along the way and holds the same picture at the same moment of every round.
TEST_F(Learning, TheLessonsInkGrowsAlongTheSymbolAndStartsOverEachRound) {
    PlayingSword* layer = startGame();
    ASSERT_NE(layer, nullptr);
    bw::Node* overlay = nullptr;
    for (int f = 0; f < 1200 && !overlay; ++f) {
        frames(1);
        overlay = layer->getChildByTag(PlayingGuidance::kTagOverlay);
    }
    ASSERT_NE(overlay, nullptr);
    bw::DrawNode* ink = nullptr;
    for (bw::Node* child : overlay->getChildren())
        if (auto* d = dynamic_cast<bw::DrawNode*>(child)) ink = d;
    ASSERT_NE(ink, nullptr);
    const auto picture = [ink] {
        std::vector<float> out;
        for (const bw::Vertex& v : ink->getVertices()) {
            out.push_back(v.position.x);
            out.push_back(v.position.y);
        }
        return out;
    };
    // The first round: the picture at each count of shapes drawn (the dot, then the segments).
    std::map<std::size_t, std::vector<float>> drawn;
    std::vector<std::size_t> shapes;
    for (int f = 0; f < 168; ++f) {  // 2.8 s of 1/60 s frames
        drawn.emplace(ink->getShapeCount(), picture());
        shapes.push_back(ink->getShapeCount());
        frames(1);
    }
    EXPECT_LT(shapes[10], shapes[90]);    // drawing
    EXPECT_EQ(shapes[125], shapes[160]);  // resting: the whole symbol
    EXPECT_GT(shapes[125], shapes[90]);
    // Two more rounds: every frame shows what the first showed with as many shapes drawn.
    bool startedOver = false;
    for (int f = 0; f < 2 * 168; ++f) {
        frames(1);
        startedOver = startedOver || ink->getShapeCount() < shapes[160];
        const auto seen = drawn.find(ink->getShapeCount());
        ASSERT_NE(seen, drawn.end()) << "frame " << f << ": " << ink->getShapeCount() << " shapes";
        ASSERT_EQ(picture(), seen->second) << "frame " << f << " after the first round";
    }
    EXPECT_TRUE(startedOver);
}

// The finger starts where the box's icon has its start dot and ends at its arrow: quarters of
// the drawing's box as the icons show them (y up).
TEST_F(Learning, TheLessonDrawsEachSymbolFromTheIconsStartDotToItsArrow) {
    enum Quarter { TopLeft, TopRight, BottomLeft, BottomRight };
    const struct {
        const char* shape;
        Quarter start, end;
    } cases[] = {
        {"c", TopRight, BottomRight},
        {"l", TopLeft, BottomRight},
        {"z", TopLeft, BottomRight},
        {"s", TopRight, BottomLeft},
    };
    const bw::Vec2 centre(384, 430);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        const std::vector<bw::Vec2> path =
            PlayingGuidance::symbolPath(DollarRecognizer::shapeTypeOfName(c.shape), centre);
        ASSERT_GE(path.size(), 2u);
        float minX = path[0].x, maxX = minX, minY = path[0].y, maxY = minY;
        for (const bw::Vec2& p : path) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const auto quarter = [&](bw::Vec2 p) {
            const bool right = p.x > (minX + maxX) / 2, top = p.y > (minY + maxY) / 2;
            return top ? (right ? TopRight : TopLeft) : (right ? BottomRight : BottomLeft);
        };
        EXPECT_EQ(quarter(path.front()), c.start);
        EXPECT_EQ(quarter(path.back()), c.end);
    }
}

TEST_F(Learning, TheGameWaitsForTheLessonOnlyAfterFiveSecondsWithoutDrawing) {
    PlayingSword* layer = startGame();
    ASSERT_NE(layer, nullptr);
    int framesToShow = 0;
    while (!layer->getChildByTag(PlayingGuidance::kTagOverlay) && framesToShow++ < 1200) frames(1);
    ASSERT_NE(layer->getChildByTag(PlayingGuidance::kTagOverlay), nullptr);

    // Up to five seconds the boxes fall on.
    bw::Vec2 at = firstElementAt();
    seconds(4.8f);
    EXPECT_LT(firstElementAt().y, at.y) << "still falling at 4.8 s";
    EXPECT_FALSE(layer->getGuidance()->isHolding());
    seconds(0.4f);
    EXPECT_TRUE(layer->getGuidance()->isHolding()) << "held after 5 s";
    at = firstElementAt();
    const std::size_t count = CommonGame::gManager->getArrElements().size();
    seconds(2.0f);
    EXPECT_EQ(firstElementAt().y, at.y) << "nothing falls while held";
    EXPECT_EQ(CommonGame::gManager->getArrElements().size(), count) << "nothing spawns";

    // A finger coming down lets the game go on at once.
    director()->postTouchesInDesign(bw::TouchPhase::Began, {{4, bw::Vec2(100, 300)}});
    frames(1);
    EXPECT_FALSE(layer->getGuidance()->isHolding());
    seconds(0.5f);
    EXPECT_LT(firstElementAt().y, at.y);
    director()->postTouchesInDesign(bw::TouchPhase::Ended, {{4, bw::Vec2(100, 300)}});
    frames(1);
}

TEST_F(Learning, TheMenuOpensPracticeAndItsHomeButtonLeaves) {
    launch();
    seconds(3.2f);
    auto* menu = dynamic_cast<MainMenu*>(running()->getChildByTag(1));
    ASSERT_NE(menu, nullptr);
    press(menu->getPracticeButton());
    frames(1);
    EXPECT_EQ(sceneId(), SceneHandler::kScenePractice);
    auto* practice = dynamic_cast<PracticeScreen*>(running()->getChildByTag(1));
    ASSERT_NE(practice, nullptr);
    std::vector<int> grid = practice->getGridOrder();
    std::sort(grid.begin(), grid.end());
    EXPECT_EQ(grid.size(), 20u);
    EXPECT_EQ(std::unique(grid.begin(), grid.end()), grid.end());
    press(practice->getHomeButton());
    frames(1);
    EXPECT_EQ(sceneId(), SceneHandler::kSceneMainMenu);
}

// A phone on its side shows the field so small that the hint under the title is drawn larger
// than its layout (text is never under 12 CSS pixels): it must not run under the home button.
TEST_F(Learning, PracticeHintStaysClearOfTheHomeButtonOnATurnedPhone) {
    const PhoneFloors floors;
    bw::View* view = director()->getView();
    const auto drawnBox = [](bw::Label* label) {  // grown about its anchor to the least size
        const bw::AffineTransform world = label->getNodeToWorldTransform();
        const float shown = label->getScreenTextSize(world);
        const float grow = std::max(1.0f, 12.0f / shown);
        const bw::Rect box = label->getParent()->getNodeToWorldTransform().apply(label->getBoundingBox());
        const bw::Vec2 mid(box.getMidX(), box.getMidY());
        return bw::Rect(mid.x - box.size.width * grow / 2, mid.y - box.size.height * grow / 2,
                        box.size.width * grow, box.size.height * grow);
    };
    for (const bw::Size frame : {bw::Size(1688, 780), bw::Size(780, 1688), bw::Size(1536, 2048)}) {
        SCOPED_TRACE(frame.width);
        view->setDesignResolutionSize(768, 1024, bw::ResolutionPolicy::ShowAll);
        view->setFrameSize(frame);
        view->setFramePixelsPerCssPixel(2);  // landscape and portrait phones, a tablet
        PracticeScreen* practice = openPractice();
        ASSERT_NE(practice, nullptr);
        frames(1);
        bw::Label* hint = practice->getHintLabel();
        ASSERT_NE(hint, nullptr);
        EXPECT_EQ(hint->getString(), "Tap a shape, then draw it anywhere");
        bw::MenuItemSprite* home = practice->getHomeButton();
        const bw::Rect homeBox = home->getParent()->getNodeToWorldTransform().apply(home->getBoundingBox());
        const bw::Rect text = drawnBox(hint);
        EXPECT_FALSE(text.intersectsRect(homeBox))
            << "text " << text.getMinX() << ".." << text.getMaxX() << ", home button to "
            << homeBox.getMaxX();
        EXPECT_LE(text.getMaxX(), director()->getVisibleRect().getMaxX()) << "on the screen";
    }
}

// Each shape's "read right / drawn" stands under its tile, the chosen (larger) tile too, and
// clear of the tile below: also where text is drawn larger than its layout (a phone).
TEST_F(Learning, PracticeTalliesStandUnderTheirTilesOnEveryScreen) {
    const PhoneFloors floors;
    bw::View* view = director()->getView();
    const auto drawnBox = [](bw::Label* label) {  // grown about its anchor to the least size
        const bw::AffineTransform world = label->getNodeToWorldTransform();
        const float grow = std::max(1.0f, 12.0f / label->getScreenTextSize(world));
        const bw::Rect box = label->getParent()->getNodeToWorldTransform().apply(label->getBoundingBox());
        const bw::Vec2 pivot(box.getMinX() + box.size.width * label->getAnchorPoint().x,
                             box.getMinY() + box.size.height * label->getAnchorPoint().y);
        return bw::Rect(pivot.x + (box.getMinX() - pivot.x) * grow,
                        pivot.y + (box.getMinY() - pivot.y) * grow, box.size.width * grow,
                        box.size.height * grow);
    };
    const auto tileBox = [](bw::Sprite* tile) {
        return tile->getParent()->getNodeToWorldTransform().apply(tile->getBoundingBox());
    };
    for (const bw::Size frame : {bw::Size(780, 1688), bw::Size(1688, 780), bw::Size(1536, 2048)}) {
        SCOPED_TRACE(frame.width);
        view->setDesignResolutionSize(768, 1024, bw::ResolutionPolicy::ShowAll);
        view->setFrameSize(frame);
        view->setFramePixelsPerCssPixel(2);  // portrait and landscape phones, a tablet
        PracticeScreen* practice = openPractice();
        ASSERT_NE(practice, nullptr);
        const std::vector<int> order = practice->getGridOrder();
        ASSERT_EQ(order.size(), 20u);
        practice->_selectShape(order[5]);  // a chosen tile with a row above and below
        frames(1);
        for (std::size_t i = 0; i < order.size(); ++i) {
            SCOPED_TRACE(i);
            bw::Label* tally = practice->getTally(order[i]);
            ASSERT_NE(tally, nullptr);
            EXPECT_EQ(tally->getString(), "0 / 0");
            const bw::Rect text = drawnBox(tally);
            EXPECT_LE(text.getMaxY(), tileBox(practice->getTile(order[i])).getMinY()) << "under its tile";
            if (i + 4 < order.size()) {
                EXPECT_GE(text.getMinY(), tileBox(practice->getTile(order[i + 4])).getMaxY())
                    << "above the tile below";
            }
        }
    }
}

// What the practice screen reads stands in its own line between the last row's tallies and the
// keep button, clear of both, so it never seems to sit on the button: in a 3:4 window, on
// phones either way up and on a tablet (text never under 12 CSS pixels there). The letters'
// height is the em they are drawn at.
TEST_F(Learning, PracticeAnswerStandsClearOfTheTalliesAboveAndTheButtonBelow) {
    bw::View* view = director()->getView();
    // A label's letters, from its anchor: the em in design points, grown to the least size.
    const auto letters = [&](bw::Label* label) {
        const float css = label->getScreenTextSize(label->getNodeToWorldTransform());
        const float em =
            std::max(css, bw::Label::getMinimumTextSize()) / view->getCssPixelsPerPoint();
        const bw::Rect box =
            label->getParent()->getNodeToWorldTransform().apply(label->getBoundingBox());
        const float pivotY = box.getMinY() + box.size.height * label->getAnchorPoint().y;
        const float bottom = pivotY - em * label->getAnchorPoint().y;
        return std::pair<float, float>(bottom, bottom + em);
    };
    struct Shape {
        const char* name;
        bw::Size frame;
        bool phone;
    };
    for (const Shape& shape :
         {Shape{"3:4 window", {576, 768}, false}, Shape{"phone upright", {780, 1688}, true},
          Shape{"phone on its side", {1688, 780}, true}, Shape{"tablet", {1536, 2048}, true}}) {
        SCOPED_TRACE(shape.name);
        const auto floors = showOn(shape.frame, shape.phone ? 2 : 1, shape.phone);
        PracticeScreen* practice = openPractice();
        ASSERT_NE(practice, nullptr);
        const std::vector<int> order = practice->getGridOrder();
        practice->_selectShape(order.front());
        frames(1);
        bw::Label* answer = practice->getAnswerLabel();
        ASSERT_FALSE(answer->getString().empty());
        const auto [textBottom, textTop] = letters(answer);
        float talliesBottom = std::numeric_limits<float>::max();
        for (std::size_t i = order.size() - 4; i < order.size(); ++i)
            talliesBottom = std::min(talliesBottom, letters(practice->getTally(order[i])).first);
        bw::MenuItemSprite* keep = practice->getKeepButton();
        const bw::Rect button =
            keep->getParent()->getNodeToWorldTransform().apply(keep->getBoundingBox());
        EXPECT_GE(talliesBottom - textTop, 4.0f) << "under the tallies";
        EXPECT_GE(textBottom - button.getMaxY(), 4.0f)
            << "letters from " << textBottom << ", the button's top " << button.getMaxY();
        bw::MenuItemSprite* forget = practice->getForgetButton();
        const bw::Rect last =
            forget->getParent()->getNodeToWorldTransform().apply(forget->getBoundingBox());
        EXPECT_GE(last.getMinY(), director()->getVisibleRect().getMinY())
            << "the buttons on the screen";
    }
    view->setFramePixelsPerCssPixel(1);
    view->setFrameSize(bw::Size(768, 1024));
}

TEST_F(Learning, PracticeCountsEveryStrokeForItsShapeAndKeepsTheCountsInTheStore) {
    PracticeScreen* practice = openPractice();
    ASSERT_NE(practice, nullptr);
    tap(practice->cellCentre(8));  // v
    EXPECT_EQ(practice->getPractisedShape(), 8);
    stroke(vStroke());
    EXPECT_EQ(practice->getLastReadShape(), 8);
    EXPECT_EQ(practice->getAnswerLabel()->getString(), "Read as v: right!");
    stroke(oddStroke());
    const int odd = practice->getLastReadShape();
    ASSERT_NE(odd, 8);
    // A tap on a cell picks a shape and counts nothing.
    tap(practice->cellCentre(9));
    EXPECT_EQ(practice->getPractisedShape(), 9);
    CommonStorage* storage = CommonStorage::sharedStorage();
    EXPECT_EQ(storage->getPracticeDrawn("v"), 2);
    EXPECT_EQ(storage->getPracticeRight("v"), 1);
    EXPECT_EQ(storage->getPracticeDrawn("circle"), 0);
    EXPECT_EQ(store.getInt("practice_drawn_v", -1), 2);

    // Back on the screen, the tried shape comes after the untried ones: weakest first.
    practice = openPractice();
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(practice->getGridOrder().back(), 8);
    storage->setPracticeTally("c", 3, 3);
    storage->setPracticeTally("z", 0, 2);
    const std::vector<int> order = PracticeScreen::weakestFirst();
    EXPECT_EQ(order[17], 16) << "z, 0 of 2";
    EXPECT_EQ(order[18], 8) << "v, 1 of 2";
    EXPECT_EQ(order[19], 1) << "c, 3 of 3";
}

TEST_F(Learning, AKeptDrawingChangesTheAnswerAndForgetRestoresTheBuiltInOne) {
    PracticeScreen* practice = openPractice();
    ASSERT_NE(practice, nullptr);
    EXPECT_FALSE(practice->getKeepButton()->isEnabled()) << "nothing drawn yet";
    const std::vector<bw::Vec2> odd = oddStroke();
    std::vector<DollarRecognizer::ScenePoint> scene;
    for (const bw::Vec2& p : odd) scene.push_back({p.x, p.y});
    const auto builtIn = DollarRecognizer::CommonLibTouchRecognizer::uniStrokeRecognizer(scene);
    const int builtInShape = DollarRecognizer::shapeTypeOfName(builtIn.name);
    const int mine = builtInShape % 20 + 1;
    std::string shown = DollarRecognizer::shapeNameOfType(mine);
    std::replace(shown.begin(), shown.end(), '_', ' ');  // "pig tail", "three backward"

    tap(practice->cellCentre(mine));
    stroke(odd);
    EXPECT_EQ(practice->getLastReadShape(), builtInShape);
    ASSERT_TRUE(practice->getKeepButton()->isEnabled());
    EXPECT_EQ(practice->getKeepLabel()->getString(),
              "Keep this drawing for " + shown);
    press(practice->getKeepButton());
    EXPECT_EQ(GamePersonalDrawings::countAll(), 1);
    EXPECT_FALSE(practice->getKeepButton()->isEnabled()) << "kept once";

    // The same hand, a little off: now read as the player's shape, in play too.
    std::vector<bw::Vec2> again = odd;
    for (bw::Vec2& p : again) p = p + bw::Vec2(30, -20);
    stroke(again);
    EXPECT_EQ(practice->getLastReadShape(), mine);

    press(practice->getForgetButton());
    EXPECT_EQ(GamePersonalDrawings::countAll(), 0);
    const auto after = DollarRecognizer::CommonLibTouchRecognizer::uniStrokeRecognizer(scene);
    EXPECT_EQ(after.name, builtIn.name);
    EXPECT_EQ(after.score, builtIn.score);
    stroke(odd);
    EXPECT_EQ(practice->getLastReadShape(), builtInShape);
}

TEST_F(Learning, ADamagedStoredDrawingIsDroppedAtLaunchWithALogLine) {
    store.setString("personal_drawings_m", "12,40 13,x");
    store.setString("personal_drawings_v", std::string(20000, '7'));
    store.setString("personal_drawings_z", "10,10 60,10 20,60 70,60 75,62");
    bw::ScopedLogCapture log;
    launch();
    seconds(3.2f);
    EXPECT_TRUE(log.contains("dropped a stored drawing of \"m\""));
    EXPECT_TRUE(log.contains("dropped a stored drawing of \"v\""));
    EXPECT_EQ(DollarRecognizer::CommonLibTouchRecognizer::getPersonalDrawings().size(), 1u);
    EXPECT_EQ(store.getString("personal_drawings_m", "?"), "");
    EXPECT_EQ(sceneId(), SceneHandler::kSceneMainMenu);
}

}  // namespace
}  // namespace screenstest
