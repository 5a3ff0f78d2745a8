// CommonPlatform: the game's one entry to the host application's services (store pages, ads,
// leaderboards and achievements, screen analytics, multiplayer rooms and messages, vibration).
// Every call is one-way: it passes strings to a static method of the host class, returns
// nothing and never waits. The facade applies the guards (settings, platform, service
// available) and formats numbers; the bridge functions below it make the host call.
//
// It keeps no state about the services (whether an ad showed or a score arrived is the host's
// business). The account values it passes (ad unit ids, the analytics tracking id, the game's
// own store package id) are build configuration, readable and replaceable through
// PlatformConfig.
#pragma once

#include <string>

#include "platform/MessageData.h"

// The host class whose static methods the bridge calls, slash-separated as the lookup takes it.
extern const char* const myMainClass;

// The account values handed to the host unchanged. Defaults come from the build (the CMake
// cache variables BW_BANNER_AD_UNIT_ID, BW_FULLSCREEN_AD_UNIT_ID, BW_ANALYTICS_TRACKING_ID,
// BW_STORE_PACKAGE_ID).
struct PlatformConfig {
    std::string bannerAdUnitId;
    std::string fullScreenAdUnitId;
    std::string trackingId;
    std::string storePackageId;  // the game's own page, for the rating link
};

class CommonPlatform {
  public:
    // Created on first use; lives for the whole process.
    static CommonPlatform* sharedPlatform();

    static const PlatformConfig& getConfig();
    // Replaces the account values (a host or a test); later calls pass the new ones.
    static void setConfig(PlatformConfig config);

    void openURL(const char* url);
    // Whether the host offers openURL at all (a desktop without a browser opener does not): the
    // link buttons (rate, the promoted games) show disabled where it does not.
    bool canOpenURL() const;
    // Only with both the vibration and the sound setting on.
    void vibrate();
    void showAdBanner();  // with the banner ad unit id
    void initAdPopup();   // with the full-screen ad unit id
    void showAdPopup();
    void checkAdBanner();
    // Whether the leaderboard service is available; calls no host method.
    bool initGameCenter();
    // The leaderboard calls do nothing while the service is unavailable.
    void submitScore(long score, const char* leaderboardId);
    void showLeaderBoard(const char* leaderboardId);
    void showAchievements();
    // The percent is clamped to [0, 100] and truncated to a whole number; 0 sends nothing.
    void submitAchievement(const char* achievementId, float percent);
    void resetAchievements() {}
    void sendGameScreenAnalytic(const char* screenName);  // with the tracking id
    // "Count Rating Screen", then the store page of this game.
    void goRating();
    // "Count More Game Screen", then the store page of the given package id.
    void goPromoting(const char* packageId);
    std::string getAdID() const { return {}; }
    void sendMessageData(MessageData data);
    void startMultiplayer(int a, int b);
    void startMultiplayerQuickGame(int a, int b);
    void endMultiplayer();
    // The invitation calls exist only on Android.
    void acceptInviteToRoom();
    void declineInviteToRoom();
    void openPendingInvitationBox();

    static constexpr const char* kScreenRating = "Count Rating Screen";
    static constexpr const char* kScreenMoreGame = "Count More Game Screen";
    static constexpr const char* kStoreLinkPrefix = "market://details?id=";

  private:
    CommonPlatform() = default;

    static CommonPlatform* m_myPlatform;
};

// --- the bridge: one host static method each, C strings in, nothing back ---
// Each looks the method up by name and signature (a miss returns at once, silently), makes one
// host string per argument, calls, and frees every reference it took. A null argument reaches
// the host as "".
void openURLJNI(const char* url);
void vibrateJNI();
void checkAdBannerJNI();
void showAdBannerJNI(const char* adUnitId);
void initAdPopupJNI(const char* adUnitId);
void showAdPopupJNI();
void initGameCenterJNI();
void submitScoreJNI(const char* score, const char* leaderboardId);
void showLeaderBoardJNI(const char* leaderboardId);
void setGameScreenJNI(const char* screenName, const char* trackingId);
void showAchievementsJNI();
void submitAchievementJNI(const char* achievementId, const char* percent);
void sendMessageDataJNI(const char* message);
void startMultiplayerJNI(const char* a, const char* b);
void startMultiplayerQuickGameJNI(const char* a, const char* b);
void endMultiplayerJNI();
void acceptInviteToRoomJNI();
void declineInviteToRoomJNI();
void openPendingInvitationBoxJNI();
