// brightwick: the game in a desktop window. The host's flags, plus the game's own: --autoplay
// lets the built-in player play, --record writes the game's input as it is played and --replay
// plays a recording back (see app/InputRecord.h).
#include <cstdio>
#include <memory>
#include <random>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "app/InputRecord.h"
#include "engine/backends/gles2/Gles2Renderer.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "hosts/HostMethodTable.h"
#include "hosts/desktop/DesktopHost.h"
#include "platform/CommonJavaWrapper.h"
#include "platform/KeptGameService.h"
#include "screens/StoreNotice.h"

// Describes the game to the desktop host, runs it and prints a summary at the end. The host's
// options reach makeApplication, which sets up the replay, the recorder and the autoplayer they
// ask for before the GameApp that shares their seed; beforeFrame then lets the autoplayer and the
// replay post input. All three belong to main and the lambdas capture them by reference, so they
// outlast runDesktopHost() and can still be read for the summary.
int main(int argc, char** argv) {
    std::unique_ptr<Autoplay> bot;
    std::unique_ptr<InputRecorder> recorder;
    std::unique_ptr<InputReplay> replay;

    bwhost::DesktopHostDesc desc;
    desc.program = "brightwick";
    desc.title = "Brightwick";
    desc.gameOptions = true;
    desc.hostCallback = &Java_com_tarnvale_source_CWrapper_nativeCallback;
    desc.answerHostCall = &KeptGameService::answer;
    desc.makeRenderer = [] { return std::make_unique<bw::Gles2Renderer>(); };
    desc.makeApplication = [&](const bwhost::HostOptions& o) -> std::unique_ptr<bw::Application> {
        std::optional<std::uint32_t> seed = o.seed;
        std::string error;
        Common::setReduceMotion(o.reduceMotion);
        if (!o.replayFile.empty()) {
            InputRecording recording;
            if (!readInputRecording(o.replayFile, recording, error)) {
                std::fprintf(stderr, "brightwick: %s\n", error.c_str());
                return nullptr;
            }
            // A seed given in the options wins over the recording's; the replayed game may then
            // differ from the recorded one.
            if (!seed) seed = recording.seed;
            replay = std::make_unique<InputReplay>(std::move(recording));
        }
        // A game played by code or recorded is seeded, so that it can be played again.
        if (!seed && (o.autoplay || !o.recordFile.empty())) seed = std::random_device{}();
        // From here on, a run that is recorded or autoplayed has a seed, so reading *seed below is
        // valid in both branches.
        if (!o.recordFile.empty()) {
            recorder = std::make_unique<InputRecorder>();
            if (!recorder->open(o.recordFile, *seed, o.width, o.height, error)) {
                std::fprintf(stderr, "brightwick: %s\n", error.c_str());
                return nullptr;
            }
        }
        // The option's value is the accuracy, and its mere presence turns the autoplayer on.
        if (o.autoplay) bot = std::make_unique<Autoplay>(AutoplayDesc{*o.autoplay, *seed});
        // Still empty in plain play, in which case GameApp leaves the random generators alone.
        return std::make_unique<GameApp>(seed);
    };
    desc.beforeFrame = [&] {
        if (bot) bot->beforeFrame();
        if (replay)
            replay->beforeFrame([](int code) {
                // Replayed host events enter through the same native callback that the host was
                // given as hostCallback above.
                bwhost::raiseHostEvent(&Java_com_tarnvale_source_CWrapper_nativeCallback, code);
            });
    };
    desc.showNotice = [](const std::string& text) { StoreNotice::show(text); };
    desc.onHostEvent = [&](int code) {
        if (recorder) recorder->recordHostEvent(code);
    };
    const int status = bwhost::runDesktopHost(argc, argv, desc);
    // Takes the observer off the Director and closes the file. It does nothing if open() had
    // failed and left no file.
    if (recorder) recorder->close();
    // Only Autoplay counts strokes, level-ups and game overs, so a replay without it prints 0 for
    // them; level and score come from the game itself.
    if (bot || replay)
        std::printf(
            "{\"level\": %d, \"score\": %d, \"strokes\": %d, \"level_ups\": %d, "
            "\"game_overs\": %d}\n",
            static_cast<int>(CommonGame::mLevel), static_cast<int>(CommonGame::lCurScore),
            bot ? bot->strokes() : 0, bot ? bot->levelUpsHandled() : 0, bot ? bot->gameOvers() : 0);
    return status;
}
