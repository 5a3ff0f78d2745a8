// brightwick-gallery: pages through the game's content as the engine draws it — every frame of
// every pack with its name, the four fonts, and a page of moving pieces (particles, frame
// animations, a filling bar, draw-node segments, a custom triangle strip, a draggable table)
// and, last, the game's effects running (lightning of every type, a chain and a fan, the
// cached animations, particle bursts, shakes).
// A swipe, a tap on either side or the arrows turn the page; the page is kept in the store, so
// the gallery opens where it was left. The same application runs on the desktop and web hosts.
#pragma once

#include <string>
#include <vector>

#include "engine/Application.h"

namespace bwgallery {

class GalleryApp : public bw::Application {
  public:
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // The page showing now (0-based) and how many there are.
    static int currentPage();
    static int pageCount();
};

}  // namespace bwgallery
