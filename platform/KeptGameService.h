// KeptGameService: the leaderboard and achievement service the game keeps itself, for hosts
// that connect no such service (the desktop window, a page without one). It answers the host
// methods the game already calls: "submitScore" and "submitAchievement" are kept in the
// key/value store (so they survive restarts), "showLeaderBoard" and "showAchievements" open the
// popup a screen registers with setShowBoard.
//
// A leaderboard keeps its ten best values, each with the time it was first submitted: a value
// submitted again keeps its first date (this game submits its best level after every game, so
// the board reads as the days each new best was reached). An achievement keeps the highest
// percent submitted.
//
// Store keys: "kept_leaderboard" (entries "id|value|seconds" joined by ';', best first per id)
// and "kept_achievements" ("id|percent" joined by ';'). Ids holding '|' or ';' are not kept.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KeptGameService {
  public:
    struct Score {
        std::string leaderboardId;
        long value = 0;
        std::int64_t seconds = 0;  // since 1970, when first submitted
    };
    struct Achievement {
        std::string id;
        int percent = 0;
    };
    enum class Board { Leaderboard, Achievements };

    static constexpr int kKeptPerBoard = 10;
    static constexpr const char* kKeyLeaderboard = "kept_leaderboard";
    static constexpr const char* kKeyAchievements = "kept_achievements";

    // The host-method answer: true when the method is one of the four above (done), false for
    // any other method.
    static bool answer(const std::string& method, const std::vector<std::string>& args);

    static void submitScore(const std::string& leaderboardId, long value);
    static void submitAchievement(const std::string& id, int percent);
    // The kept scores of one leaderboard, best first; every leaderboard's for an empty id.
    static std::vector<Score> scores(const std::string& leaderboardId);
    static std::vector<Achievement> achievements();

    // Who shows the board (the screens install it); without one a show call does nothing.
    using ShowBoard = std::function<void(Board board, const std::string& leaderboardId)>;
    static void setShowBoard(ShowBoard show);
    // The clock the dates come from (seconds since 1970); tests fix it.
    static void setClock(std::function<std::int64_t()> clock);
};
