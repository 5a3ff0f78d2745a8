// CommonPlatform and the bridge beneath it: see the header.
#include "platform/CommonPlatform.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include "engine/HostMethods.h"
#include "game/Common.h"
#include "game/CommonStorage.h"

// Carries the game's requests to static methods of one host class. A CommonPlatform method applies
// its guards, turns numbers into text and adds any account value, then calls a bridge function,
// which supplies the host method's name and signature and leaves the work to callHost. The method
// is looked up again on each call, and a failed lookup drops the request without telling the
// caller. The account values in config() are shared state, read at the moment of use, so a
// replacement takes effect from the next call.
const char* const myMainClass = "com/tarnvale/source/Main";

namespace {

constexpr const char* kNoArgs = "()V";
constexpr const char* kOneString = "(Ljava/lang/String;)V";
constexpr const char* kTwoStrings = "(Ljava/lang/String;Ljava/lang/String;)V";

// Built from the build's values on first use. The reference is mutable, which is how setConfig
// replaces the values in place.
PlatformConfig& config() {
    static PlatformConfig installed{BW_BANNER_AD_UNIT_ID, BW_FULLSCREEN_AD_UNIT_ID,
                                    BW_ANALYTICS_TRACKING_ID, BW_STORE_PACKAGE_ID};
    return installed;
}

// One host call: look up, make the strings, call, then free the class reference and every
// string made here (a host string left behind would live until the host clears its table).
void callHost(const char* method, const char* signature, const char* first = nullptr,
              const char* second = nullptr) {
    const auto info =
        bw::HostMethods::getInstance()->getStaticMethodInfo(myMainClass, method, signature);
    // Nothing has been created yet at this point, so a failed lookup leaves nothing to free.
    if (!info) return;
    bw::HostEnv* env = info->env;
    // The signature decides how many strings are made, not which pointers are null: kOneString
    // gives 1, so a null first still becomes a host argument. Signatures passed here may take at
    // most two strings.
    const auto argCount = bw::hostSignatureArgCount(signature).value_or(0);
    bw::HostString* a = argCount >= 1 ? env->newStringUTF(first) : nullptr;
    bw::HostString* b = argCount >= 2 ? env->newStringUTF(second) : nullptr;
    if (argCount == 0)
        env->callStaticVoidMethod(info->classId, info->methodId, {});
    else if (argCount == 1)
        env->callStaticVoidMethod(info->classId, info->methodId, {a});
    else
        env->callStaticVoidMethod(info->classId, info->methodId, {a, b});
    // Both are still null here for a method without arguments, and b is null for a method with
    // one.
    env->deleteLocalRef(a);
    env->deleteLocalRef(b);
    env->deleteLocalRef(info->classId);
}

// The longest 64-bit value, -9223372036854775808, takes 20 characters plus the NUL, so 32 bytes
// are enough.
std::string formatLong(long value) {
    char text[32];
    std::snprintf(text, sizeof text, "%ld", value);
    return text;
}

std::string formatInt(int value) {
    // The longest 32-bit value, -2147483648, needs 12 bytes with its NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return text;
}

}  // namespace

// --- bridge ---

void openURLJNI(const char* url) {
    callHost("openURL", kOneString, url);
}
void vibrateJNI() {
    callHost("vibrate", kNoArgs);
}
void checkAdBannerJNI() {
    callHost("checkAdBanner", kNoArgs);
}
void showAdBannerJNI(const char* adUnitId) {
    callHost("showAdBanner", kOneString, adUnitId);
}
void initAdPopupJNI(const char* adUnitId) {
    callHost("initAdPopup", kOneString, adUnitId);
}
void showAdPopupJNI() {
    callHost("showAdPopup", kNoArgs);
}
void initGameCenterJNI() {
    callHost("initGameCenter", kNoArgs);
}
void submitScoreJNI(const char* score, const char* leaderboardId) {
    callHost("submitScore", kTwoStrings, score, leaderboardId);
}
void showLeaderBoardJNI(const char* leaderboardId) {
    callHost("showLeaderBoard", kOneString, leaderboardId);
}
void setGameScreenJNI(const char* screenName, const char* trackingId) {
    callHost("setGameScreen", kTwoStrings, screenName, trackingId);
}
void showAchievementsJNI() {
    callHost("showAchievements", kNoArgs);
}
void submitAchievementJNI(const char* achievementId, const char* percent) {
    callHost("submitAchievement", kTwoStrings, achievementId, percent);
}
void sendMessageDataJNI(const char* message) {
    // The host method is called sendMessage, unlike the bridge function; the lookup goes by this
    // string.
    callHost("sendMessage", kOneString, message);
}
void startMultiplayerJNI(const char* a, const char* b) {
    callHost("startMultiplayer", kTwoStrings, a, b);
}
void startMultiplayerQuickGameJNI(const char* a, const char* b) {
    callHost("startMultiplayerQuickGame", kTwoStrings, a, b);
}
void endMultiplayerJNI() {
    callHost("endMultiplayer", kNoArgs);
}
void acceptInviteToRoomJNI() {
    callHost("acceptInviteToRoom", kNoArgs);
}
void declineInviteToRoomJNI() {
    callHost("declineInviteToRoom", kNoArgs);
}
void openPendingInvitationBoxJNI() {
    callHost("openPendingInvitationBox", kNoArgs);
}

