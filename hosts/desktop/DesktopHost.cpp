// SDL2 + EGL + GLES2. All host state lives in one struct; SDL and GL stay inside this file.
#include "hosts/desktop/DesktopHost.h"

#include <GLES2/gl2.h>
#include <SDL.h>
#include <stb/stb_image_write.h>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/FileStore.h"
#include "engine/FileUtils.h"
#include "engine/HostMethods.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/View.h"
#include "engine/backends/sdl_mixer/SdlMixerAudio.h"
#include "hosts/HostLinks.h"
#include "hosts/HostMethodTable.h"

extern char** environ;

namespace bwhost {

namespace {

struct Host {
    HostOptions options;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<bw::Renderer> renderer;
    std::unique_ptr<bw::FileStore> store;
    std::unique_ptr<bw::SdlMixerAudio> audio;
    std::unique_ptr<bw::Application> app;
    HostEventCallback hostCallback = nullptr;
    std::function<void(int code)> onHostEvent;
    HostCallAnswer answerHostCall;
    std::string urlOpener;          // the program's path; empty: links cannot be opened
    std::vector<pid_t> openers;     // opener processes not yet reaped
    bool mouseDown = false;
    bool minimised = false;
    bool inBackground = false;
    bool quit = false;
    // --fps figures
    int framesThisSecond = 0;
    double frameSecondsThisSecond = 0;
    double secondStarted = 0;
};

double nowSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

bw::Director* director() {
    return bw::Director::getInstance();
}

// Window points to frame (drawable) pixels.
bw::Vec2 toFrame(const Host& h, float x, float y) {
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(h.window, &ww, &wh);
    SDL_GL_GetDrawableSize(h.window, &dw, &dh);
    return {x * (ww > 0 ? static_cast<float>(dw) / ww : 1.0f),
            y * (wh > 0 ? static_cast<float>(dh) / wh : 1.0f)};
}

void syncFrameSize(Host& h) {
    int dw = 0, dh = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(h.window, &dw, &dh);
    SDL_GetWindowSize(h.window, &ww, &wh);
    if (bw::View* view = director()->getView()) {
        view->setFrameSize(bw::Size(static_cast<float>(dw), static_cast<float>(dh)));
        if (ww > 0) view->setFramePixelsPerCssPixel(static_cast<float>(dw) / ww);
    }
    glViewport(0, 0, dw, dh);
    if (h.renderer) h.renderer->setWindowPixels(dw, dh);
}

void enterBackground(Host& h) {
    if (h.inBackground) return;
    h.inBackground = true;
    h.app->applicationDidEnterBackground();
    bw::logMessage("host: stopped in the background");
}

void enterForeground(Host& h) {
    if (!h.inBackground) return;
    h.inBackground = false;
    bw::logMessage("host: back in the foreground");
    h.app->applicationWillEnterForeground();
}

void postTouch(bw::TouchPhase phase, int id, bw::Vec2 framePoint) {
    director()->postTouches(phase, {bw::TouchPoint{id, framePoint}});
}

// The picture the game stands at, drawn again (the window was uncovered while stopped).
void repaint(Host& h) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    director()->drawScene();
    SDL_GL_SwapWindow(h.window);
    bw::logMessage("host: repainted the stopped picture");
}

// A press on the window while the game stands stopped (it lost the focus, and a window
// manager-less desktop never gives it back on a click): the player is back, so is the game,
// before the press is delivered.
void wakeForInput(Host& h) {
    if (h.inBackground && !h.minimised) enterForeground(h);
}

void handleEvent(Host& h, const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            enterBackground(h);  // the save happens here, before anything closes
            h.quit = true;
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    h.minimised = true;
                    if (h.options.screenshotFile.empty()) enterBackground(h);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (h.options.screenshotFile.empty()) enterBackground(h);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    h.minimised = false;
                    enterForeground(h);
                    break;
                case SDL_WINDOWEVENT_EXPOSED:
                    // A running game draws its next frame anyway.
                    if (!director()->isAnimating() && !h.minimised) repaint(h);
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    syncFrameSize(h);
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            wakeForInput(h);
            h.mouseDown = true;
            postTouch(bw::TouchPhase::Began, 0, toFrame(h, e.button.x, e.button.y));
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID || !h.mouseDown) break;
            postTouch(bw::TouchPhase::Moved, 0, toFrame(h, e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (!h.mouseDown) break;
            h.mouseDown = false;
            postTouch(bw::TouchPhase::Ended, 0, toFrame(h, e.button.x, e.button.y));
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            int dw = 0, dh = 0;
            SDL_GL_GetDrawableSize(h.window, &dw, &dh);
            const bw::TouchPhase phase = e.type == SDL_FINGERDOWN ? bw::TouchPhase::Began
                                         : e.type == SDL_FINGERUP ? bw::TouchPhase::Ended
                                                                  : bw::TouchPhase::Moved;
            // Finger ids start above the mouse's 0.
            const int id = 1 + static_cast<int>(e.tfinger.fingerId & 0x3fffffff);
            if (e.type == SDL_FINGERDOWN) wakeForInput(h);
            postTouch(phase, id, bw::Vec2(e.tfinger.x * dw, e.tfinger.y * dh));
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (e.key.repeat) break;
            if (e.key.keysym.sym != SDLK_ESCAPE && e.key.keysym.sym != SDLK_AC_BACK) break;
            if (e.type == SDL_KEYDOWN) wakeForInput(h);
            // Events are read between frames, so the game hears its host event there.
            if (h.hostCallback) {
                if (e.type == SDL_KEYDOWN) {
                    if (h.onHostEvent) h.onHostEvent(kHostEventBack);
                    raiseHostEvent(h.hostCallback, kHostEventBack);
                }
            } else {
                director()->postKey(bw::KeyCode::Back, e.type == SDL_KEYDOWN);
            }
            break;
        default:
            break;
    }
}

bool writeScreenshot(const Host& h) {
    int w = 0, hgt = 0;
    SDL_GL_GetDrawableSize(h.window, &w, &hgt);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * hgt * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, hgt, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // GL rows run bottom-up; a PNG's run top-down. The picture is opaque whatever the buffer.
    std::vector<unsigned char> flipped(pixels.size());
    const std::size_t row = static_cast<std::size_t>(w) * 4;
    for (int y = 0; y < hgt; ++y) std::copy_n(&pixels[(hgt - 1 - y) * row], row, &flipped[y * row]);
    for (std::size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    if (!stbi_write_png(h.options.screenshotFile.c_str(), w, hgt, 4, flipped.data(),
                        static_cast<int>(row))) {
        std::fprintf(stderr, "cannot write the screenshot '%s'\n",
                     h.options.screenshotFile.c_str());
        return false;
    }
    const bw::RenderStats stats = director()->getRenderStats();
    std::printf("screenshot %s: %d x %d after %d frames, %llu draw calls, %llu vertices\n",
                h.options.screenshotFile.c_str(), w, hgt, h.options.frames,
                static_cast<unsigned long long>(stats.drawCalls),
                static_cast<unsigned long long>(stats.vertices));
    return true;
}

// The program that opens links: BRIGHTWICK_URL_OPENER, else the build's (xdg-open), found as
// the shell would find it but without one; empty when there is no such program.
std::string findUrlOpener() {
    const char* chosen = std::getenv("BRIGHTWICK_URL_OPENER");
    const std::string name = chosen ? chosen : BW_URL_OPENER;
    if (name.empty()) return "";
    const auto runnable = [](const std::string& path) {
        struct stat st {};
        return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
    };
    if (name.find('/') != std::string::npos) return runnable(name) ? name : "";
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string dir = dirs.substr(start, end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
        if (runnable(candidate)) return candidate;
        start = end + 1;
    }
    return "";
}

// The address in the desktop's browser: the opener gets it as its one argument (an argument
// vector, never a shell line). Runs in the background; reapOpeners collects it.
void openInBrowser(Host& h, const std::string& url) {
    const std::string address = browserAddress(url, BW_STORE_WEB_PAGE);
    if (address.empty() || h.urlOpener.empty()) {
        bw::logMessage(">>> not opened (not a web address): %s", url.c_str());
        return;
    }
    if (!h.options.screenshotFile.empty()) {  // a picture is being taken: no browser windows
        std::printf("open %s (not during a screenshot)\n", address.c_str());
        return;
    }
    std::vector<char*> argv = {const_cast<char*>(h.urlOpener.c_str()),
                               const_cast<char*>(address.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, h.urlOpener.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        bw::logMessage(">>> could not run %s for %s", h.urlOpener.c_str(), address.c_str());
        return;
    }
    h.openers.push_back(pid);
    std::printf("open %s\n", address.c_str());
    std::fflush(stdout);
}

void reapOpeners(Host& h) {
    for (std::size_t i = 0; i < h.openers.size();) {
        if (waitpid(h.openers[i], nullptr, WNOHANG) != 0) {
            h.openers[i] = h.openers.back();
            h.openers.pop_back();
        } else {
            ++i;
        }
    }
}

// The host application's methods: each call is one log line; openURL opens the address, and
// the program answers the rest it keeps itself (the game's leaderboard).
void answerHostCall(Host& h, const std::string& name, const std::vector<std::string>& args) {
    std::string line = "host: " + name;
    for (const std::string& a : args) line += " " + a;
    bw::logMessage("%s", line.c_str());
    if (name == "openURL") {
        openInBrowser(h, args.empty() ? std::string() : args[0]);
        return;
    }
    if (h.answerHostCall) h.answerHostCall(name, args);
}

// Where the content is: $BRIGHTWICK_CONTENT, else the checkout's content/ folder.
std::string contentFolder() {
    if (const char* dir = SDL_getenv("BRIGHTWICK_CONTENT"); dir && *dir) return dir;
    return BW_CONTENT_DIR;
}

void renderFrame(Host& h, bool fixedStep) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const double t0 = nowSeconds();
    if (fixedStep)
        director()->stepFrame(1.0f / 60.0f);
    else
        director()->mainLoop(t0);
    if (!h.options.printFps) return;
    h.frameSecondsThisSecond += nowSeconds() - t0;
    ++h.framesThisSecond;
    if (t0 - h.secondStarted >= 1.0) {
        const bw::RenderStats stats = director()->getRenderStats();
        std::printf("fps %d, frame time %.2f ms, %llu draw calls, %llu vertices\n",
                    h.framesThisSecond, 1000.0 * h.frameSecondsThisSecond / h.framesThisSecond,
                    static_cast<unsigned long long>(stats.drawCalls),
                    static_cast<unsigned long long>(stats.vertices));
        std::fflush(stdout);
        h.framesThisSecond = 0;
        h.frameSecondsThisSecond = 0;
        h.secondStarted = t0;
    }
}

}  // namespace

int runDesktopHost(int argc, char** argv, const DesktopHostDesc& desc) {
    std::vector<std::string> args(argv + 1, argv + argc);
    for (const std::string& a : args) {
        if (a == "--help" || a == "-h") {
            std::printf("%s", hostUsage(desc.program, desc.gameOptions).c_str());
            return 0;
        }
    }
    std::string error;
    const std::optional<HostOptions> options = parseHostOptions(args, error, desc.gameOptions);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", desc.program.c_str(), error.c_str(),
                     hostUsage(desc.program, desc.gameOptions).c_str());
        return 2;
    }
    Host h;
    h.options = *options;
    h.hostCallback = desc.hostCallback;
    h.onHostEvent = desc.onHostEvent;
    h.answerHostCall = desc.answerHostCall;
    h.urlOpener = findUrlOpener();
    if (h.options.seed) bw::seedRandom(*h.options.seed);
    // The game's log is for whoever asks for it; the host's own messages above and below
    // (no display, a data folder in use, a screenshot written) are printed regardless.
    if (!h.options.verbose) bw::setLogSink([](std::string_view) {});

    const auto noDisplay = [&] {
        std::fprintf(stderr,
                     "%s: no display to open a window on; to play in a browser instead, run "
                     "`make web`\n",
                     desc.program.c_str());
        return 2;
    };
    const bool haveDisplay = SDL_getenv("DISPLAY") || SDL_getenv("WAYLAND_DISPLAY");
    const bool driverChosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    if (!haveDisplay && !driverChosen) {
        // A screenshot needs no screen: render into an invisible window.
        if (h.options.screenshotFile.empty()) return noDisplay();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    }
    // One program per data folder, or the two would overwrite each other's saves.
    h.store = openDataStore(h.options, error);
    if (!h.store) {
        std::fprintf(stderr, "%s: %s\n", desc.program.c_str(), error.c_str());
        return 1;
    }
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr,
                     "%s: no display to open a window on (%s); to play in a browser instead, "
                     "run `make web`\n",
                     desc.program.c_str(), SDL_GetError());
        return 2;
    }
    // SDL falls back to an invisible window when there is no display. That is fine for a
    // screenshot or when asked for by name, not for someone who wants to play.
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool invisible =
        driver && (std::string(driver) == "offscreen" || std::string(driver) == "dummy");
    if (invisible && h.options.screenshotFile.empty() && !driverChosen) {
        SDL_Quit();
        return noDisplay();
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    const bw::ContextAttributes& ca = bw::Application::getContextAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, ca.redBits);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, ca.greenBits);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, ca.blueBits);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, ca.alphaBits);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, ca.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, ca.stencilBits);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    h.window = SDL_CreateWindow(
        desc.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, h.options.width,
        h.options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (h.window) h.context = SDL_GL_CreateContext(h.window);
    if (!h.window || !h.context) {
        std::fprintf(stderr,
                     "%s: cannot open an OpenGL ES 2 window (%s); to play in a browser instead, "
                     "run `make web`\n",
                     desc.program.c_str(), SDL_GetError());
        if (h.window) SDL_DestroyWindow(h.window);
        SDL_Quit();
        return 2;
    }
    SDL_GL_MakeCurrent(h.window, h.context);
    SDL_GL_SetSwapInterval(1);

    int dw = 0, dhgt = 0;
    SDL_GL_GetDrawableSize(h.window, &dw, &dhgt);
    bw::Director* d = director();
    d->setView(
        bw::View::create(desc.title, bw::Size(static_cast<float>(dw), static_cast<float>(dhgt))));
    if (desc.makeRenderer) h.renderer = desc.makeRenderer();
    syncFrameSize(h);
    d->setRenderer(h.renderer.get());
    bw::FileUtils::getInstance()->setResourceRoot(contentFolder());
    bw::KeyValueStore::setInstance(h.store.get());
    h.audio = std::make_unique<bw::SdlMixerAudio>();
    bw::AudioEngine::setInstance(h.audio.get());
    registerHostMethods(
        [&h](const std::string& name, const std::vector<std::string>& args) {
            answerHostCall(h, name, args);
        },
        [&h](const std::string& name) { return name != "openURL" || !h.urlOpener.empty(); });
    h.app = desc.makeApplication ? desc.makeApplication(h.options) : nullptr;
    int status = 0;
    if (!h.app || !h.app->applicationDidFinishLaunching()) {
        std::fprintf(stderr, "%s: the application did not start\n", desc.program.c_str());
        status = 1;
        h.quit = true;
    }

    const bool screenshot = !h.options.screenshotFile.empty();
    const bool fixedStep = h.options.fixedStep();
    int framesDone = 0;
    h.secondStarted = nowSeconds();
    while (!h.quit && !d->isEnded()) {
        SDL_Event e;
        // In the background nothing animates: wait for events instead of spinning.
        if (!d->isAnimating() && !screenshot) {
            if (SDL_WaitEventTimeout(&e, 100)) handleEvent(h, e);
        }
        while (SDL_PollEvent(&e)) handleEvent(h, e);
        reapOpeners(h);
        if (h.quit) break;
        if (!d->isAnimating() && !screenshot) continue;

        const double frameStart = nowSeconds();
        if (desc.beforeFrame) desc.beforeFrame();
        renderFrame(h, fixedStep);
        ++framesDone;
        if (std::string notice = h.store->takeNotice(); !notice.empty() && desc.showNotice)
            desc.showNotice(notice);
        if (screenshot && framesDone >= h.options.frames) {
            status = writeScreenshot(h) ? 0 : 1;
            break;
        }
        if (!screenshot && h.options.frames > 0 && framesDone >= h.options.frames) {
            enterBackground(h);  // as a closed window: the game is saved
            break;
        }
        SDL_GL_SwapWindow(h.window);
        if (!screenshot) {
            // Keep to the animation interval even where vsync is missing or faster (a virtual
            // display, a 120 Hz screen): the game is timed for 60 frames a second.
            const double left = d->getAnimationInterval() - (nowSeconds() - frameStart);
            if (left > 0.001)
                std::this_thread::sleep_for(std::chrono::duration<double>(left - 0.0005));
        }
    }

    d->end();
    d->mainLoop(nowSeconds());  // lets a deferred end run
    h.app.reset();
    // The last chance to keep what changed since the last save that worked.
    if (!h.store->flush()) {
        std::fprintf(stderr,
                     "%s: progress could not be saved in %s (%s); the last save that worked "
                     "is kept\n",
                     desc.program.c_str(), h.store->path().c_str(), h.store->lastError().c_str());
        if (status == 0) status = 1;
    }
    bw::KeyValueStore::setInstance(nullptr);
    bw::AudioEngine::setInstance(nullptr);
    h.audio.reset();
    bw::HostMethods::getInstance()->unregisterAll();
    d->setRenderer(nullptr);
    d->setView(nullptr);
    h.renderer.reset();
    SDL_GL_DeleteContext(h.context);
    SDL_DestroyWindow(h.window);
    SDL_Quit();
    if (!h.options.verbose) bw::setLogSink({});
    return status;
}

}  // namespace bwhost
