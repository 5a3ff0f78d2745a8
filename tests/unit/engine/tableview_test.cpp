// The horizontal table view: taps against drags, clamped scrolling, cell reuse, content offset
// with and without animation, clipping, and touches passed on to the listeners behind.
#include "engine/TableView.h"
#include "EngineFixture.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"

namespace bw::test {
namespace {

// Cells 200 wide; reuses a dequeued cell when the table has one.
class Cells : public TableViewDataSource, public TableViewDelegate {
  public:
    // The table asks for this through the data source, so a test that changes it must call
    // reloadData() for the change to count.
    long count = 10;
    // Counts cells built from new, not those handed out again, which is how the reuse test tells
    // them apart.
    int created = 0;
    std::vector<long> touched;
    // One entry for each report, so the size is the number of reports and the values show the path
    // taken.
    std::vector<float> scrolls;

    long numberOfCellsInTableView(TableView*) override { return count; }
    Size tableCellSizeForIndex(TableView*, long) override { return Size(200, 200); }
    // The index is ignored because all cells look alike, so a reused cell needs no refilling.
    // Index and position are left to the table, which the tests then read back from the cell.
    TableViewCell* tableCellAtIndex(TableView* table, long) override {
        if (TableViewCell* reused = table->dequeueCell()) return reused;
        ++created;
        TableViewCell* cell = TableViewCell::create();
        cell->setContentSize(Size(200, 200));
        return cell;
    }
    void tableCellTouched(TableView*, TableViewCell* cell) override {
        touched.push_back(cell->getIdx());
    }
    // Reads the offset back from the table, so the values recorded are right only if the table
    // moves its content before it reports.
    void scrollViewDidScroll(TableView* table) override {
        scrolls.push_back(table->getContentOffset().x);
    }
};

class TableViewTest : public EngineTest {
  protected:
    // The delegate is set and the table is in the running scene before reloadData() fills it. The
    // view covers x 34 to 734 and y 400 to 600, which the screen points in the tests rely on.
    void SetUp() override {
        EngineTest::SetUp();
        scene_ = runScene();
        table_ = TableView::create(&cells_, Size(700, 200));
        table_->setDelegate(&cells_);
        table_->setPosition(34, 400);
        scene_->addChild(table_, 5);
        table_->reloadData();
    }
    void TearDown() override {
        EngineTest::TearDown();  // the table goes before the data source does
    }

    // Screen point over the middle of cell `idx` at the current offset.
    Vec2 overCell(long idx) const {
        return table_->getContainer()->convertToWorldSpace(Vec2(200.0f * idx + 100, 100));
    }

    // Moves in equal parts: −120 in 4 steps goes to −30, −60, −90 and −120. The touch ends where
    // the last move left it, so lifting adds no distance.
    void drag(Vec2 from, float dx, int steps) {
        touch(TouchPhase::Began, 1, from);
        for (int i = 1; i <= steps; ++i)
            touch(TouchPhase::Moved, 1, from + Vec2(dx * i / steps, 0));
        touch(TouchPhase::Ended, 1, from + Vec2(dx, 0));
    }

    // cellAtIndex() gives null for an index that has no live cell, so this lists the cells the
    // table holds now.
    std::vector<long> shownIndices() const {
        std::vector<long> out;
        for (long i = 0; i < cells_.count; ++i)
            if (table_->cellAtIndex(i)) out.push_back(i);
        return out;
    }

