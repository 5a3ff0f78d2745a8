// A texture: an RGBA8 image with premultiplied alpha, or an off-screen render target.
// Owns: its pixels (until a backend has uploaded them and lets them go), its size, a process-
// unique id and one opaque slot a GPU backend may keep its handle in. Does not own any GPU
// object: a backend that creates one frees it from the destroy hook.
//
// Sizes are in texels; the engine maps one texel to one design point.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/Ref.h"

namespace bw {

class Texture2D : public Ref {
  public:
    // Decodes an image file (PNG) with stb_image and premultiplies it. Null, with a log line
    // naming the file and the reason, when it cannot.
    static Texture2D* createWithFile(const std::string& path);
    // The same from encoded bytes in memory; `name` is for messages.
    static Texture2D* createWithEncodedData(const std::uint8_t* bytes, std::size_t size,
                                            const std::string& name);
    // Rows top to bottom, 4 bytes a texel. Straight alpha is premultiplied here unless the
    // caller says the data already is.
    static Texture2D* createWithPixels(int width, int height, const std::uint8_t* rgba,
                                       bool alreadyPremultiplied = false);
    // An off-screen target of the given size with no pixels on the CPU side.
    static Texture2D* createRenderTarget(int width, int height);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const {
        return {static_cast<float>(width_), static_cast<float>(height_)};
    }
    // Always true: loaded images are premultiplied, and render targets hold what premultiplied
    // blending drew into them.
    bool hasPremultipliedAlpha() const { return true; }
    bool isRenderTarget() const { return renderTarget_; }
    // Never reused within a process.
    std::uint32_t getId() const { return id_; }
    // The file it came from, when it came from one.
    const std::string& getPath() const { return path_; }

    // Premultiplied RGBA rows, top to bottom; empty for render targets and after releasePixels.
    const std::vector<std::uint8_t>& getPixels() const { return pixels_; }
    // For a backend that has uploaded the pixels and does not need them any more.
    void releasePixels();

    // A backend's handle (a GL texture name, say); 0 until it sets one.
    std::uintptr_t getBackendHandle() const { return backendHandle_; }
    void setBackendHandle(std::uintptr_t handle) { backendHandle_ = handle; }

    // Called from every texture's destructor, so a backend can free what it made for it.
    using DestroyHook = std::function<void(const Texture2D&)>;
    static void setDestroyHook(DestroyHook hook);

  private:
    Texture2D(int width, int height, bool renderTarget);

    int width_ = 0;
    int height_ = 0;
    bool renderTarget_ = false;
    std::uint32_t id_ = 0;
    std::string path_;
    std::vector<std::uint8_t> pixels_;
    std::uintptr_t backendHandle_ = 0;
};

// Straight-alpha RGBA to premultiplied, in place (rounded to nearest).
void premultiplyAlpha(std::uint8_t* rgba, std::size_t texels);

}  // namespace bw
