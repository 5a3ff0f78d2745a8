// The headless host: the game with no window and no sound card, as fast as the CPU goes. It
// sets up the Director with a view of the given size and the null renderer (which counts draw
// calls), null audio, a key/value store (in memory, or the file store of a folder), the content
// folder and logging host methods, starts the application and steps frames of a fixed length.
// Tests, the simulator and benchmarks run the real game on it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Application.h"

namespace bw {
class NullRenderer;
class NullAudioEngine;
class KeyValueStore;
class FileStore;
}  // namespace bw

namespace bwhost {

struct HeadlessHostDesc {
    int width = 576;  // screen points, 3:4 like the desktop window
    int height = 768;
    std::string dataDir;  // empty: a store in memory only (the caller refuses a given "")
    std::string contentDir;  // empty: $BRIGHTWICK_CONTENT, else the checkout's content/
    bool logHostCalls = false;  // one line per host method call
    // The program's own answer to host methods, after the log line (the game's leaderboard).
    std::function<bool(const std::string&, const std::vector<std::string>&)> answerHostCall;
    std::function<std::unique_ptr<bw::Application>()> makeApplication;
};

class HeadlessHost {
  public:
    HeadlessHost();
    ~HeadlessHost();
    HeadlessHost(const HeadlessHost&) = delete;
    HeadlessHost& operator=(const HeadlessHost&) = delete;

    // Sets everything up and launches the application; false (with `error`) when it cannot,
    // among others when another store holds the data folder (nothing in it is touched then).
    bool start(const HeadlessHostDesc& desc, std::string& error);
    // One frame of `dt` seconds.
    void step(float dt = 1.0f / 60.0f);
    // The background and foreground hooks, as a window being hidden and shown.
    void enterBackground();
    void enterForeground();

    bw::NullRenderer& renderer();
    // The store of the data folder; null when the store is in memory.
    bw::FileStore* fileStore();
    bw::Application& application();
    long frames() const { return frames_; }

  private:
    struct State;
    std::unique_ptr<State> state_;
    long frames_ = 0;
};

}  // namespace bwhost
