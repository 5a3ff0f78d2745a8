// The player's own drawings in the store: what a damaged or oversized record leaves, the
// oldest drawing going when a fourth is kept, and forgetting them all.
#include <gtest/gtest.h>

#include "../engine/EngineFixture.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "game/CommonStorage.h"
#include "game/GamePersonalDrawings.h"
#include "recognizer/CommonLibTouchRecognizer.h"

namespace {

using DollarRecognizer::CommonLibTouchRecognizer;
using DollarRecognizer::Path2D;

// Runs GamePersonalDrawings against an in-memory key-value store, so what a test writes as text is
// what the reading code has to cope with. Records go in through CommonStorage or through keep, and
// come back through drawingsOf, the log and the list held by the recognizer. Reading also changes
// state, because damaged entries are removed from the store. The store pointer and the
// recognizer's list are static, so the fixture installs the one before a test and clears both
// after it.
class PersonalStoreTest : public bw::test::EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        bw::KeyValueStore::setInstance(&store);
    }
    void TearDown() override {
        // The recognizer's list outlives the test, and both keep and install fill it. Left in
        // place, these drawings would still be there for the next test.
        CommonLibTouchRecognizer::setPersonalDrawings({});
        bw::KeyValueStore::setInstance(nullptr);
        EngineTest::TearDown();
    }
    static std::string record(const std::string& shape) {
        return CommonStorage::sharedStorage()->getPersonalDrawings(shape);
    }
    bw::MemoryStore store;
};

// A stroke of n points in scene coordinates (y up), offset so each one is told apart.
std::vector<bw::Vec2> sceneStroke(int n, float offset) {
    // The x step of 10 is steady while y zigzags: i = 1 gives 593, i = 2 gives 572, and i = 3 is
    // back at 600. The stroke therefore has extent both ways.
    std::vector<bw::Vec2> points;
    for (int i = 0; i < n; ++i)
        points.emplace_back(100.0f + offset + 10.0f * i, 600.0f - 7.0f * i * (i % 3));
    return points;
}

// Points are x,y pairs parted by one space, and drawings are parted by semicolons. Five points are
// the fewest accepted: the table below drops the same record cut to four.
const char* kGood = "10,10 20,30 30,10 40,30 50,10";

TEST_F(PersonalStoreTest, StoredRecordsAreReadDroppingWhatIsDamagedWithALogLine) {
    std::string huge;
    while (huge.size() <= GamePersonalDrawings::kMaxStoredBytes) huge += "1,2 ";
    std::string tooMany = kGood;
    for (int i = 0; i < 256; ++i) tooMany += " 60," + std::to_string(i);
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
        bool logged;
    };
    // The last entry passes its length, 11, because a string built from the bare literal would
    // stop at the zero byte.
    const Case cases[] = {
        {"nothing kept", "", 0, false},
        {"one drawing", kGood, 1, false},
        {"two, one damaged", std::string(kGood) + ";10,10 x,3", 1, true},
        {"a point without y", "10,10 20,30 30", 0, true},
        {"a number too long", "10,10 20,30 30,10 40,30 99999999,10", 0, true},
        {"a separator doubled", "10,10  20,30 30,10 40,30 50,10", 0, true},
        {"four points", "10,10 20,30 30,10 40,30", 0, true},
        {"all in one place", "5,5 5,5 5,5 5,5 5,5", 0, true},
        {"257 points", tooMany, 0, true},
        {"a record over the limit", huge, 0, true},
        {"four drawings: the newest three stay",
         std::string(kGood) + ";" + kGood + ";" + kGood + ";" + kGood, 3, true},
        {"bytes that are not text", std::string("10,10\0\xff 3,4", 11), 0, true},
    };
    for (const Case& c : cases) {
        CommonStorage::sharedStorage()->setPersonalDrawings("z", c.text);
        // Capturing starts after the record is written, so only lines from the reading count.
        bw::ScopedLogCapture log;
        const std::vector<Path2D> drawings = GamePersonalDrawings::drawingsOf(16);
        EXPECT_EQ(drawings.size(), c.kept) << c.what;
        EXPECT_EQ(log.contains("dropped a stored drawing of \"z\""), c.logged) << c.what;
        // What was dropped is gone from the store too: read again, nothing more is said.
        bw::ScopedLogCapture again;
        EXPECT_EQ(GamePersonalDrawings::drawingsOf(16).size(), c.kept) << c.what;
        EXPECT_TRUE(again.lines().empty()) << c.what;
    }
}

TEST_F(PersonalStoreTest, AFourthDrawingPushesTheOldestOutAndForgetEmptiesEveryShape) {
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(GamePersonalDrawings::keep(11, sceneStroke(30, i)));
    ASSERT_TRUE(GamePersonalDrawings::keep(3, sceneStroke(12, 0)));
    const std::vector<Path2D> m = GamePersonalDrawings::drawingsOf(11);
    ASSERT_EQ(m.size(), 3u);
    // The first kept started at x 100; the three left start at 101, 102, 103 (oldest first).
    EXPECT_EQ(m[0].front().x, 101.0);
    EXPECT_EQ(m[2].front().x, 103.0);
    // Kept in screen coordinates: scene y 600 is screen y 1024 - 600.
    EXPECT_EQ(m[0].front().y, 424.0);
    // Three drawings left for shape 11 and one for shape 3.
    EXPECT_EQ(GamePersonalDrawings::countAll(), 4);
    // keep has already handed the drawings to the recognizer, with no call to install.
    EXPECT_EQ(CommonLibTouchRecognizer::getPersonalDrawings().size(), 4u);

    EXPECT_FALSE(GamePersonalDrawings::keep(11, sceneStroke(4, 0)));  // too short to read
    // The same 30 points were accepted for 11, so here it is the shape number that is refused.
    EXPECT_FALSE(GamePersonalDrawings::keep(21, sceneStroke(30, 0)));
    EXPECT_EQ(GamePersonalDrawings::countAll(), 4);

    GamePersonalDrawings::forgetAll();
    EXPECT_EQ(GamePersonalDrawings::countAll(), 0);
    EXPECT_TRUE(record("m").empty());
    EXPECT_TRUE(CommonLibTouchRecognizer::getPersonalDrawings().empty());
}

TEST_F(PersonalStoreTest, InstallHandsTheUsableDrawingsToTheRecognizer) {
    CommonStorage::sharedStorage()->setPersonalDrawings("v", std::string(kGood) + ";garbage");
    CommonStorage::sharedStorage()->setPersonalDrawings("star", kGood);
    bw::ScopedLogCapture log;
    GamePersonalDrawings::install();
    EXPECT_TRUE(log.contains("dropped a stored drawing of \"v\""));
    const auto& installed = CommonLibTouchRecognizer::getPersonalDrawings();
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_EQ(installed[0].name, "v");
    EXPECT_EQ(installed[1].name, "star");
    // The damaged half has been cut from the stored text as well, and the good half is unchanged.
    EXPECT_EQ(record("v"), kGood);
}

}  // namespace
