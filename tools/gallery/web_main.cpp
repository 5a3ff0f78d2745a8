// brightwick-gallery in the browser.
#include <emscripten.h>

#include "engine/backends/gles2/Gles2Renderer.h"
#include "game/Common.h"
#include "hosts/web/WebHost.h"
#include "tools/gallery/Gallery.h"

// Runs the gallery in the browser host and lets page scripts read the current page number through
// window.bwGalleryPage. C linkage and EMSCRIPTEN_KEEPALIVE keep this function exported under the
// name that script calls.
extern "C" EMSCRIPTEN_KEEPALIVE int bw_gallery_page() {
    return bwgallery::GalleryApp::currentPage();
}

// clang-format off
EM_JS(void, bw_gallery_expose, (), {
    window.bwGalleryPage = function() { return Module._bw_gallery_page(); };
});
// clang-format on

int main() {
    // Comes before runWebHost, so the function is on window when the host starts.
    bw_gallery_expose();
    bwhost::WebHostDesc desc;
    desc.makeApplication = [] { return std::make_unique<bwgallery::GalleryApp>(); };
    desc.onReduceMotion = [](bool on) { Common::setReduceMotion(on); };
    desc.makeRenderer = [] { return std::make_unique<bw::Gles2Renderer>(); };
    return bwhost::runWebHost(desc);
}
