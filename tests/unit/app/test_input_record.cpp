// Reading a recording back: every number by the one rule for whole numbers, and nothing left
// over at the end of a line.
#include "app/InputRecord.h"

#include <gtest/gtest.h>

#include "tests/unit/engine/TempDir.h"

namespace {

const char* kHead = "brightwick-input 1\n";

TEST(InputRecording, ReadsARecordingAndRefusesLooseNumbers) {
    bw::test::TempDir dir;
    InputRecording good;
    std::string error;
    // The seed is the largest 32-bit unsigned value, 2^32 - 1, so the top of the range must still
    // be accepted.
    ASSERT_TRUE(readInputRecording(
        dir.write("good.txt", std::string(kHead) +
                                  "seed 4294967295\nsize 144 192\ntouch 3 began 7 10.5 20\n"
                                  "host 9 0\nkey 12 back down\n"),
        good, error))
        << error;
    EXPECT_EQ(good.seed, 4294967295u);
    EXPECT_EQ(good.width, 144);
    // The touch, host and key lines make one event each; seed and size fill fields of their own
    // and add none.
    ASSERT_EQ(good.events.size(), 3u);
    EXPECT_EQ(good.events[0].frame, 3);
    EXPECT_EQ(good.events[0].input.points.at(0).id, 7);

    struct Case {
        const char* body;
        // Part of the expected message, looked up as a substring, so the wording around it may
        // change.
        const char* mentions;
    };
    // The first two seeds lie one step outside either end of the range; 0x10 and 1e3 are number
    // spellings that a looser parser could take.
    const Case cases[] = {
        {"seed -1\n", "the seed wants a whole number from 0 to 4294967295, not '-1'"},
        {"seed 4294967296\n", "from 0 to 4294967295"},
        {"seed 0x10\n", "not '0x10'"},
        {"seed 7 and more\n", "unexpected 'and'"},
        {"size 144 192 1\n", "unexpected '1'"},
        {"size 0 192\n", "the width wants a whole number from 1"},
        {"touch 1e3 began 7 1 2\n", "the frame wants a whole number"},
        {"touch 3 began 7 1 2 8\n", "a finger needs id, x and y"},
        {"touch 3 began x 1 2\n", "a finger's id wants a whole number"},
        {"host 3 0 junk\n", "unexpected 'junk'"},
        {"key 3 back down now\n", "unexpected 'now'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        InputRecording out;
        EXPECT_FALSE(
            readInputRecording(dir.write("bad.txt", std::string(kHead) + c.body), out, error));
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_NE(error.find("bad.txt:2: "), std::string::npos) << error;
    }
}

}  // namespace