    Cells cells_;
    Scene* scene_ = nullptr;
    TableView* table_ = nullptr;
};

TEST_F(TableViewTest, TapTouchesACellButADragNeverDoes) {
    tap(overCell(1));
    EXPECT_EQ(cells_.touched, (std::vector<long>{1}));

    // A wobble under the threshold is still a tap.
    touch(TouchPhase::Began, 1, overCell(2));
    // (−5, 3) is about 5.8 away from the start. It must neither scroll the table nor cost the tap.
    touch(TouchPhase::Moved, 1, overCell(2) + Vec2(-5, 3));
    touch(TouchPhase::Ended, 1, overCell(2) + Vec2(-5, 3));
    EXPECT_EQ(cells_.touched, (std::vector<long>{1, 2}));
    EXPECT_TRUE(cells_.scrolls.empty());

    // A drag, even one that ends back where it began.
    touch(TouchPhase::Began, 1, overCell(2));
    // A move of 30 is past the threshold and makes this touch a drag until it ends, so lifting it
    // over a cell reports nothing.
    touch(TouchPhase::Moved, 1, overCell(2) + Vec2(-30, 0));
    touch(TouchPhase::Moved, 1, overCell(2) + Vec2(0, 0));
    touch(TouchPhase::Ended, 1, overCell(2) + Vec2(0, 0));
    EXPECT_EQ(cells_.touched, (std::vector<long>{1, 2}));
    EXPECT_FALSE(cells_.scrolls.empty());
}

TEST_F(TableViewTest, DragScrollsWithTheFingerAndStopsAtTheEnds) {
    drag(Vec2(400, 500), -120, 4);
    EXPECT_FLOAT_EQ(table_->getContentOffset().x, -120);
    // The first report is the full −30: the distance spent on passing the threshold is not taken
    // off.
    EXPECT_EQ(cells_.scrolls, (std::vector<float>{-30, -60, -90, -120}));

    drag(Vec2(400, 500), 500, 5);  // past the start
    EXPECT_FLOAT_EQ(table_->getContentOffset().x, 0);

    drag(Vec2(700, 500), -3000, 10);  // past the end: 10 × 200 − 700
    EXPECT_FLOAT_EQ(table_->getContentOffset().x, -1300);
    EXPECT_FLOAT_EQ(table_->minContainerOffset().x, -1300);
    // At −1300 the view shows content from 1300 to 2000, and cell 6 covers 1200 to 1400, so it is
    // still partly in sight.
    EXPECT_EQ(shownIndices(), (std::vector<long>{6, 7, 8, 9}));
}

TEST_F(TableViewTest, CellsLeavingTheViewAreReused) {
    // 700 / 200 is 3.5, so the fourth cell shows only half and is still needed.
    EXPECT_EQ(shownIndices(), (std::vector<long>{0, 1, 2, 3}));
    EXPECT_EQ(cells_.created, 4);
    for (int page = 1; page <= 6; ++page) table_->setContentOffset(Vec2(-200.0f * page, 0));
    EXPECT_EQ(shownIndices(), (std::vector<long>{6, 7, 8, 9}));
    // Four cells fill the view at each of these offsets. One more is allowed, for a table that
    // asks for the new cell before it lets go of the old.
    EXPECT_LE(cells_.created, 5);
    EXPECT_EQ(table_->cellAtIndex(0), nullptr);
    TableViewCell* cell = table_->cellAtIndex(7);
    ASSERT_NE(cell, nullptr);
    // Positions are in the container, 7 × 200, and do not change with scrolling; the container
    // moves instead.
    EXPECT_FLOAT_EQ(cell->getPositionX(), 1400);
    expectNear(overCell(7), Vec2(34 + 1400 - 1200 + 100, 500));
}

TEST_F(TableViewTest, ContentOffsetIsClampedAndAnimatedOnRequest) {
    table_->setContentOffset(Vec2(-5000, 40));
    // x stops at the far end, and the y of 40 is dropped because the table scrolls only sideways.
    EXPECT_EQ(table_->getContentOffset(), Vec2(-1300, 0));
    EXPECT_EQ(cells_.scrolls.size(), 1u);

    cells_.scrolls.clear();
    table_->setContentOffset(Vec2(-100, 0), true);
    EXPECT_EQ(table_->getContentOffset().x, -1300);  // starts with the next frame
    frames(9);                                       // 0.15 s
    EXPECT_FLOAT_EQ(table_->getContentOffset().x, -100);
    // One report a frame for the 9 frames, and the loop below wants each offset beyond the last,
    // so there is no overshoot and no idle frame.
    EXPECT_EQ(cells_.scrolls.size(), 9u);
    for (std::size_t i = 1; i < cells_.scrolls.size(); ++i)
        EXPECT_GT(cells_.scrolls[i], cells_.scrolls[i - 1]);

    // Fewer cells than fit: the only offset is 0.
    cells_.count = 3;
    // Three cells take 600 of the 700, so reloading must also bring the offset back from −100.
    table_->reloadData();
    EXPECT_FLOAT_EQ(table_->getContentOffset().x, 0);
    EXPECT_EQ(shownIndices(), (std::vector<long>{0, 1, 2}));
    tap(Vec2(34 + 650, 500));  // inside the view, past the last cell
    EXPECT_TRUE(cells_.touched.empty());
}

TEST_F(TableViewTest, TouchesAreNeverSwallowed) {
    // The popup pattern: the table's parent claims and swallows every touch itself.
    int popupBegan = 0, layerBegan = 0;
    auto* popup = EventListenerTouchOneByOne::create();
    popup->setSwallowTouches(true);
    // Returning true claims the touch, and with swallowing on it stops there. The table is a child
    // of the scene and has its turn first, so both can see the same touch.
    popup->onTouchBegan = [&](Touch*, Event*) {
        ++popupBegan;
        return true;
    };
    director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(popup, scene_);
    tap(overCell(0));
    EXPECT_EQ(popupBegan, 1);
    EXPECT_EQ(cells_.touched, (std::vector<long>{0}));

    // Removed first, since it would swallow the touches meant for the listener added next.
    director()->getEventDispatcher().removeEventListener(popup);
    auto* layer = EventListenerTouchAllAtOnce::create();
    layer->onTouchesBegan = [&](const std::vector<Touch*>&, Event*) { ++layerBegan; };
    director()->getEventDispatcher().addEventListenerWithSceneGraphPriority(layer, scene_);
    drag(overCell(1), -50, 2);
    EXPECT_EQ(layerBegan, 1);

    tap(Vec2(20, 500));  // left of the view: not the table's
    EXPECT_EQ(cells_.touched, (std::vector<long>{0}));
}

TEST_F(TableViewTest, HiddenWhileDraggingAnswersTheNextTouch) {
    touch(TouchPhase::Began, 1, overCell(1));
    table_->setVisible(false);
    // The end of the touch arrives while the table is hidden. If the table went on waiting for it,
    // the tap below would find it busy.
    touch(TouchPhase::Ended, 1, overCell(1));
    table_->setVisible(true);
    tap(overCell(2));
    EXPECT_EQ(cells_.touched, (std::vector<long>{2}));
}

TEST_F(TableViewTest, TouchedBeforeItsFirstLoadIsEmpty) {
    TableView* fresh = TableView::create(&cells_, Size(300, 100));
    fresh->setDelegate(&cells_);
    fresh->setPosition(0, 0);
    // In front of the loaded table, and never given a reloadData(). The point tapped lies inside
    // this one and below the other, which starts at y 400.
    scene_->addChild(fresh, 10);
    tap(Vec2(50, 50));
    EXPECT_TRUE(cells_.touched.empty());
    EXPECT_EQ(fresh->cellAtIndex(0), nullptr);
}

// Keeps both calls in one list, so their order and pairing can be checked, along with the last
// rectangle pushed.
class ClipRecorder : public Renderer {
  public:
    std::vector<std::string> calls;
    Rect clip;
    void pushClip(const Rect& r) override {
        calls.push_back("push");
        clip = r;
    }
    void popClip() override { calls.push_back("pop"); }
};

TEST_F(TableViewTest, DrawingIsClippedToTheViewRectangle) {
    ClipRecorder renderer;
    director()->setRenderer(&renderer);
    table_->setScale(0.5f);
    frames(1);
    EXPECT_EQ(renderer.calls, (std::vector<std::string>{"push", "pop"}));
    // The clip is in world coordinates: half of 700 x 200 is 350 x 100, with the lower left corner
    // still at the table's position.
    expectNear(renderer.clip, Rect(34, 400, 350, 100));
    table_->setVisible(false);
    frames(1);
    // A hidden table adds no calls at all, so the two from the frame before are still the only
    // ones.
    EXPECT_EQ(renderer.calls.size(), 2u);
}

}  // namespace
}  // namespace bw::test
