/*
 * Opens one hidden SDL window with an OpenGL ES 2 context, builds the GLES2 renderer on it and
 * copies the drawn pixels back into memory as an RGB picture. The window, context, renderer and
 * size sit in one static object, filled by the set-up and read again by the readback. The set-up
 * has to succeed first, because clearing and reading act on the context it made current.
 */
#include "tests/golden/GlOffscreen.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include <cstdlib>
#include <memory>

#include "engine/backends/gles2/Gles2Renderer.h"

namespace golden {

namespace {

struct Context {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    std::unique_ptr<bw::Gles2Renderer> renderer;
    int width = 0, height = 0;
};

Context& context() {
    static Context c;
    return c;
}

}  // namespace

bw::Renderer* offscreenRenderer(int width, int height, std::string& error) {
    Context& c = context();
    // The renderer is stored for good only once set-up has succeeded, so a call after a failure
    // tries again. After a success the width and height arguments are ignored.
    if (c.renderer) return c.renderer.get();
    // The offscreen driver with a display around would still ask X for its EGL display; the
    // pictures must not depend on whether one is there. One rasteriser thread keeps the many
    // test processes of a parallel run from fighting over the cores (the output is the same).
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    // The final 0 keeps a value already in the environment. The variables and hints come before
    // SDL_Init, which chooses the video driver.
    setenv("LP_NUM_THREADS", "0", 0);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_OPENGL_ES_DRIVER, "1");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("SDL_Init: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    c.window = SDL_CreateWindow("golden", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (c.window) c.gl = SDL_GL_CreateContext(c.window);
    if (!c.window || !c.gl) {
        error = std::string("no OpenGL ES 2 context: ") + SDL_GetError();
        return nullptr;
    }
    SDL_GL_MakeCurrent(c.window, c.gl);
    SDL_GL_GetDrawableSize(c.window, &c.width, &c.height);
    // Readback uses the drawable's real size, so any other size than the one asked for is refused
    // here.
    if (c.width != width || c.height != height) {
        error = "the offscreen framebuffer is " + std::to_string(c.width) + " x " +
                std::to_string(c.height);
        return nullptr;
    }
    glViewport(0, 0, width, height);
    // Built only after the context is current, since compiling shaders needs one.
    c.renderer = std::make_unique<bw::Gles2Renderer>();
    if (!c.renderer->isReady()) {
        error = "the renderer's shaders did not compile";
        c.renderer.reset();
        return nullptr;
    }
    return c.renderer.get();
}

void clearFramebuffer() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

Image readFramebuffer() {
    const Context& c = context();
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(c.width) * c.height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    Image out;
    out.width = c.width;
    out.height = c.height;
    out.rgb.resize(static_cast<std::size_t>(c.width) * c.height * 3);
    // With a height of 4, picture row 0 comes from GL row 3. The fourth byte, alpha, is dropped.
    for (int y = 0; y < c.height; ++y)  // GL rows run bottom-up
        for (int x = 0; x < c.width; ++x)
            for (int ch = 0; ch < 3; ++ch)
                out.rgb[(static_cast<std::size_t>(y) * c.width + x) * 3 + ch] =
                    rgba[(static_cast<std::size_t>(c.height - 1 - y) * c.width + x) * 4 + ch];
    return out;
}

}  // namespace golden
