// The match base over the host bridge: the messages it sends as the host receives them, the
// start decision between two devices (ties included), the guest's wait for game begin, the
// score and game-over reports, and GameGrid's factory.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/Node.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "gameplay/GameGrid.h"
#include "gameplay/GameMultiplayer.h"
#include "platform/MessageData.h"
#include "tests/unit/platform/PlatformFixture.h"

namespace platformtest {
namespace {

// A device of the match: the base with its hooks counted and its fields reachable.
class Device : public GameMultiplayer {
  public:
    // Nothing retains the device, so it lives only until the autorelease pool is drained.
    // initMultiplayer is not called here; tests set the number and state they need by hand.
    static Device* create() {
        auto* d = new Device();
        d->autorelease();
        return d;
    }
    // Fixes the number that would otherwise be drawn at random, so the start decision can be
    // foreseen.
    void setNumber(int n) { myRandomNumber = n; }
    void setState(GameState s) { gameState = s; }
    // Any of the three may be null; the score test passes no label.
    void setNodes(bw::Label* label, bw::Node* a, bw::Node* b) {
        lblOtherName = label;
        waitingNode1 = a;
        waitingNode2 = b;
    }
    // Counts both init hooks together, so one full initMultiplayer gives 2.
    int hooks = 0;
    int matchOvers = 0;

  protected:
    void _initWaitingForOtherPlayerBg() override { ++hooks; }
    void _initScoreBoardContent() override { ++hooks; }
    void _matchOver() override { ++matchOvers; }
};

// The members are public because Match, which is no subclass, calls sent().
class MultiplayerTest : public PlatformTest {
  public:
    // The links and the score are static and would leak into the next test. Others rely on the 0:
    // a host entering play there is expected to send a score of 0.
    void TearDown() override {
        GameMultiplayer::setLinks({});
        CommonGame::lCurScore = 0;
        PlatformTest::TearDown();
    }

    // The texts the host was asked to send since the last look.
    std::vector<std::string> sent() {
        // Reading empties the record, so each look covers only what was sent since the previous
        // one. A host call other than sendMessage fails the test here, and the size check keeps
        // args[0] in range.
        std::vector<std::string> texts;
        for (const HostCall& c : calls) {
            EXPECT_EQ(c.method, "sendMessage");
            if (c.method == "sendMessage" && c.args.size() == 1) texts.push_back(c.args[0]);
        }
        calls.clear();
        return texts;
    }
};

TEST_F(MultiplayerTest, EachMessageCarriesItsTypeAndField) {
    Device* d = Device::create();
    d->setNumber(4321);
    CommonGame::lCurScore = 1250;
    d->sendRandomNumber();
    d->sendGameBegin();
    d->sendGameScore();
    d->sendGameOver(true);
    d->sendGameOver(false);
    // Only the field that belongs to the type is filled: 4321 appears in the first message alone
    // and 1250 in the score message alone, though both were set throughout. The flag is written as
    // 1 or 0.
    EXPECT_EQ(sent(), (std::vector<std::string>{
                          "0==###==4321==###==0==###==0",
                          "1==###==0==###==0==###==0",
                          "2==###==0==###==0==###==1250",
                          "3==###==0==###==1==###==0",
                          "3==###==0==###==0==###==0",
                      }));
    EXPECT_EQ(liveHostRefs(), 0u);
}

TEST_F(MultiplayerTest, InitIsIdleOutsideAMultiplayerScene) {
    Device* d = Device::create();
    d->setNumber(77);
    d->setState(GameMultiplayer::kPlaying);
    // No link says that this is a multiplayer scene, so the call must leave the number 77 and the
    // playing state as they are.
    d->initMultiplayer();
    EXPECT_EQ(d->getMyRandomNumber(), 77);
    EXPECT_EQ(d->getGameState(), GameMultiplayer::kPlaying);
    EXPECT_EQ(d->hooks, 0);

    GameMultiplayer::setLinks({[] { return true; }});
    d->initMultiplayer();
    // The number is drawn at random, so only its range can be checked; both ends, 0 and 10000, are
    // allowed.
    EXPECT_GE(d->getMyRandomNumber(), 0);
    EXPECT_LE(d->getMyRandomNumber(), 10000);
    EXPECT_EQ(d->getGameState(), GameMultiplayer::kWaitingForMatch);
    EXPECT_FALSE(d->getIsHost());
    EXPECT_FALSE(d->getIsOtherRandomNumberReceived());
    // 2 means that neither side's game-over message has decided the match; matchEnded() leaves the
    // same value.
    EXPECT_EQ(d->getMatchResult(), 2);
    EXPECT_EQ(d->getOtherScore(), 0);
    EXPECT_EQ(d->getOtherName(), "");
    EXPECT_EQ(d->hooks, 2);
    EXPECT_TRUE(sent().empty()) << "state 0 sends nothing";
}

// Two devices wired through the host: what one sends, the other receives, in order.
struct Match {
    // Both devices send through this test's one host record, which does not say who sent what.
    MultiplayerTest& test;
    Device* a;
    Device* b;
    std::deque<std::pair<Device*, std::string>> inFlight;  // receiver, text
    int beginsFromA = 0, beginsFromB = 0;

