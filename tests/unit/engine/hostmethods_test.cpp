// The host-method table: exact-key lookups that miss cleanly, calls with string arguments made
// the way the platform bridge makes them, and refusals of stale or mismatched calls.
#include "engine/HostMethods.h"

#include <gtest/gtest.h>

#include "engine/Log.h"

namespace bw::test {
namespace {

// Registers three static methods whose handlers append their name and arguments to calls, then
// reaches them through HostEnv as a caller on the platform side would. A lookup by class, method
// and signature yields a class reference and a method id; the caller makes string references,
// calls, and gives all of them back. The tests judge the outcome by three things: the recorded
// calls, the log lines and the count of local references, which must return to zero.
constexpr const char* kMain = "com/tarnvale/source/Main";
constexpr const char* kOneString = "(Ljava/lang/String;)V";
constexpr const char* kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

class HostMethodsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on a
        // half-filled table.
        ASSERT_TRUE(methods.registerStaticMethod(kMain, "openURL", kOneString, record("openURL")));
        ASSERT_TRUE(
            methods.registerStaticMethod(kMain, "submitScore", kTwoStrings, record("submitScore")));
        ASSERT_TRUE(methods.registerStaticMethod(kMain, "vibrate", "()V", record("vibrate")));
    }

    // The handler keeps its own copy of name but reaches calls through the fixture pointer, so it
    // is valid for as long as the fixture lives.
    HostMethodHandler record(std::string name) {
        return [this, name](const std::vector<std::string>& args) {
            calls.push_back({name, args});
        };
    }

    // What a bridge function does: look up, make the strings, call, release everything.
    bool bridge(const char* method, const char* signature, std::vector<const char*> args) {
        // A successful lookup hands out a class reference that has to be released below. A miss
        // hands out nothing, so the early return leaves nothing behind.
        const auto info = methods.getStaticMethodInfo(kMain, method, signature);
        if (!info) return false;
        HostEnv* env = info->env;
        std::vector<HostString*> strings;
        for (const char* a : args) strings.push_back(env->newStringUTF(a));
        // The argument list is spelled out for none, one and two strings, the lengths the fixture
        // registers. A test that needs three has to add a branch, or its strings are made and
        // released without a call.
        if (strings.empty()) env->callStaticVoidMethod(info->classId, info->methodId, {});
        if (strings.size() == 1)
            env->callStaticVoidMethod(info->classId, info->methodId, {strings[0]});
        if (strings.size() == 2)
            env->callStaticVoidMethod(info->classId, info->methodId, {strings[0], strings[1]});
        // References are released after the call, since the call still reads the strings through
        // them.
        for (HostString* s : strings) env->deleteLocalRef(s);
        env->deleteLocalRef(info->classId);
        return true;
    }

    struct Call {
        std::string method;
        std::vector<std::string> args;
        bool operator==(const Call&) const = default;
    };
    HostMethods methods;
    std::vector<Call> calls;
};

TEST_F(HostMethodsTest, ALookupThatDoesNotMatchExactlyMissesCleanly) {
    // The non-null rows each spoil one part of a key that is registered. With kTwoStrings both
    // openURL and the signature exist in the table, but not together, so matching the parts
    // separately would wrongly succeed. The last three rows put null in each position in turn.
    struct Case {
        const char* cls;
        const char* method;
        const char* signature;
    } misses[] = {
        {"com/tarnvale/source/Other", "openURL", kOneString},
        {"com.tarnvale.source.Main", "openURL", kOneString},  // dots are not slashes
        {kMain, "openUrl", kOneString},
        {kMain, "openURL", kTwoStrings},
        {kMain, "openURL", "(Ljava/lang/String;)I"},
        {kMain, "showAdPopup", "()V"},
        {nullptr, "openURL", kOneString},
        {kMain, nullptr, kOneString},
        {kMain, "openURL", nullptr},
    };
    ScopedLogCapture log;
    for (const auto& m : misses) {
        EXPECT_EQ(methods.getStaticMethodInfo(m.cls, m.method, m.signature), std::nullopt)
            << (m.cls ? m.cls : "null") << " " << (m.method ? m.method : "null");
    }
    EXPECT_EQ(methods.getEnv()->localRefCount(), 0u) << "a miss hands out nothing";
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(log.lines().empty()) << "a miss is silent";

    HostMethods empty;
    EXPECT_EQ(empty.getStaticMethodInfo(kMain, "openURL", kOneString), std::nullopt);
}

TEST_F(HostMethodsTest, CallsPassEveryStringInOrderAndLeaveNoReferences) {
    EXPECT_TRUE(bridge("submitScore", kTwoStrings, {"0", "grp.runeward.mission"}));
    EXPECT_TRUE(bridge("openURL", kOneString, {"market://details?id=ünï"}));
    EXPECT_TRUE(bridge("vibrate", "()V", {}));
    EXPECT_TRUE(bridge("openURL", kOneString, {nullptr}));
    // This lookup misses, so it must leave neither an entry in calls nor a reference in the count
    // checked below.
    EXPECT_FALSE(bridge("showAdPopup", "()V", {}));
    const std::vector<Call> expected = {
        {"submitScore", {"0", "grp.runeward.mission"}},
        {"openURL", {"market://details?id=ünï"}},
        {"vibrate", {}},
        {"openURL", {""}},  // a null string arrives empty
    };
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(methods.getEnv()->localRefCount(), 0u);
}

