// Common's node helpers over the shipped fonts and a hand-made pack: labels, re-framed sprites,
// plain rectangles and textures cut out of frames (drawn by the null renderer).
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Label.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/Texture2D.h"
#include "game/Common.h"
#include "tests/unit/engine/RenderFixture.h"

namespace {

using bw::Color4B;
using bw::Size;
using bw::Vec2;

class CommonNodeTest : public bw::test::RenderTest {
  protected:
    // ASSERT_TRUE leaves only this helper when it fails: the failure is recorded, but the calling
    // test carries on.
    void loadPack() { ASSERT_TRUE(loadTwoFramePack()); }
};

TEST_F(CommonNodeTest, BMFontLabelsAreCentredAtScaleOneAndMayStartEmpty) {
    for (const char* font :
         {"font_default.fnt", "font_white.fnt", "font_yellow.fnt", "font_purple.fnt"}) {
        SCOPED_TRACE(font);
        bw::Label* label = Common::createBMFont("1,250", font);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), "1,250");
        EXPECT_EQ(label->getBMFontFilePath(), font);
        EXPECT_EQ(label->getHorizontalAlignment(), bw::TextHAlignment::Center);
        EXPECT_EQ(label->getVerticalAlignment(), bw::TextVAlignment::Top) << "as created";
        EXPECT_EQ(label->getMaxLineWidth(), 0);
        EXPECT_EQ(label->getScaleX(), 1.0f);
        EXPECT_EQ(label->getScaleY(), 1.0f);
        EXPECT_GT(label->getContentSize().width, 0);
    }

    // The confirmation popup starts from an empty label and fills it in later.
    bw::Label* empty = Common::createBMFont("", "font_white.fnt");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getContentSize().width, 0);
    empty->setString("Quit the game?");
    // The width goes from 0 to positive without a new label, so setString has to lay the text out
    // again, even when the label started with no glyphs.
    EXPECT_GT(empty->getContentSize().width, 0);
    EXPECT_EQ(empty->getLineCount(), 1u);

    // A font that cannot be loaded gives a null label, not an empty one, so a caller has to check
    // before using it.
    EXPECT_EQ(Common::createBMFont("x", "no_such_font.fnt"), nullptr);
}

TEST_F(CommonNodeTest, SetSpriteFrameShowsTheCachedFrameAndIgnoresUnknownNames) {
    loadPack();
    bw::Sprite* sprite = bw::Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(sprite, nullptr);
    bw::SpriteFrame* trimmed =
        bw::SpriteFrameCache::getInstance()->getSpriteFrameByName("turned.png");

    Common::setSpriteFrame(sprite, "turned.png");
    EXPECT_TRUE(sprite->isFrameDisplayed(trimmed));
    // The content size is the frame's untrimmed 14 × 10, not the 10 × 6 of the picture in it, so
    // layout does not shift with the trimming.
    EXPECT_EQ(sprite->getContentSize(), Size(14, 10));

    Common::setSpriteFrame(sprite, "missing.png");
    EXPECT_TRUE(sprite->isFrameDisplayed(trimmed)) << "an unknown name changes nothing";
    // A null sprite has to be accepted; the check is simply that the call returns.
    Common::setSpriteFrame(nullptr, "plain.png");
}

TEST_F(CommonNodeTest, SpriteRectIsAnUntexturedRectangleOfTheColour) {
    bw::Sprite* rect = Common::createSpriteRect(80, 10, bw::Color3B(241, 81, 28));
    ASSERT_NE(rect, nullptr);
    // Code handed such a sprite must not count on getTexture(): the size comes from the texture
    // rectangle alone.
    EXPECT_EQ(rect->getTexture(), nullptr);
    EXPECT_EQ(rect->getContentSize(), Size(80, 10));
    EXPECT_EQ(rect->getTextureRect(), bw::Rect(0, 0, 80, 10));
    EXPECT_EQ(rect->getColor(), bw::Color3B(241, 81, 28));
}

TEST_F(CommonNodeTest, TextureFromAFrameIsTheFrameSizeDrawnFromItsLowerLeftCorner) {
    loadPack();
    runScene();
    bw::RefPtr<bw::Texture2D> texture = Common::getTexture2DFromSpriteFrame("turned.png");
    ASSERT_NE(texture.get(), nullptr);
    EXPECT_TRUE(texture->isRenderTarget());
    EXPECT_EQ(texture->getPixelsWide(), 14);
    EXPECT_EQ(texture->getPixelsHigh(), 10);

    // The texture has its size at once, but the drawing into it is looked for only after a frame
    // has been rendered. The RefPtr holds the texture meanwhile, so its id can still be compared.
    frames(1);
    ASSERT_EQ(renderer_.targets().size(), 1u);
    const auto& target = renderer_.targets()[0];
    EXPECT_EQ(target.textureId, texture->getId());
    EXPECT_TRUE(target.cleared);
    EXPECT_EQ(target.clearColor, bw::Color4F(0, 0, 0, 0));

    // The 10 × 6 picture sits at its offset inside the 14 × 10 target, wholly inside it.
    int drawn = 0;
    for (const auto& batch : renderer_.batches()) {
        if (batch.target != 0) continue;
        ++drawn;
        ASSERT_EQ(batch.vertices.size(), 4u);
        // Taking the extremes of the four corners makes the check independent of their order,
        // which matters for a frame that may be stored turned in its sheet.
        float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
        for (const auto& v : batch.vertices) {
            minX = std::min(minX, v.position.x);
            minY = std::min(minY, v.position.y);
            maxX = std::max(maxX, v.position.x);
            maxY = std::max(maxY, v.position.y);
        }
        // A centred picture would start at ((14 - 10) / 2, (10 - 6) / 2) = (2, 2). This one starts
        // at (4, 1), 2 to the right and 1 down, and ends at (4 + 10, 1 + 6) = (14, 7), flush with
        // the right edge.
        bw::test::expectNear(Vec2(minX, minY), Vec2(4, 1));
        bw::test::expectNear(Vec2(maxX, maxY), Vec2(14, 7));
    }
    // Without this count the loop would also pass if nothing had been drawn into the target.
    EXPECT_EQ(drawn, 1);

    EXPECT_EQ(Common::getTexture2DFromSpriteFrame("missing.png"), nullptr);
}

}  // namespace
