// Common: the game's shared static helpers. This file holds the ones with no screen work:
// random numbers, the millisecond clock, score text, string splitting, plane geometry and the
// platform switches. The label, sprite, preload, scene and popup helpers join it with the
// screens that use them. No state of its own beyond the current-scene source the scene handler
// installs: random numbers come from the engine's shared Mersenne Twister and from the C
// library's 48-bit generator.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"

struct MessageData;  // platform/MessageData.h

// For the node helpers below.
namespace bw {
class Label;
class Node;
class Scene;
class Sprite;
class Texture2D;
}  // namespace bw

// The tag of a scene's main layer (the main menu, the playing layer, practice): the scene's child
// at z-order 0, by which the screens, the back key and the hosts find it.
inline constexpr int kTagMainLayer = 1;

class Common {
  public:
    Common() = delete;

    // --- random numbers ---
    // Uniform over [a, b], both ends included, from the shared generator (reversed ends are
    // taken in order).
    static int getRandomNumber(int a, int b);
    // Uniform over [0, n].
    static int getRandomNumber(int n);
    // Uniform over [1, n].
    static int getRandomNumberWithoutZero(int n);
    // A float in [a, b) from one raw draw of the shared generator.
    static float getRandomNumberF(float a, float b);
    // lrand48() modulo n: [0, n - 1]; 0 when n is not positive.
    static long getRandomNumberSeed(long n);

    // --- time ---
    // Milliseconds since the Unix epoch, from the wall clock.
    static std::int64_t getCurMiliSeconds();

    // --- text ---
    // "1234567" -> "1,234,567": a comma before every group of three from the right.
    static std::string formatScore(std::string text);
    static std::string getScoreWithFormat(std::int32_t value);
    // Pieces between delimiters, empty ones included; always at least one piece.
    static std::vector<std::string> splitString(std::string text, const std::string& delimiter);

    // --- geometry (scene coordinates, y up) ---
    // Direction from a to b, clockwise from the positive x axis, as node rotation counts.
    static float getRotateAngleRad(bw::Vec2 a, bw::Vec2 b);
    static float getRotateAngle(bw::Vec2 a, bw::Vec2 b);  // degrees
    static bw::Vec2 getNextPosFromAngle(bw::Vec2 position, float angleDegrees, float distance);
    // The point `distance` from a on the ray towards b; a itself when a == b.
    static bw::Vec2 getNextPointFromLineSegment(bw::Vec2 a, bw::Vec2 b, float distance);
    // Nearest whole number, halves away from zero.
    static double round(double value);

    // --- screen ---
    // The window size in points: the design size under the exact-fit policy.
    static bw::Size getScreenSize();

    // --- node helpers ---
    // Defined in CommonNode.cpp. Every label, re-framed sprite, plain rectangle and cut-out
    // texture of the game is made here. Results are autoreleased; null where the engine has
    // nothing to make (a font that does not load, a frame the cache does not hold).
    // A label of the font showing the text, laid out left-aligned and then centred, scale 1.
    static bw::Label* createBMFont(const char* text, const char* fontFile);
    // Shows the cached frame of that name; an unknown name (or a null sprite) changes nothing.
    static void setSpriteFrame(bw::Sprite* sprite, const char* frameName);
    // An untextured sprite of width × height points in the colour.
    static bw::Sprite* createSpriteRect(float width, float height, bw::Color3B color);
    // A render-target texture of exactly the frame's original size with the frame drawn from
    // its lower-left corner (ready after the renderer's next frame). Keep it by retaining it.
    static bw::Texture2D* getTexture2DFromSpriteFrame(const char* frameName);
    // --- end of node helpers ---

    // --- scene flow, defined in screens/CommonScreens.cpp ---
    // Interstitial ad pacing: milliseconds left before a full-screen ad may show again.
    static std::int32_t admobPopupDelay;
    // Seeds, starts the host services, sets the design size and search paths, preloads.
    static void initGame();
    static void preloadImages();
    static void preloadMusic();
    // The composition every scene but the loading screen gets: layers 2-4, the ad and
    // sound-pool ticks on layer 4, the grid node, the analytics screen name.
    static void preloadData(bw::Scene* scene);
    static void addOtherLayers(bw::Scene* scene);
    // The running (or given) scene's child with the tag; null when absent.
    static bw::Node* getCurOtherLayer(int tag);
    static bw::Node* getCurOtherLayer(bw::Node* scene, int tag);
    static void addNodeGrid(bw::Scene* scene);
    static void runPopupAdTimer(bw::Node* layer);
    static void _runPopupAdTimerCB(float dt);
    static void checkAndShowAdPopup();
    static void openLeaderBoardByType(const char* leaderboardId);
    static std::string getGAScreenName();
    static std::string getGAScreenNameRating() { return "Count Rating Screen"; }
    static std::string getGAScreenNameMoreGame() { return "Count More Game Screen"; }
    static bool isPlayingMultiplayerScene() { return false; }

    // --- popups, defined in screens/CommonScreens.cpp ---
    // The node has a direct child tagged 10 (a popup).
    static bool isOnPopupOpen(bw::Node* node);
    // Enables or disables the node's direct children tagged 9 (menus).
    static void setMenuStatus(bw::Node* node, bool enabled);
    static void layerPause(bw::Node* node);
    static void layerResume(bw::Node* node);
    // The running scene's main layer's child tagged 100.
    static bw::Node* getNodeGrid();
    static void restoreNodeGrid();
    // The one-time promotion invitation, while the game service is there and it was not answered.
    static void showPromoGame();
    // --- defined with the platform bridge (platform/, link bw_platform) ---
    // The ad network's banner unit id of this game: build configuration.
    static std::string getAdID();
    // A record of the defaults: type -1, number 0, flag false, score 0.
    static MessageData getDefaultMessageData();
    // The four fields as decimal text joined by "==###==" (the flag as 1 or 0).
    static std::string encodeMessageData(MessageData data);
    // Any text, however broken, gives a clean record (see platform/MessageData.h).
    static MessageData decodeMessageData(std::string text);
    // --- end of the platform bridge's helpers ---

    // --- scenes ---
    // The scene handler's answer to "which scene id is current"; installed by the screens.
    using CurrentSceneIdSource = std::function<int()>;
    static void setCurrentSceneIdSource(CurrentSceneIdSource source);
    static constexpr int kPlayingSceneId = 3;
    // True when the current scene id is 3. With no source installed it logs that once and
    // answers false.
    static bool isPlayingScene();

    // Reduced motion, for players who asked their system (or the desktop's --reduce-motion)
    // for less of it: the screen does not shake, flashes neither pulse nor spin, bolts hold
    // still. Only what is shown changes: every random number is still drawn, so a game plays
    // out the same either way. The host sets it; off until then.
    static void setReduceMotion(bool on);
    static bool isReduceMotion();

    // --- platform switches of this build ---
    static bool isAndroid() { return true; }
    static bool isIos() { return false; }
    static bool isWp8() { return false; }
    static bool isAmazon() { return false; }
    static bool isSamsung() { return false; }
    static bool isGooglePlay() { return true; }
    static bool isAvailableGameCenter() { return (isAndroid() && isGooglePlay()) || isIos(); }
};

// A float in [a, b) from lrand48().
float fgRangeRand(float a, float b);
