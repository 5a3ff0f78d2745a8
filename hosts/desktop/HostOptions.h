// The desktop host's command line. Parsed apart from SDL so it can be tested without a window.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/FileStore.h"

namespace bwhost {

struct HostOptions {
    int width = 576;  // window size in screen points, 3:4 by default
    int height = 768;
    std::string dataDir;  // empty: $XDG_DATA_HOME/brightwick (or ~/.local/share/brightwick)
    bool dataDirGiven = false;  // --data-dir was given, even as ""
    std::optional<std::uint32_t> seed;
    bool printFps = false;
    bool verbose = false;       // the game's log on stderr; without it the log is dropped
    bool reduceMotion = false;  // no shake, no full-screen flashes, steady bolts
    std::string screenshotFile;  // with `frames`: render, write the window to a PNG, exit
    int frames = 0;  // without a screenshot: run this many frames, then close as a window does

    // The game's own (a program that takes them says so when parsing):
    std::optional<float> autoplay;  // the built-in player plays, drawing its target this often
    std::string recordFile;          // the input of this game, written as it is played
    std::string replayFile;          // a recorded game played back

    // Frames of exactly the animation interval, whatever the clock says: screenshots, and
    // games that are played by code or recorded, so that they come out the same again.
    bool fixedStep() const {
        return !screenshotFile.empty() || autoplay || !recordFile.empty() || !replayFile.empty();
    }
};

// Parses argv[1..]; on a bad command line returns nothing and fills `error` with what is wrong.
// The game's options (--autoplay, --record, --replay) count only when `gameOptions` is set.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error, bool gameOptions = false);

std::string hostUsage(const std::string& program, bool gameOptions = false);

// The folder the key/value store lives in for these options.
std::string dataDirectory(const HostOptions& options);

// The store in that folder, holding the folder for as long as it lives. Nothing when another
// process (or store) has the folder, or when the folder cannot be used (a file, a folder that
// cannot be written, an empty name): `error` then names it and says why, and nothing in the
// folder is touched.
std::unique_ptr<bw::FileStore> openDataStore(const HostOptions& options, std::string& error);

}  // namespace bwhost
