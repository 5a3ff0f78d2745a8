// KeptGameService: see the header.
#include "platform/KeptGameService.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <utility>

#include "engine/KeyValueStore.h"
#include "engine/Log.h"

namespace {

// Both start empty: without `show` the two show methods do nothing, and without `clock` the dates
// come from the system time.
struct State {
    KeptGameService::ShowBoard show;
    std::function<std::int64_t()> clock;
};

// A local static is built on the first call, so a setter may run during another file's static
// initialisation.
State& state() {
    static State s;
    return s;
}

std::int64_t now() {
    if (state().clock) return state().clock();
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The two separators are written without any escaping, so an id holding one would come back from
// split() as the wrong fields or as two entries.
bool keepable(const std::string& id) {
    return id.find_first_of("|;") == std::string::npos;
}

// Keeps empty pieces, so "a||5" gives three and a trailing separator gives an empty last one.
// Empty text gives no pieces, so an empty store reads as no entries.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        out.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}

// A whole decimal number, all of the text; nothing for anything else.
bool readWhole(const std::string& text, long long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtoll reports overflow through errno but does not clear it on success, so an old error
    // would otherwise reject a good number.
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // `end` stops at the first character not read, so "12x" fails here. `out` is left alone on
    // failure.
    if (errno != 0 || *end != '\0') return false;
    out = value;
    return true;
}

bw::KeyValueStore* store() {
    return bw::KeyValueStore::getInstance();
}

// Unreadable entries (a hand-edited store) are dropped, not fatal.
std::vector<KeptGameService::Score> readScores() {
    std::vector<KeptGameService::Score> out;
    if (!store()) return out;
    for (const std::string& entry : split(store()->getString(KeptGameService::kKeyLeaderboard, ""), ';')) {
        const std::vector<std::string> f = split(entry, '|');
        long long value = 0, seconds = 0;
        // An entry skipped here also leaves the store at the next write, because the text is
        // rebuilt from what was read.
        if (f.size() != 3 || !readWhole(f[1], value) || !readWhole(f[2], seconds)) continue;
        out.push_back({f[0], static_cast<long>(value), seconds});
    }
    return out;
}

// Callers check store() first, as it is used here without a test. The order given is the order
// stored.
void writeScores(const std::vector<KeptGameService::Score>& scores) {
    std::string text;
    for (const KeptGameService::Score& s : scores) {
        if (!text.empty()) text += ';';
        text += s.leaderboardId + '|' + std::to_string(s.value) + '|' + std::to_string(s.seconds);
    }
    store()->setString(KeptGameService::kKeyLeaderboard, text);
    // A failed flush is only logged; the submitter is not told.
    if (!store()->flush()) bw::logMessage(">>> the kept leaderboard could not be written through");
}

std::vector<KeptGameService::Achievement> readAchievements() {
    std::vector<KeptGameService::Achievement> out;
    if (!store()) return out;
    for (const std::string& entry : split(store()->getString(KeptGameService::kKeyAchievements, ""), ';')) {
        const std::vector<std::string> f = split(entry, '|');
        long long percent = 0;
        if (f.size() != 2 || !readWhole(f[1], percent) || percent < 0 || percent > 100) continue;
        out.push_back({f[0], static_cast<int>(percent)});
    }
    return out;
}

// Best first; among equal values the earlier first.
bool better(const KeptGameService::Score& a, const KeptGameService::Score& b) {
    if (a.value != b.value) return a.value > b.value;
    return a.seconds < b.seconds;
}

}  // namespace

bool KeptGameService::answer(const std::string& method, const std::vector<std::string>& args) {
    // A missing argument reads as empty text, which readWhole() refuses, so a submit without its
    // number changes nothing.
    const auto arg = [&](std::size_t i) { return i < args.size() ? args[i] : std::string(); };
    long long number = 0;
    if (method == "submitScore") {
        // The score comes before its id, while an achievement's id comes before its percent. A bad
        // number still answers true, since the result says only that the method is known.
        if (readWhole(arg(0), number)) submitScore(arg(1), static_cast<long>(number));
        return true;
    }
    if (method == "submitAchievement") {
        if (readWhole(arg(1), number) && number >= 0 && number <= 100)
            submitAchievement(arg(0), static_cast<int>(number));
        return true;
    }
    if (method == "showLeaderBoard") {
        if (state().show) state().show(Board::Leaderboard, arg(0));
        return true;
    }
    if (method == "showAchievements") {
        if (state().show) state().show(Board::Achievements, "");
        return true;
    }
    return false;
}

void KeptGameService::submitScore(const std::string& leaderboardId, long value) {
    if (!store() || !keepable(leaderboardId)) return;
    std::vector<Score> all = readScores();
    for (const Score& s : all)
        if (s.leaderboardId == leaderboardId && s.value == value) return;  // kept with its first date
    // Added before the sort so that it competes with the kept values: on a full board of 100, 90
    // and so on to 10, a new 55 lands sixth and the 10 is dropped.
    all.push_back({leaderboardId, value, now()});
    std::stable_sort(all.begin(), all.end(), better);
    // Ten per board: drop the worst beyond them.
    std::vector<Score> kept;
    // Relies on the sort above: the first ten met for an id are its best. Boards are mixed in the
    // list, so each score counts only those kept under its own id.
    for (const Score& s : all) {
        const auto same = std::count_if(kept.begin(), kept.end(), [&](const Score& k) {
            return k.leaderboardId == s.leaderboardId;
        });
        if (same < kKeptPerBoard) kept.push_back(s);
    }
    writeScores(kept);
}

// `percent` must be 0 to 100: answer() checks it, and readAchievements() drops a record outside
// that range.
void KeptGameService::submitAchievement(const std::string& id, int percent) {
    if (!store() || !keepable(id)) return;
    std::vector<Achievement> all = readAchievements();
    bool found = false;
    for (Achievement& a : all)
        if (a.id == id) {
            found = true;
            // With 40 kept, a 30 or another 40 returns here without touching the store, and a 70
            // replaces it.
            if (percent <= a.percent) return;
            a.percent = percent;
        }
    if (!found) all.push_back({id, percent});
    std::string text;
    for (const Achievement& a : all) {
        if (!text.empty()) text += ';';
        text += a.id + '|' + std::to_string(a.percent);
    }
    store()->setString(kKeyAchievements, text);
    if (!store()->flush()) bw::logMessage(">>> the kept achievements could not be written through");
}

std::vector<KeptGameService::Score> KeptGameService::scores(const std::string& leaderboardId) {
    std::vector<Score> out;
    for (const Score& s : readScores())
        if (leaderboardId.empty() || s.leaderboardId == leaderboardId) out.push_back(s);
    // Sorted again because the stored text may have been edited by hand and need not be in order.
    std::stable_sort(out.begin(), out.end(), better);
    if (out.size() > static_cast<std::size_t>(kKeptPerBoard)) out.resize(kKeptPerBoard);
    return out;
}

std::vector<KeptGameService::Achievement> KeptGameService::achievements() {
    return readAchievements();
}

void KeptGameService::setShowBoard(ShowBoard show) {
    state().show = std::move(show);
}

void KeptGameService::setClock(std::function<std::int64_t()> clock) {
    state().clock = std::move(clock);
}
