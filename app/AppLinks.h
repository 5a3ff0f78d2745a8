// The game's start-up wiring above the gameplay layer: the scene registry's playing scene, the
// current scene id every layer asks for, the level-up popup, and what the back key needs of the
// screens. Every program that runs the game (desktop, browser, the simulator, tests) calls
// installAppLinks() once before the first scene; calling it again is harmless.
#pragma once

void installAppLinks();
