// brightwick-gallery on the desktop host.
#include "engine/backends/gles2/Gles2Renderer.h"
#include "game/Common.h"
#include "hosts/desktop/DesktopHost.h"
#include "tools/gallery/Gallery.h"

// Describes the gallery to the desktop host, through factories for application and renderer, and
// returns the host's result as the exit code.
int main(int argc, char** argv) {
    bwhost::DesktopHostDesc desc;
    desc.program = "brightwick-gallery";
    desc.title = "Brightwick gallery";
    desc.makeApplication = [](const bwhost::HostOptions& o) {
        // Set before the application is constructed, so its constructor already sees the choice.
        Common::setReduceMotion(o.reduceMotion);
        return std::make_unique<bwgallery::GalleryApp>();
    };
    desc.makeRenderer = [] { return std::make_unique<bw::Gles2Renderer>(); };
    return bwhost::runDesktopHost(argc, argv, desc);
}
