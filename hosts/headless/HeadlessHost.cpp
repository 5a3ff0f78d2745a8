// The headless host: see the header.
#include "hosts/headless/HeadlessHost.h"

#include <cstdlib>
#include <string>

#include "engine/Director.h"
#include "engine/FileStore.h"
#include "engine/FileUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/Log.h"
#include "engine/View.h"
#include "engine/backends/null/NullAudio.h"
#include "engine/backends/null/NullRenderer.h"
#include "hosts/HostMethodTable.h"

namespace bwhost {

// Members are destroyed in reverse order, so the application goes first, while the store, audio
// engine and renderer it may point to still exist. Keep app declared after them.
struct HeadlessHost::State {
    bw::NullRenderer renderer;
    bw::NullAudioEngine audio;
    std::unique_ptr<bw::KeyValueStore> store;
    std::unique_ptr<bw::Application> app;
    bool inBackground = false;
};

HeadlessHost::HeadlessHost() : state_(std::make_unique<State>()) {}

// The director is reset while the renderer, audio and store are still in place, and state_ is
// freed only after this body ends. The global audio engine and store are cleared only if they are
// still this host's own, so a replacement set by someone else survives.
HeadlessHost::~HeadlessHost() {
    bw::Director* director = bw::Director::getInstance();
    director->reset();
    director->setRenderer(nullptr);
    if (bw::AudioEngine::getInstance() == &state_->audio) bw::AudioEngine::setInstance(nullptr);
    if (bw::KeyValueStore::getInstance() == state_->store.get())
        bw::KeyValueStore::setInstance(nullptr);
}

// Sets up the surroundings first and launches the application last. A refused data folder returns
// before the store, audio engine or director is set; after a failed launch they stay in place
// until the destructor.
bool HeadlessHost::start(const HeadlessHostDesc& desc, std::string& error) {
    if (!desc.makeApplication) {
        error = "no application to run";
        return false;
    }
    std::string content = desc.contentDir;
    // An explicit folder wins, then a non-empty environment variable, then the path fixed at build
    // time.
    if (content.empty()) {
        const char* env = std::getenv("BRIGHTWICK_CONTENT");
        content = env && *env ? env : BW_CONTENT_DIR;
    }
    bw::FileUtils::getInstance()->setResourceRoot(content);

    if (desc.dataDir.empty()) {
        state_->store = std::make_unique<bw::MemoryStore>();
    } else {
        bw::FileStoreDesc storeDesc;
        storeDesc.folder = desc.dataDir;
        auto store = std::make_unique<bw::FileStore>(storeDesc);
        if (!store->unusableReason().empty()) {
            error = "the data folder " + store->folder() +
                    " cannot be used: " + store->unusableReason() + "; give another folder";
            return false;
        }
        // A second game on a folder another one writes would lose one of the two games'
        // progress: refuse, before anything here reads or writes a value.
        if (store->folderInUse()) {
            error = "the data folder " + store->folder() + " is in use by another program";
            if (store->folderHolder() > 0)
                error += " (process " + std::to_string(store->folderHolder()) + ")";
            error += "; close it first, or give another folder";
            return false;
        }
        state_->store = std::move(store);
    }
    // Registered before makeApplication runs, so that construction and launch can already reach
    // both through getInstance.
    bw::KeyValueStore::setInstance(state_->store.get());
    bw::AudioEngine::setInstance(&state_->audio);

    const bool log = desc.logHostCalls;
    // The flag and the callback are captured by value, because the handler can be called after
    // desc is gone.
    registerHostMethods([log, answer = desc.answerHostCall](const std::string& name,
                                                             const std::vector<std::string>& args) {
        if (log) {
            std::string line = "host: " + name;
            for (const std::string& a : args) line += " " + a;
            // The line is passed as an argument, not as the format, so a percent sign in a host
            // call is printed as it stands.
            bw::logMessage("%s", line.c_str());
        }
        if (answer) answer(name, args);
    });

    bw::Director* director = bw::Director::getInstance();
    director->setView(bw::View::create(
        "Brightwick", bw::Size(static_cast<float>(desc.width), static_cast<float>(desc.height))));
    director->setRenderer(&state_->renderer);
    // Needs the view and renderer set above. The factory must return an application, as it is used
    // at once.
    state_->app = desc.makeApplication();
    state_->app->initContextAttributes();
    if (!state_->app->applicationDidFinishLaunching()) {
        error = "the application did not start";
        return false;
    }
    return true;
}

// Time comes only from dt, so a run does not depend on the clock. Audio requests made during the
// frame are already gone when this returns.
void HeadlessHost::step(float dt) {
    bw::Director::getInstance()->stepFrame(dt);
    ++frames_;
    // Nothing listens to the null backend's log here; keep it from growing for hours.
    state_->audio.clearRequests();
}

// The flag pairs the two hooks: a repeated call does nothing, and enterForeground acts only after
// this one.
void HeadlessHost::enterBackground() {
    if (state_->inBackground) return;
    state_->inBackground = true;
    state_->app->applicationDidEnterBackground();
}

void HeadlessHost::enterForeground() {
    if (!state_->inBackground) return;
    state_->inBackground = false;
    state_->app->applicationWillEnterForeground();
}

// Null before start, and also when the values are kept in a MemoryStore.
bw::FileStore* HeadlessHost::fileStore() {
    return dynamic_cast<bw::FileStore*>(state_->store.get());
}

bw::NullRenderer& HeadlessHost::renderer() {
    return state_->renderer;
}
// Valid only once start has made the application.
bw::Application& HeadlessHost::application() {
    return *state_->app;
}

}  // namespace bwhost
