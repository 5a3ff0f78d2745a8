// The platform facade and its bridge: every service call reaches the host method it names with
// the exact argument texts, the guards skip what they must, a host without the method is
// skipped silently, and no host reference outlives a call.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "engine/Log.h"
#include "game/Common.h"
#include "game/CommonStorage.h"
#include "hosts/HostMethodTable.h"
#include "platform/CommonPlatform.h"
#include "tests/unit/platform/PlatformFixture.h"

namespace platformtest {
namespace {

// Each id is different, so a banner, fullscreen or tracking id sent in the wrong place shows up in
// the compared arguments.
const PlatformConfig kAccount{"banner-unit-7", "fullscreen-unit-9", "tracking-3",
                              "com.example.brightwick"};

class CommonPlatformTest : public PlatformTest {
  protected:
    // The configuration is shared by the process, so the previous one is kept and put back in
    // TearDown. Sound and vibration are both switched on because the vibrate row in serviceCalls
    // expects a host call, and vibrate() needs both.
    void SetUp() override {
        PlatformTest::SetUp();
        saved = CommonPlatform::getConfig();
        CommonPlatform::setConfig(kAccount);
        CommonStorage::sharedStorage()->setSound(true);
        CommonStorage::sharedStorage()->setVibration(true);
    }
    void TearDown() override {
        CommonPlatform::setConfig(saved);
        PlatformTest::TearDown();
    }
    static CommonPlatform& platform() { return *CommonPlatform::sharedPlatform(); }

