// The browser host: a WebGL context (2, or 1 where 2 is missing) on the page's #canvas, the
// frame loop on requestAnimationFrame (stepping at the game's animation interval, whatever the
// refresh rate; or one fixed step at every refresh, for measuring frames), every finger of a
// multi-touch screen and the mouse as touches in design points whatever the canvas size and
// pixel ratio, Escape and the browser's back as the back key, visibilitychange / pagehide as
// the background hook, the store in localStorage (written only by the tab that owns it, see
// web/page.js). Host methods go to the page's window.brightwickHost where it has them; else the
// program answers them, and openURL opens web addresses in a new tab.
// The game's log reaches the console only when the page's address has ?verbose.
#pragma once

#include <functional>
#include <memory>

#include "engine/Application.h"
#include "engine/Renderer.h"
#include "hosts/HostMethodTable.h"

namespace bwhost {

struct WebHostDesc {
    const char* canvas = "#canvas";
    std::function<std::unique_ptr<bw::Application>()> makeApplication;
    // Made once the WebGL context is current.
    std::function<std::unique_ptr<bw::Renderer>()> makeRenderer;
    // The game's host callback; with it Escape and the browser's back raise the back-key
    // event (code 0), without it they reach the Director as the back key.
    HostEventCallback hostCallback = nullptr;
    // The program's own answer to a host method the page does not take (the game keeps its
    // leaderboard); openURL without the page's own the host answers itself, in a new tab.
    HostCallAnswer answerHostCall;
    // Run once per frame just before the frame (a player made of code, a replay).
    std::function<void()> beforeFrame;
    // Run once per frame just after the frame; answering false stops the frame loop for good
    // (the last picture stays on the canvas).
    std::function<bool()> afterFrame;
    // Above 0: every display refresh steps the game by exactly this many seconds, unpaced, so
    // frames follow each other as fast as the browser offers them (measuring frame times).
    // 0: the display's refreshes, paced to the game's animation interval.
    double fixedStep = 0;
    // For measuring runs, like the headless host: the game's store in memory only (localStorage
    // is neither read nor written), and no sound (the engine's silent stand-in).
    bool memoryStore = false;
    bool silent = false;
    // Told at start-up and whenever it changes whether the player's system asks for reduced
    // motion (prefers-reduced-motion: reduce).
    std::function<void(bool)> onReduceMotion;
};

// Starts the host; in the browser it hands control to the page's frame loop and does not
// return to the caller. Returns 1 when no WebGL context can be made (the page says so).
int runWebHost(const WebHostDesc& desc);

}  // namespace bwhost