    // Every step of a device has to go through here. The record is emptied right after the step,
    // so all texts in it belong to from and are queued for the other device; a step run outside
    // would have its texts credited to the wrong one.
    void act(Device* from, const std::function<void()>& step) {
        step();
        for (const std::string& text : test.sent()) {
            // rfind with position 0 matches only at the start of the text, which makes this a test
            // for type 1, game begin.
            if (text.rfind("1==###==", 0) == 0) ++(from == a ? beginsFromA : beginsFromB);
            inFlight.push_back({from == a ? b : a, text});
        }
    }
    void deliverAll() {
        // The cap of 1000 deliveries stops two devices that keep answering each other, as in an
        // endless run of ties; the check after the loop then fails instead of the test hanging.
        for (int guard = 0; !inFlight.empty() && guard < 1000; ++guard) {
            // The entry is copied and popped before the delivery, because act() adds the
            // receiver's answers to the same queue.
            auto [to, text] = inFlight.front();
            inFlight.pop_front();
            act(to, [&] { to->matchProcessing(Common::decodeMessageData(text), "peer"); });
        }
        EXPECT_TRUE(inFlight.empty()) << "the exchange never settled";
    }
};

TEST_F(MultiplayerTest, TwoDevicesAgreeOnOneHostEvenAfterTies) {
    // 5000 against itself is a tie on both sides; the others are ordinary draws.
    const struct Case {
        int numberA, numberB;
    } cases[] = {{5000, 5000}, {0, 0}, {10000, 10000}, {3, 9000}, {9000, 3}};
    for (const Case& c : cases) {
        Match m{*this, Device::create(), Device::create(), {}};
        m.a->setNumber(c.numberA);
        m.b->setNumber(c.numberB);
        // Both devices start before anything is delivered, so their numbers cross on the way and
        // each decides without having heard from the other.
        m.act(m.a, [&] { m.a->matchStarted(); });
        m.act(m.b, [&] { m.b->matchStarted(); });
        m.deliverAll();
        const std::string at = std::to_string(c.numberA) + " vs " + std::to_string(c.numberB);
        EXPECT_NE(m.a->getIsHost(), m.b->getIsHost()) << at;
        // For a case such as 5000 against 5000 this can hold only if at least one side has taken a
        // new number.
        EXPECT_NE(m.a->getMyRandomNumber(), m.b->getMyRandomNumber()) << at;
        EXPECT_EQ(m.a->getGameState(), GameMultiplayer::kPlaying) << at;
        EXPECT_EQ(m.b->getGameState(), GameMultiplayer::kPlaying) << at;
        EXPECT_EQ(m.beginsFromA, m.a->getIsHost() ? 1 : 0) << at << ": only the host begins";
        EXPECT_EQ(m.beginsFromB, m.b->getIsHost() ? 1 : 0) << at << ": only the host begins";
        // After a tie the deciding numbers are random, so the winner can be foreseen only for
        // unequal starts: with 3 against 9000 the second device is host, with 9000 against 3 the
        // first.
        if (c.numberA != c.numberB) {
            EXPECT_EQ(m.a->getIsHost(), c.numberA > c.numberB) << at << ": the greater starts";
        }
    }
}

TEST_F(MultiplayerTest, AGuestWaitsForTheHostsBeginAndThenSendsItsScore) {
    Device* guest = Device::create();
    guest->setNumber(10);
    guest->matchStarted();
    EXPECT_EQ(guest->getGameState(), GameMultiplayer::kWaitingForNumber);
    EXPECT_EQ(sent(), std::vector<std::string>{"0==###==10==###==0==###==0"});

    MessageData other = Common::getDefaultMessageData();
    other.messageType = 0;
    other.randomNumber = 20;
    guest->matchProcessing(other, "host");
    // 10 is less than 20, so this device is the guest. It knows both numbers but does not play
    // until the host's begin arrives.
    EXPECT_EQ(guest->getGameState(), GameMultiplayer::kNumbersExchanged);
    EXPECT_FALSE(guest->getIsHost());
    EXPECT_TRUE(sent().empty()) << "a guest never sends game begin";

    // Set before the begin message because the score goes out during its processing; the 40 must
    // show up in that text.
    CommonGame::lCurScore = 40;
    MessageData begin = Common::getDefaultMessageData();
    begin.messageType = 1;
    guest->matchProcessing(begin, "host");
    EXPECT_TRUE(guest->isPlayingMultiplayerActive());
    EXPECT_EQ(sent(), std::vector<std::string>{"2==###==0==###==0==###==40"})
        << "entering play sends the score at once";
}

TEST_F(MultiplayerTest, TheOtherNumberFirstLetsTheHostBeginOnMatchStart) {
    Device* host = Device::create();
    host->setNumber(900);
    MessageData other = Common::getDefaultMessageData();
    other.messageType = 0;
    other.randomNumber = 899;
    // The number arrives before the match has started. It is only remembered: the state stays and
    // nothing is sent.
    host->matchProcessing(other, "guest");
    EXPECT_EQ(host->getGameState(), GameMultiplayer::kWaitingForMatch) << "state 0 stays";
    EXPECT_TRUE(host->getIsOtherRandomNumberReceived());
    host->matchStarted();
    EXPECT_EQ(host->getGameState(), GameMultiplayer::kPlaying);
    // With 899 already known, matchStarted() does everything in one call: it sends its number,
    // finds 900 greater, begins as host and, on entering play, reports its score.
    EXPECT_EQ(sent(),
              (std::vector<std::string>{"0==###==900==###==0==###==0", "1==###==0==###==0==###==0",
                                        "2==###==0==###==0==###==0"}));
}

TEST_F(MultiplayerTest, ScoresNameTheSenderOnceAndGameOverEndsTheMatch) {
    Device* d = Device::create();
    bw::Node* wait1 = bw::Node::create();
    bw::Node* wait2 = bw::Node::create();
    d->setNodes(nullptr, wait1, wait2);  // no label: the name is kept all the same

    MessageData score = Common::getDefaultMessageData();
    score.messageType = 2;
    score.currentScore = 300;
    d->matchProcessing(score, "Robin");
    score.currentScore = 450;
    // The second sender's name is ignored because one is already kept, while the score is
    // overwritten, from 300 to 450.
    d->matchProcessing(score, "Someone else");
    EXPECT_EQ(d->getOtherName(), "Robin");
    EXPECT_EQ(d->getOtherScore(), 450);

    MessageData unknown = Common::getDefaultMessageData();
    unknown.messageType = 7;
    d->matchProcessing(unknown, "x");
    // The default record has type -1, so this covers a type below the known range, as 7 covers one
    // above it.
    d->matchProcessing(Common::getDefaultMessageData(), "x");
    EXPECT_EQ(d->matchOvers, 0);
    EXPECT_TRUE(sent().empty()) << "unknown types are ignored";

    MessageData over = Common::getDefaultMessageData();
    over.messageType = 3;
    over.gameOverFlag = true;
    // The flag of the received message becomes the result, true giving 1 and false 0, and each
    // message calls _matchOver again.
    d->matchProcessing(over, "Robin");
    EXPECT_EQ(d->getMatchResult(), 1);
    over.gameOverFlag = false;
    d->matchProcessing(over, "Robin");
    EXPECT_EQ(d->getMatchResult(), 0);
    EXPECT_EQ(d->matchOvers, 2);

    d->matchEnded();
    EXPECT_EQ(d->getMatchResult(), 2);
    EXPECT_EQ(d->matchOvers, 3);
    // Set by hand, so that the check does not depend on the state the earlier calls left.
    d->setState(GameMultiplayer::kEnded);
    d->matchEnded();
    EXPECT_EQ(d->matchOvers, 3) << "an ended match does not end again";

    d->setState(GameMultiplayer::kNumbersExchanged);
    // The waiting nodes follow the state on each update: shown while the numbers are exchanged but
    // play has not begun, hidden once it has.
    d->_update();
    EXPECT_TRUE(wait1->isVisible() && wait2->isVisible());
    d->setState(GameMultiplayer::kPlaying);
    d->_update();
    EXPECT_FALSE(wait1->isVisible() || wait2->isVisible());
}

TEST_F(MultiplayerTest, GameGridKeepsItsParentAndStartsIdle) {
    bw::Node* parent = bw::Node::create();
    GameGrid* grid = GameGrid::create(parent);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getParentNode(), parent);
    // Created outside a multiplayer scene, the grid must already hold the idle values, since
    // initMultiplayer would set nothing there.
    EXPECT_EQ(grid->getGameState(), GameMultiplayer::kWaitingForMatch);
    EXPECT_EQ(grid->getMatchResult(), 2);
    EXPECT_FALSE(grid->multiplayerWinCondCheck());
}

}  // namespace
}  // namespace platformtest
