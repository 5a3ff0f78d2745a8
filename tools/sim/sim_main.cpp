// brightwick-sim: the real game on the headless host, as fast as the CPU goes. It launches the
// game, lets the autoplay player (or a recorded game) play for the given game time, and prints
// one JSON object on one line: what was played, and apart under "timing" and "memory" the only
// figures that may differ between two runs of the same seed.
//
// For soak and crash tests it can also send the game to the background every so often (which
// saves the game in progress), press the back key every so often (the pause popup in play,
// which the player closes), and count the engine's live objects at the start of every game.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "app/InputRecord.h"
#include "engine/Director.h"
#include "engine/FileStore.h"
#include "engine/Log.h"
#include "engine/Node.h"
#include "engine/Ref.h"
#include "engine/TextureCache.h"
#include "engine/WholeNumber.h"
#include "engine/backends/null/NullRenderer.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "game/GameWeapon.h"
#include "gameplay/GameManager.h"
#include "hosts/HostMethodTable.h"
#include "hosts/headless/HeadlessHost.h"
#include "platform/CommonJavaWrapper.h"
#include "platform/KeptGameService.h"
#include "tools/sim/FrameTimes.h"

namespace {

// About 116 days of game time; the figures are kept in constant memory, so this bounds only
// how long a run may be asked to take.
constexpr double kMaxSeconds = 1e7;

struct SimOptions {
    std::uint32_t seed = 1;
    double seconds = 60;
    int level = 0;   // 0: whatever the store says
    int weapon = 0;  // 0: whatever the store says
    // Empty means no built-in player. Accuracy 0 still makes one, so "not asked for" needs its own
    // state and cannot be told by the number.
    std::optional<float> autoplay;
    std::string replay;
    std::string dataDir;
    // Tells `--data-dir ""` from no flag at all: dataDir is empty in both cases, but main refuses
    // the first and runs the second in memory.
    bool dataDirGiven = false;
    double backgroundEvery = 0;  // game seconds; 0: never
    double backEvery = 0;        // game seconds; 0: never
    bool checkObjects = false;
    bool verbose = false;
};

// What the engine holds alive at one moment; a game that leaks makes one of these grow.
struct ObjectCounts {
    long frame = 0;
    int level = 0;
    long refs = 0;  // bw::Ref objects alive
    std::size_t textures = 0;
    std::size_t timers = 0;   // scheduled callbacks
    std::size_t actions = 0;  // running actions
    long rssKb = 0;
};

// Resident set size from /proc/self/statm (its second field, in pages); 0 where there is none.
long residentKb() {
    // A file that cannot be opened fails the extraction below just as a malformed one does, so
    // both give 0. `size` is read only to step over the first field.
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    if (!(statm >> size >> resident)) return 0;
    return resident * 4;  // NOTE: 4 KiB pages, as on every Linux this runs on
}

// Asks the engine's singletons, so main calls it only once the host has started. `frame` is the
// number of frames finished so far, not the index of the current one.
ObjectCounts countObjects(long frame) {
    bw::Director* director = bw::Director::getInstance();
    ObjectCounts c;
    c.frame = frame;
    c.level = static_cast<int>(CommonGame::mLevel);
    c.refs = bw::Ref::liveCount();
    c.textures = bw::TextureCache::getInstance()->getTextureCount();
    c.timers = director->getScheduler().getTimerCount();
    c.actions = director->getActionManager().getRunningActionCount();
    c.rssKb = residentKb();
    return c;
}

std::string countsJson(const ObjectCounts& c) {
    // The fixed text takes 71 characters and the six numbers at most 111 with 64-bit longs, so 183
    // bytes with the terminator fit. Count again when adding a field; snprintf would cut the text
    // and leave broken JSON.
    char text[200];
    std::snprintf(text, sizeof text,
                  "{\"frame\": %ld, \"level\": %d, \"refs\": %ld, \"textures\": %zu, "
                  "\"timers\": %zu, \"actions\": %zu}",
                  c.frame, c.level, c.refs, c.textures, c.timers, c.actions);
    return text;
}

const char* kUsage =
    "usage: brightwick-sim [--seed N] [--seconds S] [--level L] [--weapon T]\n"
    "                      [--autoplay[=ACCURACY]] [--replay FILE] [--data-dir DIR]\n"
    "                      [--background-every S] [--back-every S] [--check-objects] [--verbose]\n"
    "Runs the game with no window at 60 frames a game second, as fast as it goes, and prints\n"
    "one JSON line. --autoplay lets the built-in player play (ACCURACY 0-1, default 1: the\n"
    "share of strokes drawn as the target's shape); --replay plays a recording made with\n"
    "`brightwick --record FILE` (its seed is used unless --seed is given). --level and --weapon\n"
    "start the first game at that level with that weapon. --data-dir keeps the store in a\n"
    "folder (default: in memory); a folder another game holds, or one that cannot be used, is\n"
    "refused (status 1). When the last save failed the status is 1 too.\n"
    "--seconds is at most 10000000 (about 116 days of game time; 60 by default).\n"
    "--background-every sends the game to the background and back every S game seconds (it\n"
    "saves the game in progress); --back-every presses the back key every S game seconds.\n"
    "--check-objects adds \"objects\": the engine's live objects, textures, scheduled callbacks\n"
    "and running actions at the start of every game and at the end, and \"memory\": the\n"
    "resident size at the start and the end. --verbose keeps the game's log on stderr.\n";

// A number of seconds or an accuracy: decimal digits with at most one '.', as whole numbers
// are read (no sign, exponent, hexadecimal or spaces).
bool parseNumber(const std::string& text, double& out) {
    std::size_t dots = 0, digits = 0;
    for (char c : text) {
        if (c == '.') {
            ++dots;
        } else if (c >= '0' && c <= '9') {
            ++digits;
        } else {
            return false;
        }
    }
    // The digit test comes first because front() and back() must not be called on an empty string.
    // "2" and "1.5" pass; ".5", "5.", "." and "1.2.3" do not.
    if (digits == 0 || dots > 1 || text.front() == '.' || text.back() == '.') return false;
    out = std::strtod(text.c_str(), nullptr);
    // A run of digits too long for a double becomes infinity in strtod and is refused here. `out`
    // has been written by then, so callers use it only when the result is true.
    return std::isfinite(out);
}

// Reads the flags from left to right, so a repeated flag keeps its last value. On failure it
// returns nothing with `error` set; main prints that text above the usage.
std::optional<SimOptions> parse(int argc, char** argv, bool& seedGiven, std::string& error) {
    SimOptions o;
    seedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](const char* name) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            // `i` is captured by reference: moving it here makes the loop skip the value just
            // taken. The next argument is taken whatever it looks like, even when it starts with
            // "--".
            return std::string(argv[++i]);
        };
        double n = 0;
        // A whole-number flag's value, or nothing with the error set.
        auto whole = [&](const char* name, long long min,
                         long long max) -> std::optional<long long> {
            // Two failures end in an empty result: a missing value, where value() has already set
            // the error, and a number that is malformed or out of range, where the error is set
            // below.
            auto v = value(name);
            if (!v) return std::nullopt;
            auto number = bw::parseWholeNumber(*v, min, max);
            if (!number) error = bw::wholeNumberError(name, *v, min, max);
            return number;
        };
        if (a == "--seed") {
            // The upper bound is 2^32 - 1, the largest std::uint32_t, so the cast below loses
            // nothing.
            auto v = whole("--seed", 0, 4294967295LL);
            if (!v) return std::nullopt;
            o.seed = static_cast<std::uint32_t>(*v);
            seedGiven = true;
        } else if (a == "--seconds") {
            auto v = value("--seconds");
            // `!v` must come first: it keeps *v from being read when there is no value.
            // parseNumber has already refused signs, so n <= 0 can only catch a zero such as
            // "0.0".
            if (!v || !parseNumber(*v, n) || n <= 0 || n > kMaxSeconds) {
                // Without a value the error already says so and must not be overwritten.
                if (v)
                    error = "--seconds takes a positive number of game seconds, at most 10000000";
                return std::nullopt;
            }
            o.seconds = n;
        } else if (a == "--level") {
            auto v = whole("--level", 1, 100000);
            if (!v) return std::nullopt;
            o.level = static_cast<int>(*v);
        } else if (a == "--weapon") {
            auto v = whole("--weapon", 1, GameWeapon::kTypeCount);
            if (!v) return std::nullopt;
            o.weapon = static_cast<int>(*v);
        } else if (a == "--autoplay") {
            // The bare flag takes no value. In `--autoplay 0.5` the 0.5 is read as the next option
            // and refused as unknown; the accuracy has to follow an equals sign.
            o.autoplay = 1.0f;
        } else if (a.rfind("--autoplay=", 0) == 0) {
            // "--autoplay=" is 11 characters long, so substr leaves what follows it. Nothing after
            // the sign gives an empty string, which parseNumber refuses.
            if (!parseNumber(a.substr(11), n) || n < 0 || n > 1) {
                error = "--autoplay=ACCURACY takes a number from 0 to 1";
                return std::nullopt;
            }
            o.autoplay = static_cast<float>(n);
        } else if (a == "--replay") {
            auto v = value("--replay");
            if (!v) return std::nullopt;
            o.replay = *v;
        } else if (a == "--data-dir") {
            auto v = value("--data-dir");
            if (!v) return std::nullopt;
            o.dataDir = *v;
            o.dataDirGiven = true;
        } else if (a == "--background-every" || a == "--back-every") {
            // Passing `a` itself makes the error name whichever of the two flags was given.
            auto v = value(a.c_str());
            if (!v || !parseNumber(*v, n) || n <= 0 || n > 1e7) {
                if (v) error = a + " takes a positive number of game seconds";
                return std::nullopt;
            }
            (a == "--back-every" ? o.backEvery : o.backgroundEvery) = n;
        } else if (a == "--check-objects") {
            o.checkObjects = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Checked after the loop so that the order of the two flags does not matter.
    if (o.autoplay && !o.replay.empty()) {
        error = "--autoplay and --replay cannot be used together";
        return std::nullopt;
    }
    return o;
}

