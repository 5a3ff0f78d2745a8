// A window with one coloured layer, through the desktop host: opens, renders, screenshots.
// After the host returns, it checks the PNG it wrote has the window's size.
// --expect-exit N: succeed when the host exits with N (the no-display case).
#include <stb/stb_image.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Scene.h"
#include "hosts/desktop/DesktopHost.h"

namespace {
struct SmokeApp : bw::Application {
    bool applicationDidFinishLaunching() override {
        bw::Director::getInstance()->runWithScene(bw::Scene::create());
        return true;
    }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};
}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    int expectExit = 0;
    if (argc >= 3 && std::strcmp(argv[argc - 2], "--expect-exit") == 0) {
        expectExit = std::atoi(argv[argc - 1]);
        args.resize(args.size() - 2);
    }
    bwhost::DesktopHostDesc desc;
    desc.program = "host_smoke";
    desc.makeApplication = [](const bwhost::HostOptions&) { return std::make_unique<SmokeApp>(); };
    const int status = bwhost::runDesktopHost(static_cast<int>(args.size()), args.data(), desc);
    if (status != expectExit) {
        std::fprintf(stderr, "host exited %d, expected %d\n", status, expectExit);
        return 1;
    }
    if (expectExit != 0) return 0;

    std::string file;
    int width = 576, height = 768;
    for (std::size_t i = 1; i + 1 < args.size(); ++i) {
        if (std::strcmp(args[i], "--screenshot") == 0) file = args[i + 1];
        if (std::strcmp(args[i], "--size") == 0) std::sscanf(args[i + 1], "%dx%d", &width, &height);
    }
    int w = 0, h = 0, channels = 0;
    if (file.empty() || !stbi_info(file.c_str(), &w, &h, &channels)) {
        std::fprintf(stderr, "no readable screenshot at '%s'\n", file.c_str());
        return 1;
    }
    if (w != width || h != height) {
        std::fprintf(stderr, "screenshot is %d x %d, the window %d x %d\n", w, h, width, height);
        return 1;
    }
    return 0;
}
