// The match message's text form: the encoding a peer reads, round trips, and decoding of any
// text a peer can send, however broken, into a clean record.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "game/Common.h"
#include "platform/MessageData.h"

namespace {

MessageData record(std::int32_t type, std::int32_t number, bool flag, std::int32_t score) {
    MessageData m;
    m.messageType = type;
    m.randomNumber = number;
    m.gameOverFlag = flag;
    m.currentScore = score;
    return m;
}

std::string describe(const MessageData& m) {
    return std::to_string(m.messageType) + "/" + std::to_string(m.randomNumber) + "/" +
           (m.gameOverFlag ? "true" : "false") + "/" + std::to_string(m.currentScore);
}

TEST(MessageData, DefaultsAndTheirText) {
    const MessageData d = Common::getDefaultMessageData();
    EXPECT_EQ(d.messageType, -1);
    EXPECT_EQ(d.randomNumber, 0);
    EXPECT_FALSE(d.gameOverFlag);
    EXPECT_EQ(d.currentScore, 0);
    EXPECT_EQ(Common::encodeMessageData(d), "-1==###==0==###==0==###==0");
    EXPECT_EQ(Common::encodeMessageData(record(2, 0, false, 1250)), "2==###==0==###==0==###==1250");
    EXPECT_EQ(Common::encodeMessageData(record(3, 0, true, 0)), "3==###==0==###==1==###==0");
}

TEST(MessageData, EveryRecordComesBackFromItsText) {
    const MessageData records[] = {
        Common::getDefaultMessageData(),
        record(0, 10000, false, 0),
        record(1, 0, false, 0),
        record(2, 0, false, 1250),
        record(3, 0, true, 0),
        record(3, 0, false, 0),
        record(INT32_MIN, INT32_MAX, true, INT32_MIN),
        record(-7, -1, true, INT32_MAX),
    };
    for (const MessageData& m : records) {
        const std::string text = Common::encodeMessageData(m);
        EXPECT_EQ(describe(Common::decodeMessageData(text)), describe(m)) << text;
    }
}

TEST(MessageData, AnyBrokenTextDecodesToACleanRecord) {
    const MessageData def = Common::getDefaultMessageData();
    const struct Case {
        std::string text;
        MessageData expected;
    } cases[] = {
        // too few pieces: the default record
        {"", def},
        {"2", def},
        {"==###==", def},
        {"2==###==0==###==1", def},
        {"2==##==0==###==0==###==5", def},  // a broken separator joins two pieces
        // extra pieces are ignored
        {"2==###==0==###==0==###==1250==###==9", record(2, 0, false, 1250)},
        {"2==###==0==###==0==###==1250==###==", record(2, 0, false, 1250)},
        // pieces without digits read as 0
        {"==###====###====###==", record(0, 0, false, 0)},
        {"abc==###==x==###==y==###==z", record(0, 0, false, 0)},
        {"-==###==+==###==--1==###== ", record(0, 0, false, 0)},
        {"\xff\x80==###==\x01==###==\x7f==###==", record(0, 0, false, 0)},
        // blanks, signs and trailing rubbish
        {"  7==###==\t-12==###== 1==###==+40", record(7, -12, true, 40)},
        {"3abc==###==5x==###==1z==###==9 9", record(3, 5, true, 9)},
        {"0==###==12.5==###==1.0==###==1e3", record(0, 12, true, 1)},
        // the flag is true only for 1
        {"3==###==0==###==2==###==0", record(3, 0, false, 0)},
        {"3==###==0==###==-1==###==0", record(3, 0, false, 0)},
        {"3==###==0==###==01==###==0", record(3, 0, true, 0)},
        // 32-bit limits, leading zeros are no overflow
        {"2147483647==###==-2147483648==###==1==###==0", record(INT32_MAX, INT32_MIN, true, 0)},
        {"0000000000000000000000000001==###==0==###==0==###==0", record(1, 0, false, 0)},
        // beyond 32 bits: not a text our encoder makes, so the default record
        {"2147483648==###==0==###==0==###==0", def},
        {"0==###==-2147483649==###==0==###==0", def},
        {"0==###==0==###==4294967297==###==0", def},  // would wrap to 1 (game over, won)
        {"2==###==0==###==0==###==99999999999999999999999999999999", def},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(Common::decodeMessageData(c.text)), describe(c.expected))
            << "text: \"" << c.text << "\"";
    }
}

}  // namespace
