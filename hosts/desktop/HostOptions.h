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
    std::optional<std::uint32_t> seed;
    bool printFps = false;
    std::string screenshotFile;  // with `frames`: render, write the window to a PNG, exit
    int frames = 0;
};

// Parses argv[1..]; on a bad command line returns nothing and fills `error` with what is wrong.
std::optional<HostOptions> parseHostOptions(const std::vector<std::string>& args,
                                            std::string& error);

std::string hostUsage(const std::string& program);

// The folder the key/value store lives in for these options.
std::string dataDirectory(const HostOptions& options);

// The store in that folder, holding the folder for as long as it lives. Nothing when another
// process (or store) has the folder: `error` then says so and names it, and nothing in the
// folder is touched.
std::unique_ptr<bw::FileStore> openDataStore(const HostOptions& options, std::string& error);

}  // namespace bwhost
