// The GLES2 renderer keeps the GL state it set from frame to frame and sends only changes; a
// render target's pass between window frames is where a kept projection or binding would be
// the wrong one. Drawn through the offscreen context of the golden pictures.
#include <gtest/gtest.h>

#include <string>

#include "engine/Ref.h"
#include "engine/Renderer.h"
#include "engine/Texture2D.h"
#include "tests/golden/GlOffscreen.h"

namespace {

constexpr int kWidth = 384;  // the golden pictures' context
constexpr int kHeight = 512;

// A quad of one colour over world x [x0, x1], the whole height `h`, with texture coordinates
// from u0 to u1 across it.
bw::Quad band(float x0, float x1, float h, bw::Color4B color, float u0 = 0, float u1 = 1) {
    bw::Quad q;
    q.tl = {bw::Vec2(x0, h), color, bw::TexCoord(bw::Vec2(u0, 0))};
    q.bl = {bw::Vec2(x0, 0), color, bw::TexCoord(bw::Vec2(u0, 1))};
    q.tr = {bw::Vec2(x1, h), color, bw::TexCoord(bw::Vec2(u1, 0))};
    q.br = {bw::Vec2(x1, 0), color, bw::TexCoord(bw::Vec2(u1, 1))};
    return q;
}

std::string rgbAt(const golden::Image& image, int x, int y) {
    const std::uint8_t* p = image.at(x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

TEST(Gles2Surfaces, ARenderTargetBetweenWindowFramesDrawsWithEachSurfacesOwnSize) {
    std::string error;
    bw::Renderer* gl = golden::offscreenRenderer(kWidth, kHeight, error);
    ASSERT_NE(gl, nullptr) << error;
    const bw::Color4B red(255, 0, 0, 255), green(0, 255, 0, 255);
    const bw::Size window(kWidth, kHeight);
    const bw::BlendFunc blend = bw::BlendFunc::kPremultiplied;

    // A window frame first: both programs' state is the window's afterwards.
    golden::clearFramebuffer();
    gl->beginFrame(window);
    gl->addQuad(nullptr, blend, band(0, kWidth / 2.0f, kHeight, red), 0);
    gl->endFrame();
    const golden::Image first = golden::readFramebuffer();
    EXPECT_EQ(rgbAt(first, 96, 256), "255,0,0");
    EXPECT_EQ(rgbAt(first, 288, 256), "0,0,0");

    // Then a 64 x 64 target whose left half is green, drawn onto the window's right half,
    // with the red half again; and a window frame after it.
    bw::RefPtr<bw::Texture2D> target = bw::Texture2D::createRenderTarget(64, 64);
    ASSERT_TRUE(target);
    const bw::Color4F clear(0, 0, 0, 0);
    for (int frame = 0; frame < 2; ++frame) {
        golden::clearFramebuffer();
        gl->beginFrame(window);
        if (frame == 0) {
            gl->beginRenderTarget(target.get(), &clear);
            gl->addQuad(nullptr, blend, band(0, 32, 64, green), 0);
            gl->endRenderTarget();
        }
        gl->addQuad(target.get(), blend, band(kWidth / 2.0f, kWidth, kHeight, {255, 255, 255, 255}), 0);
        gl->addQuad(nullptr, blend, band(0, kWidth / 2.0f, kHeight, red), 0);
        gl->endFrame();
        const golden::Image picture = golden::readFramebuffer();
        SCOPED_TRACE("frame " + std::to_string(frame));
        EXPECT_EQ(rgbAt(picture, 96, 256), "255,0,0");
        EXPECT_EQ(rgbAt(picture, 200, 256), "0,255,0");  // the target's left edge
        EXPECT_EQ(rgbAt(picture, 280, 100), "0,255,0");  // and the inside of its green half
        EXPECT_EQ(rgbAt(picture, 300, 400), "0,0,0");    // its right half, transparent
        EXPECT_EQ(rgbAt(picture, 380, 256), "0,0,0");
    }
}

}  // namespace