// --- facade ---

CommonPlatform* CommonPlatform::m_myPlatform = nullptr;

CommonPlatform* CommonPlatform::sharedPlatform() {
    if (!m_myPlatform) m_myPlatform = new CommonPlatform();
    return m_myPlatform;
}

const PlatformConfig& CommonPlatform::getConfig() {
    return config();
}

// Replaces all four values together, so to change one, start from a copy of getConfig(). A
// reference obtained earlier from getConfig() shows the new values too.
void CommonPlatform::setConfig(PlatformConfig newConfig) {
    config() = std::move(newConfig);
}

// A member of Common defined here, where the file-local config() can be reached.
std::string Common::getAdID() {
    return config().bannerAdUnitId;
}

void CommonPlatform::openURL(const char* url) {
    openURLJNI(url);
}

bool CommonPlatform::canOpenURL() const {
    // Must use the same name and signature as openURLJNI, or the answer would not match what
    // openURL can do.
    const auto info =
        bw::HostMethods::getInstance()->getStaticMethodInfo(myMainClass, "openURL", kOneString);
    if (!info) return false;
    // The successful lookup handed over a class reference; callHost does not run here, so it is
    // released by hand.
    info->env->deleteLocalRef(info->classId);
    return true;
}

void CommonPlatform::vibrate() {
    const CommonStorage* storage = CommonStorage::sharedStorage();
    if (storage->getVibration() && storage->getSound()) vibrateJNI();
}

void CommonPlatform::showAdBanner() {
    // The returned temporary string lives until the end of this statement, so the pointer stays
    // valid throughout the call.
    showAdBannerJNI(Common::getAdID().c_str());
}

void CommonPlatform::initAdPopup() {
    initAdPopupJNI(config().fullScreenAdUnitId.c_str());
}

void CommonPlatform::showAdPopup() {
    showAdPopupJNI();
}

void CommonPlatform::checkAdBanner() {
    checkAdBannerJNI();
}

bool CommonPlatform::initGameCenter() {
    return Common::isAvailableGameCenter();
}

void CommonPlatform::submitScore(long score, const char* leaderboardId) {
    if (!Common::isAvailableGameCenter()) return;
    submitScoreJNI(formatLong(score).c_str(), leaderboardId);
}

void CommonPlatform::showLeaderBoard(const char* leaderboardId) {
    if (!Common::isAvailableGameCenter()) return;
    showLeaderBoardJNI(leaderboardId);
}

void CommonPlatform::showAchievements() {
    if (!Common::isAvailableGameCenter()) return;
    showAchievementsJNI();
}

void CommonPlatform::submitAchievement(const char* achievementId, float percent) {
    // Below 0 (and NaN) counts as no progress: a float outside the int range must never reach
    // the truncation below.
    if (!(percent > 0.0f)) return;
    // Capping comes before the cast, so 250 or infinity becomes 100.
    if (percent > 100.0f) percent = 100.0f;
    // Truncates rather than rounds: 99.9 is sent as 99, and 0.7 becomes 0 and is dropped below.
    const int whole = static_cast<int>(percent);
    if (!Common::isAvailableGameCenter() || whole == 0) return;
    submitAchievementJNI(achievementId, formatInt(whole).c_str());
}

void CommonPlatform::sendGameScreenAnalytic(const char* screenName) {
    setGameScreenJNI(screenName, config().trackingId.c_str());
}

void CommonPlatform::goRating() {
    // The screen is reported on every platform, even where no store page opens afterwards.
    sendGameScreenAnalytic(kScreenRating);
    if (Common::isGooglePlay())
        openURL((std::string(kStoreLinkPrefix) + config().storePackageId).c_str());
}

void CommonPlatform::goPromoting(const char* packageId) {
    sendGameScreenAnalytic(kScreenMoreGame);
    // Building a string from a null pointer is undefined, so a null id becomes "" and the link
    // ends after "id=".
    const std::string url = std::string(kStoreLinkPrefix) + (packageId ? packageId : "");
    if (Common::isGooglePlay()) openURL(url.c_str());
}

void CommonPlatform::sendMessageData(MessageData data) {
    sendMessageDataJNI(Common::encodeMessageData(data).c_str());
}

void CommonPlatform::startMultiplayer(int a, int b) {
    // Both numbers cross as decimal text, 2 and 4 as "2" and "4", with no range check.
    startMultiplayerJNI(formatInt(a).c_str(), formatInt(b).c_str());
}

void CommonPlatform::startMultiplayerQuickGame(int a, int b) {
    startMultiplayerQuickGameJNI(formatInt(a).c_str(), formatInt(b).c_str());
}

void CommonPlatform::endMultiplayer() {
    // No platform guard here, unlike the invitation calls below; where the host lacks the method,
    // the lookup in callHost ends the call.
    endMultiplayerJNI();
}

void CommonPlatform::acceptInviteToRoom() {
    if (Common::isAndroid()) acceptInviteToRoomJNI();
}

void CommonPlatform::declineInviteToRoom() {
    if (Common::isAndroid()) declineInviteToRoomJNI();
}

void CommonPlatform::openPendingInvitationBox() {
    if (Common::isAndroid()) openPendingInvitationBoxJNI();
}
