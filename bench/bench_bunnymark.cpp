// The bunnymark natively (see Bunnymark.h): N Sprite nodes moving and bouncing on a 768 x 1024
// field, drawn by the null renderer on the headless host (the engine's own cost, no GPU), or
// by the GLES2 renderer in a window of that size (the GPU driver's share of submission
// included: Mesa under Xvfb here). Each frame's time is the Director's measure (update + draw
// submission; the swap is not in it). Prints one "bunnymark:" line, or JSON with --json.
//   bench_bunnymark [--renderer null|gl] [--count N] [--frames F] [--warm-up W] [--json]
#include <SDL.h>

#include <GLES2/gl2.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/Bunnymark.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/View.h"
#include "engine/backends/gles2/Gles2Renderer.h"
#include "engine/backends/null/NullRenderer.h"
#include "hosts/headless/HeadlessHost.h"

namespace {

struct Options {
    bool gl = false;
    int count = 10000;
    int frames = 600;
    int warmUp = 60;
    bool json = false;
};

int usage() {
    std::fprintf(stderr,
                 "usage: bench_bunnymark [--renderer null|gl] [--count N] [--frames F] "
                 "[--warm-up W] [--json]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto number = [&](int& out, int least) {
            if (i + 1 >= argc) return false;
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || v < least || v > 10'000'000) return false;
            out = static_cast<int>(v);
            return true;
        };
        if (a == "--renderer" && i + 1 < argc) {
            const std::string r = argv[++i];
            if (r != "null" && r != "gl") return false;
            o.gl = r == "gl";
        } else if (a == "--count") {
            if (!number(o.count, 1)) return false;
        } else if (a == "--frames") {
            if (!number(o.frames, 1)) return false;
        } else if (a == "--warm-up") {
            if (!number(o.warmUp, 0)) return false;
        } else if (a == "--json") {
            o.json = true;
        } else {
            return false;
        }
    }
    return true;
}

void report(const Options& o, const bwbench::BunnyTimes& times) {
    const char* engine = o.gl ? "ours-gl" : "ours-null";
    const std::string text = o.json ? bwbench::bunnyJson(engine, o.count, times.summary())
                                    : bwbench::bunnyLine(engine, o.count, times.summary());
    std::printf("%s\n", text.c_str());
}

int runNull(const Options& o) {
    bwhost::HeadlessHost host;
    bwhost::HeadlessHostDesc desc;
    desc.width = static_cast<int>(bwbench::kBunnyFieldWidth);
    desc.height = static_cast<int>(bwbench::kBunnyFieldHeight);
    const int count = o.count;
    desc.makeApplication = [count] { return std::make_unique<bwbench::BunnyApp>(count); };
    std::string error;
    if (!host.start(desc, error)) {
        std::fprintf(stderr, "bench_bunnymark: %s\n", error.c_str());
        return 1;
    }
    host.renderer().setKeepGeometry(false);
    host.renderer().takeRectQuads(true);  // as the WebGL 2 backend takes them
    bw::Director* d = bw::Director::getInstance();
    bwbench::BunnyTimes times;
    for (int i = 0; i < o.warmUp + o.frames; ++i) {
        host.step(1.0f / 60);
        if (i >= o.warmUp) times.add(d->getLastFrameSeconds(), d->getRenderStats().drawCalls);
    }
    report(o, times);
    return 0;
}

int runGl(const Options& o) {
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench_bunnymark: no display (%s); run it under xvfb-run -a\n",
                     SDL_GetError());
        return 2;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    const int w = static_cast<int>(bwbench::kBunnyFieldWidth);
    const int h = static_cast<int>(bwbench::kBunnyFieldHeight);
    SDL_Window* window = SDL_CreateWindow("bunnymark", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "bench_bunnymark: no OpenGL ES 2 window (%s)\n", SDL_GetError());
        SDL_Quit();
        return 2;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);  // unpaced: the frame time is what is measured, not the refresh
    int status = 0;
    {
        bw::Director* d = bw::Director::getInstance();
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        d->setView(bw::View::create("bunnymark",
                                    bw::Size(static_cast<float>(dw), static_cast<float>(dh))));
        glViewport(0, 0, dw, dh);
        auto renderer = std::make_unique<bw::Gles2Renderer>();
        // As the game's hosts do: the renderer is told the window's size rather than asking GL
        // for the viewport every frame.
        renderer->setWindowPixels(dw, dh);
        d->setRenderer(renderer.get());
        bwbench::BunnyApp app(o.count);
        if (!app.applicationDidFinishLaunching()) {
            std::fprintf(stderr, "bench_bunnymark: the scene did not start\n");
            status = 1;
        } else {
            bwbench::BunnyTimes times;
            for (int i = 0; i < o.warmUp + o.frames; ++i) {
                SDL_Event e;
                while (SDL_PollEvent(&e)) {
                }
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
                d->stepFrame(1.0f / 60);
                if (i >= o.warmUp)
                    times.add(d->getLastFrameSeconds(), d->getRenderStats().drawCalls);
                SDL_GL_SwapWindow(window);
            }
            report(o, times);
        }
        d->end();
        d->setRenderer(nullptr);
        d->setView(nullptr);
    }
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return usage();
    bw::setLogSink([](std::string_view) {});
    return o.gl ? runGl(o) : runNull(o);
}
