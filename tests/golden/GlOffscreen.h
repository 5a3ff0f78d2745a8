// An OpenGL ES 2 context with no window on screen (SDL's offscreen video driver, Mesa's software
// rasteriser behind EGL), its default framebuffer the size of the pictures, and the game's own
// GLES2 renderer drawing into it. One a process; the golden tests draw through it exactly as the
// desktop window draws.
#pragma once

#include <string>

#include "tests/golden/GoldenImage.h"

namespace bw {
class Renderer;
}

namespace golden {

// Opens the context (once; later calls return the same) or returns null with `error`.
bw::Renderer* offscreenRenderer(int width, int height, std::string& error);
// Clears the framebuffer to opaque black, as the window does before every frame.
void clearFramebuffer();
// The framebuffer as a picture, top row first.
Image readFramebuffer();

}  // namespace golden
