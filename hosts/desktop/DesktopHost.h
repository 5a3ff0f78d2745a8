// The desktop host: one SDL2 window (3:4, resizable) with an OpenGL ES 2 context through EGL,
// the design area stretched over it. It runs the frame loop at the Director's animation
// interval, turns the mouse (one finger) and touch-screen fingers into touches, Escape and the
// Android back key into the back key (the game's host event when it gives its callback),
// minimise / focus loss into the background hook and the window's close into
// background-then-quit. A stopped window still repaints when it is uncovered, and a click or a
// key on it brings the game back at once. The game's openURL opens web addresses in the
// desktop's browser through an opener program (xdg-open unless BRIGHTWICK_URL_OPENER names
// another), run with the address as its one argument and no shell; without the program the
// method is not offered, and the game shows its link buttons disabled. The program supplies its Application and, once
// the context exists, its renderer.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/Application.h"
#include "engine/Renderer.h"
#include "hosts/HostMethodTable.h"
#include "hosts/desktop/HostOptions.h"

namespace bwhost {

struct DesktopHostDesc {
    std::string program = "brightwick";  // for messages and the usage line
    std::string title = "Brightwick";
    // Makes the application; called after the window, the view and the renderer exist.
    std::function<std::unique_ptr<bw::Application>(const HostOptions&)> makeApplication;
    // Makes the renderer once the GL context is current; without it nothing is drawn.
    std::function<std::unique_ptr<bw::Renderer>()> makeRenderer;
    // The game's host callback; with it Escape raises the back-key event (code 0) on key
    // down, without it Escape reaches the Director as the back key.
    HostEventCallback hostCallback = nullptr;
    // The program takes the game's options (--autoplay, --record, --replay).
    bool gameOptions = false;
    // Called before every frame runs, once the application has launched (a player made of
    // code posts its touches here; a replay its recorded input).
    std::function<void()> beforeFrame;
    // Called just before a host event (the back key) is raised, with its code.
    std::function<void(int code)> onHostEvent;
    // Shows the store's message to the player (a save that failed, a damaged store that was
    // recovered), after the frame it arrived in; without it the message is only logged.
    std::function<void(const std::string& text)> showNotice;
    // The program's own answer to the host methods after they are logged (the game keeps its
    // leaderboard); openURL the host answers itself, by opening the address in a browser.
    HostCallAnswer answerHostCall;
};

// Runs until the window closes or the application ends; returns the process exit status
// (2 for a bad command line or no display, 1 when the data folder cannot be used or another
// program uses it, or when the last save before closing failed).
int runDesktopHost(int argc, char** argv, const DesktopHostDesc& desc);

}  // namespace bwhost
