/*
 * Turns command-line words into a HostOptions value, then finds and claims the data folder those
 * options lead to. Parsing stops at the first bad word and reports it through the error string, so
 * a caller gets either complete options or a message. Combinations are judged only after the last
 * word, which makes the order of options irrelevant. Opening the store comes later and works from
 * the parsed options alone, apart from two environment variables read for the default folder.
 */
#include "hosts/desktop/HostOptions.h"

#include <cstdlib>

#include "engine/WholeNumber.h"

namespace bwhost {

namespace {
constexpr long long kMaxPoints = 16384;   // a window side
constexpr long long kMaxFrames = 999999;  // about four and a half hours at 60 a second

// Accepts 1 to max and leaves value untouched on failure. Both limits above fit an int, so the
// cast loses nothing; a larger max would need that checked again.
bool parseWhole(const std::string& text, long long max, int& value) {
    const auto n = bw::parseWholeNumber(text, 1, max);
    if (n) value = static_cast<int>(*n);
    return n.has_value();
}
}  // namespace

std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error, bool gameOptions) {
    HostOptions o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the following word as the option's value by advancing i, so the loop's own
        // increment then steps past it. The word is taken whatever it looks like, even empty or
        // starting with dashes. The reference a was bound before the advance and still names the
        // option in messages.
        const auto value = [&](const char* what) -> const std::string* {
            if (i + 1 < args.size()) return &args[++i];
            error = a + " needs " + what;
            return nullptr;
        };
        if (a == "--size") {
            const std::string* v = value("WxH, for example 576x768");
            if (!v) return std::nullopt;
            // Splits at the first x: 576x768 gives 576 and 768. A missing side leaves an empty
            // piece for parseWhole.
            const auto x = v->find('x');
            if (x == std::string::npos || !parseWhole(v->substr(0, x), kMaxPoints, o.width) ||
                !parseWhole(v->substr(x + 1), kMaxPoints, o.height)) {
                error = "--size wants WxH in points, whole numbers from 1 to " +
                        std::to_string(kMaxPoints) + ", for example 576x768, not '" + *v + "'";
                return std::nullopt;
            }
        } else if (a == "--data-dir") {
            const std::string* v = value("a folder");
            if (!v) return std::nullopt;
            o.dataDir = *v;
            // Kept apart from the text so that openDataStore can tell an empty name from no option
            // at all.
            o.dataDirGiven = true;
        } else if (a == "--seed") {
            const std::string* v = value("a number");
            if (!v) return std::nullopt;
            // The upper limit is the largest 32-bit unsigned value, so the cast below is exact.
            // Zero is a valid seed, unlike a size or frame count.
            const auto n = bw::parseWholeNumber(*v, 0, 4294967295LL);
            if (!n) {
                error = bw::wholeNumberError("--seed", *v, 0, 4294967295LL);
                return std::nullopt;
            }
            o.seed = static_cast<std::uint32_t>(*n);
        } else if (a == "--fps") {
            o.printFps = true;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--reduce-motion") {
            o.reduceMotion = true;
        } else if (a == "--screenshot") {
            const std::string* v = value("a PNG file name");
            if (!v) return std::nullopt;
            o.screenshotFile = *v;
        } else if (a == "--frames") {
            const std::string* v = value("a number of frames");
            if (!v) return std::nullopt;
            if (!parseWhole(*v, kMaxFrames, o.frames)) {
                error = bw::wholeNumberError("--frames", *v, 1, kMaxFrames);
                return std::nullopt;
            }
        } else if (gameOptions && a == "--autoplay") {
            // The bare option means full accuracy.
            o.autoplay = 1.0f;
        } else if (gameOptions && a.rfind("--autoplay=", 0) == 0) {
            // The prefix is 11 characters long, so --autoplay=0.5 leaves 0.5.
            const std::string v = a.substr(11);
            char* end = nullptr;
            const float accuracy = std::strtof(v.c_str(), &end);
            // Empty text needs its own test, because strtof stops at its terminator and would look
            // finished with 0. Trailing characters, as in 0.5x, leave end short of the terminator.
            // The range is written as a negated "inside" test so that NaN, which fails both
            // comparisons, is refused too.
            if (v.empty() || *end != '\0' || !(accuracy >= 0.0f && accuracy <= 1.0f)) {
                error = "--autoplay=ACCURACY wants a number from 0 to 1, not '" + v + "'";
                return std::nullopt;
            }
            o.autoplay = accuracy;
        } else if (gameOptions && (a == "--record" || a == "--replay")) {
            const std::string* v = value("a file name");
            if (!v) return std::nullopt;
            (a == "--record" ? o.recordFile : o.replayFile) = *v;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Zero can only mean that --frames was absent, since the parser refuses it; a screenshot alone
    // therefore renders one frame.
    if (!o.screenshotFile.empty() && o.frames == 0) o.frames = 1;
    // The optional is tested for presence, not value, so --autoplay=0 also conflicts with
    // --replay. Autoplay and record may be combined.
    if (!o.replayFile.empty() && (o.autoplay || !o.recordFile.empty())) {
        error = "--replay plays a recorded game: it goes with neither --autoplay nor --record";
        return std::nullopt;
    }
    return o;
}

// The game's lines appear under the same flag that makes parseHostOptions accept them. The default
// size is written out here and must be kept in step with the HostOptions fields.
std::string hostUsage(const std::string& program, bool gameOptions) {
    std::string usage =
        "usage: " + program +
        " [--size WxH] [--data-dir DIR] [--seed N] [--fps] [--verbose] [--reduce-motion]"
        " [--screenshot FILE] [--frames N]" +
        (gameOptions ? " [--autoplay[=ACCURACY]] [--record FILE | --replay FILE]" : "") +
        "\n"
        "  --size WxH         window size in points (default 576x768)\n"
        "  --data-dir DIR     where saved settings and games are kept\n"
        "  --seed N           fix the random sequence\n"
        "  --fps              print frame time and draw calls every second\n"
        "  --verbose          the game's log on stderr (it is kept quiet otherwise)\n"
        "  --reduce-motion    no screen shake, no full-screen flashes, steady bolts\n"
        "  --screenshot FILE  render N frames at 1/60 s, write the window to FILE (PNG), exit\n"
        "  --frames N         without --screenshot: run N frames, then close as the window does\n";
    if (gameOptions)
        usage +=
            "  --autoplay[=ACC]   the built-in player plays; ACC (0-1, default 1) is how often\n"
            "                     it draws its target's shape\n"
            "  --record FILE      write this game's input to FILE as it is played\n"
            "  --replay FILE      play a recorded game back\n";
    return usage;
}

// The first non-empty choice wins: the option, XDG_DATA_HOME, HOME, then a folder relative to the
// current directory. A variable set to nothing counts as unset.
std::string dataDirectory(const HostOptions& options) {
    if (!options.dataDir.empty()) return options.dataDir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::string(xdg) + "/brightwick";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/brightwick";
    return "brightwick-data";
}

std::unique_ptr<bw::FileStore> openDataStore(const HostOptions& options, std::string& error) {
    // Must come before dataDirectory, which treats an empty name as "not given" and would quietly
    // open the default folder instead.
    if (options.dataDirGiven && options.dataDir.empty()) {
        error =
            "the data folder \"\" cannot be used: an empty name is no folder; give one "
            "with --data-dir";
        return nullptr;
    }
    bw::FileStoreDesc desc;
    desc.folder = dataDirectory(options);
    auto store = std::make_unique<bw::FileStore>(desc);
    if (!store->unusableReason().empty()) {
        error = "the data folder " + store->folder() +
                " cannot be used: " + store->unusableReason() +
                "; give another folder with --data-dir";
        return nullptr;
    }
    // The caller receives the store that was checked, so the folder stays held without a gap. On a
    // refusal the local store is destroyed on return.
    if (!store->folderInUse()) return store;
    error = "the data folder " + store->folder() + " is in use by another program";
    // The process is named only when the store knows a positive id.
    if (store->folderHolder() > 0)
        error += " (process " + std::to_string(store->folderHolder()) + ")";
    error += "; close it first, or give another folder with --data-dir";
    return nullptr;
}

}  // namespace bwhost