    PlatformConfig saved;
};

// One facade call and the host calls it must cause, in order. An empty expected list means that
// the host must hear nothing.
struct CallCase {
    const char* what;
    std::function<void()> call;
    std::vector<HostCall> expected;
};

// The rows are run after this function has returned, so they may hold only what outlives it: p
// refers to the facade singleton, which lives for the process, and score is captured by value.
std::vector<CallCase> serviceCalls() {
    auto& p = *CommonPlatform::sharedPlatform();
    // The text has the order type, random number, game-over flag, score, so type 2 with score 1250
    // becomes 2, 0, 0, 1250 between the separators.
    MessageData score = Common::getDefaultMessageData();
    score.messageType = 2;
    score.currentScore = 1250;
    // Achievement percentages are cut to whole numbers and capped: 150.5 is sent as 100 and 42.9
    // as 42. 0.7 cuts to 0, and 0, negatives and NaN send nothing, whereas a score of 0 is sent.
    // goRating and goPromoting make two host calls each, and the screen name must come before the
    // store link.
    return {
        {"openURL",
         [&p] { p.openURL("https://example.org/a?b=c"); },
         {{"openURL", {"https://example.org/a?b=c"}}}},
        {"showAdBanner", [&p] { p.showAdBanner(); }, {{"showAdBanner", {"banner-unit-7"}}}},
        {"initAdPopup", [&p] { p.initAdPopup(); }, {{"initAdPopup", {"fullscreen-unit-9"}}}},
        {"showAdPopup", [&p] { p.showAdPopup(); }, {{"showAdPopup", {}}}},
        {"checkAdBanner", [&p] { p.checkAdBanner(); }, {{"checkAdBanner", {}}}},
        {"submitScore 0 is sent",
         [&p] { p.submitScore(0, "grp.runeward.mission"); },
         {{"submitScore", {"0", "grp.runeward.mission"}}}},
        {"submitScore beyond 32 bits",
         [&p] { p.submitScore(9876543210L, "lb"); },
         {{"submitScore", {"9876543210", "lb"}}}},
        {"showLeaderBoard empty id", [&p] { p.showLeaderBoard(""); }, {{"showLeaderBoard", {""}}}},
        {"showAchievements", [&p] { p.showAchievements(); }, {{"showAchievements", {}}}},
        {"submitAchievement clamps 150.5",
         [&p] { p.submitAchievement("ach.a", 150.5f); },
         {{"submitAchievement", {"ach.a", "100"}}}},
        {"submitAchievement truncates 42.9",
         [&p] { p.submitAchievement("ach.b", 42.9f); },
         {{"submitAchievement", {"ach.b", "42"}}}},
        {"submitAchievement 0.7 sends nothing", [&p] { p.submitAchievement("ach.c", 0.7f); }, {}},
        {"submitAchievement negative sends nothing",
         [&p] { p.submitAchievement("x", -3e20f); },
         {}},
        {"submitAchievement NaN sends nothing",
         [&p] { p.submitAchievement("x", std::numeric_limits<float>::quiet_NaN()); },
         {}},
        {"resetAchievements", [&p] { p.resetAchievements(); }, {}},
        {"initGameCenter calls nothing", [&p] { EXPECT_TRUE(p.initGameCenter()); }, {}},
        {"screen analytic",
         [&p] { p.sendGameScreenAnalytic("Main Menu Screen"); },
         {{"setGameScreen", {"Main Menu Screen", "tracking-3"}}}},
        {"goRating",
         [&p] { p.goRating(); },
         {{"setGameScreen", {"Count Rating Screen", "tracking-3"}},
          {"openURL", {"market://details?id=com.example.brightwick"}}}},
        {"goPromoting",
         [&p] { p.goPromoting("com.example.other"); },
         {{"setGameScreen", {"Count More Game Screen", "tracking-3"}},
          {"openURL", {"market://details?id=com.example.other"}}}},
        {"goPromoting empty id",
         [&p] { p.goPromoting(""); },
         {{"setGameScreen", {"Count More Game Screen", "tracking-3"}},
          {"openURL", {"market://details?id="}}}},
        {"sendMessageData",
         [&p, score] { p.sendMessageData(score); },
         {{"sendMessage", {"2==###==0==###==0==###==1250"}}}},
        {"startMultiplayer",
         [&p] { p.startMultiplayer(2, -3); },
         {{"startMultiplayer", {"2", "-3"}}}},
        {"startMultiplayerQuickGame",
         [&p] { p.startMultiplayerQuickGame(1, 8); },
         {{"startMultiplayerQuickGame", {"1", "8"}}}},
        {"endMultiplayer", [&p] { p.endMultiplayer(); }, {{"endMultiplayer", {}}}},
        {"acceptInviteToRoom", [&p] { p.acceptInviteToRoom(); }, {{"acceptInviteToRoom", {}}}},
        {"declineInviteToRoom", [&p] { p.declineInviteToRoom(); }, {{"declineInviteToRoom", {}}}},
        {"openPendingInvitationBox",
         [&p] { p.openPendingInvitationBox(); },
         {{"openPendingInvitationBox", {}}}},
        {"vibrate", [&p] { p.vibrate(); }, {{"vibrate", {}}}},
    };
}

TEST_F(CommonPlatformTest, EveryServiceCallReachesItsHostMethodAndFreesEveryReference) {
    for (const CallCase& c : serviceCalls()) {
        // Cleared for each row, so the comparison covers exactly the calls of that row, their
        // order and their arguments.
        calls.clear();
        c.call();
        EXPECT_EQ(calls, c.expected) << c.what;
        // Counted after every row rather than once at the end, so a reference left behind is
        // pinned to the call that left it.
        EXPECT_EQ(liveHostRefs(), 0u) << c.what << ": a host reference outlived the call";
    }
}

TEST_F(CommonPlatformTest, AHostWithoutTheMethodsIsSkippedSilently) {
    // Takes away what the fixture registered. The same rows then run with no method to find, and
    // must neither record a call, keep a reference nor write a log line.
    bw::HostMethods::getInstance()->unregisterAll();
    bw::ScopedLogCapture log;
    for (const CallCase& c : serviceCalls()) c.call();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(liveHostRefs(), 0u);
    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(log.lines().empty()) << log.lines().front();
}

TEST_F(CommonPlatformTest, TheHostsTableOffersEveryCallTheGameMakes) {
    // The desktop and web hosts register the shared table; each call must find its method.
    bw::HostMethods::getInstance()->unregisterAll();
    std::vector<std::string> reached;
    // Replaces the fixture's recorder with one that keeps only names. It refers to a local vector,
    // so the host must not be called once the test body has ended.
    bwhost::registerHostMethods([&](const std::string& method, const std::vector<std::string>&) {
        reached.push_back(method);
    });
    for (const CallCase& c : serviceCalls()) {
        reached.clear();
        c.call();
        // This has to be an ASSERT: the loop below indexes expected by the size of reached, and
        // would run past its end if more calls came than expected.
        ASSERT_EQ(reached.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < reached.size(); ++i)
            EXPECT_EQ(reached[i], c.expected[i].method) << c.what;
    }
}

// Covers all four combinations of the two settings; only both on gives a call.
TEST_F(CommonPlatformTest, VibrateNeedsBothVibrationAndSound) {
    struct Case {
        bool vibration, sound, vibrates;
    } cases[] = {
        {true, true, true}, {true, false, false}, {false, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        CommonStorage::sharedStorage()->setVibration(c.vibration);
        CommonStorage::sharedStorage()->setSound(c.sound);
        // Cleared after the settings are changed, so that only vibrate() itself is counted.
        calls.clear();
        platform().vibrate();
        EXPECT_EQ(calls.size(), c.vibrates ? 1u : 0u)
            << "vibration " << c.vibration << ", sound " << c.sound;
    }
}

TEST_F(CommonPlatformTest, AdIdsAnswerFromTheAccountAndTheFacade) {
    // The two functions share a name but not an answer: Common gives the banner id from the
    // configuration, while the facade gives an empty text.
    EXPECT_EQ(Common::getAdID(), "banner-unit-7");
    EXPECT_EQ(platform().getAdID(), "");
    EXPECT_EQ(CommonPlatform::sharedPlatform(), &platform());
}

TEST_F(CommonPlatformTest, NullArgumentsReachTheHostAsEmptyTexts) {
    platform().openURL(nullptr);
    // A null id acts like an empty one: the store link is still opened, with nothing after "id=".
    platform().goPromoting(nullptr);
    platform().submitScore(5, nullptr);
    const std::vector<HostCall> expected = {
        {"openURL", {""}},
        {"setGameScreen", {"Count More Game Screen", "tracking-3"}},
        {"openURL", {"market://details?id="}},
        {"submitScore", {"5", ""}},
    };
    // One comparison over all three calls, so the order is checked too. goPromoting accounts for
    // two of the four entries.
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(liveHostRefs(), 0u);
}

}  // namespace
}  // namespace platformtest
