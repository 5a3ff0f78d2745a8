// Shared fixture for the drawing tests: the engine fixture plus the shipped content on the
// search paths, a null renderer on the Director, a scratch folder for small hand-made files,
// and caches emptied after every test so the leak check sees everything go.
#pragma once

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EngineFixture.h"
#include "engine/FileUtils.h"
#include "engine/Label.h"
#include "engine/SpriteFrame.h"
#include "engine/TextureCache.h"
#include "engine/backends/null/NullRenderer.h"

namespace bw::test {

// A 64 × 32 texture, fixture.png: a plain 16 × 8 frame "plain.png", and "turned.png", a 10 × 6
// picture trimmed out of 14 × 10, packed turned clockwise and off-centre by (2, -1).
inline const char* kTwoFramePack = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
    <key>frames</key>
    <dict>
        <key>plain.png</key>
        <dict>
            <key>frame</key><string>{{0,0},{16,8}}</string>
            <key>offset</key><string>{0,0}</string>
            <key>rotated</key><false/>
            <key>sourceSize</key><string>{16,8}</string>
        </dict>
        <key>turned.png</key>
        <dict>
            <key>frame</key><string>{{20,0},{10,6}}</string>
            <key>offset</key><string>{2,-1}</string>
            <key>rotated</key><true/>
            <key>sourceSize</key><string>{14,10}</string>
        </dict>
    </dict>
    <key>metadata</key>
    <dict>
        <key>format</key><integer>2</integer>
        <key>textureFileName</key><string>fixture.png</string>
    </dict>
</dict>
</plist>
)";

class RenderTest : public EngineTest {
  protected:
    void SetUp() override {
        EngineTest::SetUp();
        useGameContent();
        director()->setRenderer(&renderer_);
        scratch_ = std::filesystem::temp_directory_path() /
                   ("bw-render-" + std::to_string(::getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(scratch_);
    }

    void TearDown() override {
        director()->setRenderer(nullptr);
        director()->reset();
        AutoreleasePool::current().drain();
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        BitmapFont::purgeCache();
        TextureCache::getInstance()->removeAllTextures();
        std::error_code ignored;
        std::filesystem::remove_all(scratch_, ignored);
        EngineTest::TearDown();
    }

    // Writes a text file into the scratch folder and returns its full path.
    std::string writeFile(const std::string& name, const std::string& text) const {
        const auto path = scratch_ / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // A PNG of one straight-alpha colour.
    std::string writePng(const std::string& name, int w, int h, Color4B color) const {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h) * 4);
        for (std::size_t i = 0; i < pixels.size(); i += 4) {
            pixels[i] = color.r;
            pixels[i + 1] = color.g;
            pixels[i + 2] = color.b;
            pixels[i + 3] = color.a;
        }
        const auto path = (scratch_ / name).string();
        stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4);
        return path;
    }

    // The two-frame pack above, on a white texture, written to the scratch folder and loaded.
    bool loadTwoFramePack() const {
        writePng("fixture.png", 64, 32, Color4B(255, 255, 255, 255));
        return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
            writeFile("fixture.plist", kTwoFramePack));
    }

    NullRenderer renderer_;
    std::filesystem::path scratch_;
};

}  // namespace bw::test