// The first game starts at `level` with `weapon`: the weapon choice opens on them.
void presetChoice(const SimOptions& o) {
    // Writes to the shared storage, so main calls it after host.start and before the first step,
    // when the game has not yet run a frame.
    CommonStorage* storage = CommonStorage::sharedStorage();
    if (o.level > 0) {
        // The best level is only ever raised. With 12 stored, `--level 5` leaves 12; with 3 stored
        // it becomes 5, and the "best_level" printed at the end starts from there.
        storage->setBestLevel(std::max(storage->getBestLevel(), o.level));
        storage->setSaveLastSelectedLevel(o.level);
    }
    if (o.weapon > 0) {
        storage->setSaveLastSelectedWeapon(o.weapon);
        // The lock entry is keyed by the name a weapon reports for saving, so one is built just to
        // ask it. `scratch` is declared first and therefore released after the weapon that was
        // created with it.
        bw::RefPtr<bw::Node> scratch = bw::Node::create();
        bw::RefPtr<GameWeapon> weapon = GameWeapon::create(scratch.get(), o.weapon);
        storage->setWeaponLockInfo(weapon->getWeaponNameForSave(), true);
    }
}

}  // namespace

// Returns 0 for help and for a run whose store could be flushed, 2 for a bad command line, and 1
// when the recording, the data folder, the host's start or the last save fails.
int main(int argc, char** argv) {
    // Looked for before parsing, so help is printed even next to options that parse would refuse.
    for (int i = 1; i < argc; ++i)
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            std::printf("%s", kUsage);
            return 0;
        }
    bool seedGiven = false;
    std::string error;
    std::optional<SimOptions> options = parse(argc, argv, seedGiven, error);
    if (!options) {
        std::fprintf(stderr, "brightwick-sim: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    SimOptions o = *options;
    std::unique_ptr<InputReplay> replay;
    int width = 576, height = 768;
    if (!o.replay.empty()) {
        InputRecording recording;
        if (!readInputRecording(o.replay, recording, error)) {
            std::fprintf(stderr, "brightwick-sim: %s\n", error.c_str());
            return 1;
        }
        // An explicit --seed wins over the recording's. The flag is needed because `--seed 1`
        // looks the same as the default seed.
        if (!seedGiven) o.seed = recording.seed;
        width = recording.width;
        height = recording.height;
        // The seed and size are taken out above, before the move; `recording` must not be read
        // after it.
        replay = std::make_unique<InputReplay>(std::move(recording));
    }
    if (o.dataDirGiven && o.dataDir.empty()) {
        std::fprintf(stderr,
                     "brightwick-sim: the data folder \"\" cannot be used: an empty name is no "
                     "folder; give one with --data-dir, or leave it out to keep the store in "
                     "memory\n");
        return 1;
    }
    // Set before host.start so that start-up messages are dropped too. The tool's own errors go
    // straight to stderr and still appear.
    if (!o.verbose) bw::setLogSink([](std::string_view) {});

    bwhost::HeadlessHost host;
    bwhost::HeadlessHostDesc desc;
    desc.width = width;
    desc.height = height;
    desc.dataDir = o.dataDir;
    desc.logHostCalls = o.verbose;
    desc.answerHostCall = &KeptGameService::answer;
    // The factory captures this copy by value and so does not depend on `o`, whenever the host
    // calls it.
    const std::uint32_t seed = o.seed;
    desc.makeApplication = [seed] { return std::make_unique<GameApp>(seed); };
    if (!host.start(desc, error)) {
        std::fprintf(stderr, "brightwick-sim: %s\n", error.c_str());
        return 1;
    }
    // What the window game shows the player, said here on stderr.
    if (bw::FileStore* store = host.fileStore(); store && !store->movedAsidePath().empty())
        std::fprintf(stderr, "brightwick-sim: %s was damaged and is kept as %s; %s\n",
                     store->path().c_str(), store->movedAsidePath().c_str(),
                     store->recovery().empty() ? "nothing could be read, starting from defaults"
                                               : store->recovery().c_str());
    presetChoice(o);
    // Measured after the host's start and the preset, so growth from here to "rss_kb_end" leaves
    // out the cost of starting up.
    const long rssStart = residentKb();

    std::unique_ptr<Autoplay> bot;
    // The player gets the same seed as the game, so its choices follow from the command line as
    // well.
    if (o.autoplay) bot = std::make_unique<Autoplay>(AutoplayDesc{*o.autoplay, o.seed});

    // Rounded to the nearest frame: 0.5 s gives 30, and 0.001 s gives none, so the loop is
    // skipped. The largest allowed run is 600 million frames, which fits even a 32-bit long.
    const long frames = static_cast<long>(std::llround(o.seconds * 60));
    // 0 means off. Any positive interval is at least one frame: 0.001 s would round to 0, which
    // would switch the option off, while 2.5 s gives 150.
    auto everyFrames = [](double seconds) {
        return seconds > 0 ? std::max(1L, static_cast<long>(std::llround(seconds * 60))) : 0L;
    };
    const long backgroundFrames = everyFrames(o.backgroundEvery);
    const long backFrames = everyFrames(o.backEvery);
    int backgrounds = 0, backPresses = 0, games = 0;
    // With wasOver below, holds the flag as the previous frame left it. A game start or game over
    // is counted on the change from false to true, not on each frame the flag stays set.
    bool wasStarted = false;
    std::vector<ObjectCounts> gameStarts;
    FrameTimes updateMs;
    double drawCalls = 0;
    std::size_t maxElements = 0, maxProjectiles = 0;
    int gameOvers = 0, bestLevelSeen = 0;
    bool wasOver = false;
    bw::Director* director = bw::Director::getInstance();
    // Each pass puts input in first, steps the game, then may send it away and back, and reads the
    // figures last, so they describe the frame just run.
    for (long f = 0; f < frames; ++f) {
        if (bot) bot->beforeFrame();
        if (replay)
            replay->beforeFrame([](int code) {
                // Recorded event codes enter through the same native callback as the back key
                // below.
                bwhost::raiseHostEvent(&Java_com_tarnvale_source_CWrapper_nativeCallback, code);
            });
        // Pressed before a frame, whereas the background trip comes after one. With both set to 2
        // s (120 frames), a 10 s run of 600 frames makes 5 trips, after frames 120 to 600, but 4
        // presses, since the fifth would precede a frame that is not run. A zero interval stops
        // the test before the modulo.
        if (backFrames && f > 0 && f % backFrames == 0) {
            bwhost::raiseHostEvent(&Java_com_tarnvale_source_CWrapper_nativeCallback,
                                   CommonJavaWrapper::kEventBack);
            ++backPresses;
        }
        host.step(1.0f / 60.0f);
        if (backgroundFrames && (f + 1) % backgroundFrames == 0) {
            // Away and back between two frames, as a phone's home button and return.
            host.enterBackground();
            host.enterForeground();
            ++backgrounds;
        }
        if (CommonGame::isStartGame && !wasStarted) {
            ++games;
            // `f` counts from 0, so f + 1 is the number of frames finished when the game started.
            if (o.checkObjects) gameStarts.push_back(countObjects(f + 1));
        }
        wasStarted = CommonGame::isStartGame;
        // Called once for each frame stepped, so updateMs.count() doubles as the number of frames
        // run. FrameTimes takes milliseconds, hence the factor.
        updateMs.add(director->getLastFrameSeconds() * 1000.0);
        drawCalls += static_cast<double>(director->getRenderStats().drawCalls);
        // The manager pointer may be null; the maxima then stay as they were.
        if (GameManager* m = CommonGame::gManager) {
            maxElements = std::max(maxElements, m->getArrElements().size());
            maxProjectiles = std::max(maxProjectiles, m->getArrWeapons().size());
        }
        bestLevelSeen = std::max(bestLevelSeen, static_cast<int>(CommonGame::mLevel));
        if (CommonGame::isOver && !wasOver) ++gameOvers;
        wasOver = CommonGame::isOver;
        // Left at the bottom of the loop so that the frame in which the director ended is still
        // counted in all the figures.
        if (director->isEnded()) break;
    }

    std::string extra;
    if (o.checkObjects) {
        // Starts with a comma because it is placed right after the "popups_closed" number in the
        // line below. Without --check-objects it stays empty and the JSON is still whole.
        extra = ", \"objects\": {\"games\": [";
        for (std::size_t i = 0; i < gameStarts.size(); ++i)
            extra += (i ? ", " : "") + countsJson(gameStarts[i]);
        extra += "], \"end\": " + countsJson(countObjects(static_cast<long>(updateMs.count()))) +
                 "}, \"memory\": {\"rss_kb_start\": " + std::to_string(rssStart) +
                 ", \"rss_kb_end\": " + std::to_string(residentKb()) + "}";
    }

    // Fewer than `frames` when the director ended early. "seconds" is worked out from this, so it
    // tells the time played, not the time asked for.
    const long run = static_cast<long>(updateMs.count());
    // The player's figures are 0 when there is no bot, as in a replay. With no frames run, the
    // last argument avoids dividing by zero, and FrameTimes gives 0 for its mean and percentile.
    std::printf(
        "{\"seed\": %u, \"seconds\": %.3f, \"level\": %d, \"best_level\": %d, \"max_level\": %d, "
        "\"score\": %d, \"gold\": %d, \"strokes\": %d, \"recognised\": %d, \"frames\": %ld, "
        "\"max_elements\": %zu, \"max_projectiles\": %zu, \"game_overs\": %d, "
        "\"level_ups\": %d, \"games\": %d, \"backgrounds\": %d, \"back_presses\": %d, "
        "\"popups_closed\": %d%s, \"timing\": {\"update_ms_mean\": %.4f, "
        "\"update_ms_p99\": %.4f, \"draw_calls_mean\": %.2f}}\n",
        o.seed, run / 60.0, static_cast<int>(CommonGame::mLevel),
        CommonStorage::sharedStorage()->getBestLevel(), bestLevelSeen,
        static_cast<int>(CommonGame::lCurScore), CommonStorage::sharedStorage()->getGold(),
        bot ? bot->strokes() : 0, bot ? bot->recognised() : 0, run, maxElements, maxProjectiles,
        gameOvers, bot ? bot->levelUpsHandled() : 0, games, backgrounds, backPresses,
        bot ? bot->popupsClosed() : 0, extra.c_str(), updateMs.mean(), updateMs.percentile(0.99),
        run ? drawCalls / run : 0.0);
    // Every change is written through as it happens; one that could not be is tried once more.
    if (bw::FileStore* store = host.fileStore(); store && !store->flush()) {
        // The JSON line is already out by now, so a failed save changes the exit status but does
        // not lose the result.
        std::fprintf(stderr,
                     "brightwick-sim: progress could not be saved in %s (%s); the last save that "
                     "worked is kept\n",
                     store->path().c_str(), store->lastError().c_str());
        return 1;
    }
    return 0;
}