TEST_F(HostMethodsTest, StaleOrMismatchedCallsAreRefused) {
    HostEnv* env = methods.getEnv();
    // info is kept for the whole test while first the table and then its class reference are taken
    // away beneath it.
    const auto info = methods.getStaticMethodInfo(kMain, "submitScore", kTwoStrings);
    ASSERT_TRUE(info);
    HostString* a = env->newStringUTF("a");
    HostString* freed = env->newStringUTF("freed");
    // The pointer is passed on again below, so the environment has to recognise a released
    // reference instead of reading through it.
    env->deleteLocalRef(freed);
    env->deleteLocalRef(freed);  // twice is harmless

    ScopedLogCapture log;
    env->callStaticVoidMethod(info->classId, info->methodId, {a});  // one string short
    env->callStaticVoidMethod(info->classId, info->methodId, {a, freed});
    EXPECT_EQ(env->getStringUTFChars(freed), "");
    HostClass* other = env->findClass("com/tarnvale/source/CWrapper");
    env->callStaticVoidMethod(other, info->methodId, {a, a});  // method of another class
    env->callStaticVoidMethod(info->classId, 999, {a, a});
    EXPECT_TRUE(calls.empty());
    // Four refused calls give four lines. That leaves none for releasing a string twice, reading
    // the released one, or finding a class that has no registered methods.
    EXPECT_EQ(log.lines().size(), 4u);

    // An id from before the table was cleared names nothing, even once the method is back.
    methods.unregisterAll();
    // The same key is registered again under a new id. If ids were reused, a caller holding the
    // old one would reach the new handler.
    methods.registerStaticMethod(kMain, "submitScore", kTwoStrings, record("again"));
    env->callStaticVoidMethod(info->classId, info->methodId, {a, a});
    EXPECT_TRUE(calls.empty());

    env->deleteLocalRef(info->classId);
    env->callStaticVoidMethod(info->classId, info->methodId, {a, a});  // class ref freed
    EXPECT_TRUE(calls.empty());
    // Clearing the table and releasing the class reference leave string references alone.
    EXPECT_EQ(env->getStringUTFChars(a), "a");
    // Two references are still out here, a and other; this call releases them together.
    env->releaseLocalRefs();
    EXPECT_EQ(env->localRefCount(), 0u);
}

TEST_F(HostMethodsTest, OnlyStaticVoidMethodsTakingStringsRegister) {
    // A count of 0 and nullopt mean different things: ()V is accepted and takes nothing, nullopt
    // marks a refused signature. The refused rows are an int parameter, a class name without its
    // semicolon, a non-void return, missing brackets and an empty text.
    struct Case {
        const char* signature;
        std::optional<std::size_t> args;
    } cases[] = {
        {"()V", 0},
        {kOneString, 1},
        {"(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V", 3},
        {"(I)V", std::nullopt},
        {"(Ljava/lang/String)V", std::nullopt},
        {"(Ljava/lang/String;)Z", std::nullopt},
        {"Ljava/lang/String;", std::nullopt},
        {"", std::nullopt},
    };
    ScopedLogCapture log;
    for (const auto& c : cases) {
        EXPECT_EQ(hostSignatureArgCount(c.signature), c.args) << c.signature;
        // Registration must agree with the count: it succeeds exactly where the signature yields
        // one. An empty handler is no reason for refusal.
        EXPECT_EQ(methods.registerStaticMethod(kMain, "m", c.signature, {}), c.args.has_value())
            << c.signature;
    }
    // The signature is good in both calls, so the empty class or method name alone causes the
    // refusal.
    EXPECT_FALSE(methods.registerStaticMethod("", "m", "()V", {}));
    EXPECT_FALSE(methods.registerStaticMethod(kMain, "", "()V", {}));
}

TEST_F(HostMethodsTest, RegisteringAgainReplacesTheHandlerAndAHandlerMayClearTheTable) {
    // Class, name and signature equal those registered in SetUp, so this replaces that handler;
    // "vibrate" must not appear in calls afterwards.
    methods.registerStaticMethod(kMain, "vibrate", "()V", [this](const std::vector<std::string>&) {
        calls.push_back({"replaced", {}});
        // This drops the table's copy of the very function that is running. The next line still
        // uses the captured this, so the call has to keep the function alive until it returns.
        methods.unregisterAll();  // the running handler must survive this
        calls.push_back({"still running", {}});
    });
    EXPECT_TRUE(bridge("vibrate", "()V", {}));
    EXPECT_EQ(calls, (std::vector<Call>{{"replaced", {}}, {"still running", {}}}));
    // The handler emptied the table, so the same lookup now misses.
    EXPECT_FALSE(bridge("vibrate", "()V", {}));
}

TEST(HostMethods, TheProcessWideTableIsOneTable) {
    EXPECT_EQ(HostMethods::getInstance(), HostMethods::getInstance());
    EXPECT_EQ(HostMethods::getInstance()->getEnv(), HostMethods::getInstance()->getEnv());
}

}  // namespace
}  // namespace bw::test
