// The host application's static methods as the game calls them: the host class and, per
// method, its name and signature. A host registers a handler for each (the desktop logs the
// call, the browser forwards it to the page); the game's platform layer looks them up.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/HostMethods.h"

namespace bwhost {

inline constexpr const char* kHostClass = "com/tarnvale/source/Main";

struct HostMethodSpec {
    const char* name;
    const char* signature;
};

inline constexpr HostMethodSpec kHostMethods[] = {
    {"openURL", "(Ljava/lang/String;)V"},
    {"vibrate", "()V"},
    {"checkAdBanner", "()V"},
    {"showAdBanner", "(Ljava/lang/String;)V"},
    {"initAdPopup", "(Ljava/lang/String;)V"},
    {"showAdPopup", "()V"},
    {"initGameCenter", "()V"},
    {"submitScore", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"showLeaderBoard", "(Ljava/lang/String;)V"},
    {"setGameScreen", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"showAchievements", "()V"},
    {"submitAchievement", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"sendMessage", "(Ljava/lang/String;)V"},
    {"startMultiplayer", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"startMultiplayerQuickGame", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"endMultiplayer", "()V"},
    {"acceptInviteToRoom", "()V"},
    {"declineInviteToRoom", "()V"},
    {"openPendingInvitationBox", "()V"},
};

// Registers every method of the table with one handler that gets the method's name too. A host
// that cannot do what a method asks leaves it out (`offered` answers false for its name): the
// game then finds no method and shows the button that would call it disabled.
using HostCallHandler =
    std::function<void(const std::string& method, const std::vector<std::string>& args)>;
inline void registerHostMethods(const HostCallHandler& handler,
                                const std::function<bool(const std::string&)>& offered = {}) {
    bw::HostMethods* methods = bw::HostMethods::getInstance();
    for (const HostMethodSpec& m : kHostMethods) {
        if (offered && !offered(m.name)) continue;
        const std::string name = m.name;
        methods->registerStaticMethod(
            kHostClass, m.name, m.signature,
            [name, handler](const std::vector<std::string>& args) { handler(name, args); });
    }
}

// A program's own answer to a host method that no service of the host takes (the game's kept
// leaderboard, for instance): true when it dealt with the call.
using HostCallAnswer =
    std::function<bool(const std::string& method, const std::vector<std::string>& args)>;

}  // namespace bwhost

namespace bwhost {

// The game's exported host callback (the platform layer defines it): environment, calling
// class, event code, two strings (either may be null).
using HostEventCallback = void (*)(bw::HostEnv* env, bw::HostClass* caller, int code,
                                   bw::HostString* first, bw::HostString* second);
inline constexpr const char* kCallbackClass = "com/tarnvale/source/CWrapper";
inline constexpr int kHostEventBack = 0;

// Raises one host event with no strings, as the host application does: on the main thread,
// between frames. The class reference is freed after the call.
inline void raiseHostEvent(HostEventCallback callback, int code) {
    if (!callback) return;
    bw::HostEnv* env = bw::HostMethods::getInstance()->getEnv();
    bw::HostClass* caller = env->findClass(kCallbackClass);
    callback(env, caller, code, nullptr, nullptr);
    env->deleteLocalRef(caller);
}

}  // namespace bwhost
