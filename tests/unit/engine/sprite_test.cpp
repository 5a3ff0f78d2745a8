// Textures, sprite-frame packs, sprites, frame animation and the sprite batch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/ActionInterval.h"
#include "engine/Animation.h"
#include "engine/Log.h"
#include "engine/Sprite.h"
#include "engine/Texture2D.h"

namespace bw::test {
namespace {

// Follows a picture from file to drawn quad: textures are decoded and stored premultiplied, packs
// name rectangles of a texture, sprites turn a named frame into a quad, and the fixture's renderer
// keeps the batches that reach it. The frame and texture caches are reached through getInstance,
// so the exact counts of frames and textures hold only if a test starts with them empty. A test
// that uses named frames from the small pack loads it first. A test that draws runs a scene, adds
// its nodes and steps at least one frame before it reads the batches.
class SpriteTest : public RenderTest {
  protected:
    // ASSERT_TRUE returns from this function only. If the pack fails to load, the calling test
    // still goes on, so a null check on what it fetches next keeps its value.
    void loadFixturePack() { ASSERT_TRUE(loadTwoFramePack()); }
};

TEST_F(SpriteTest, TexturesArePremultipliedOnLoad) {
    // The first texel is scaled by its alpha: 200 × 128 / 255 gives 100, 100 gives 50 and 50 gives
    // 25. The second has alpha 255 and comes through unchanged.
    const std::uint8_t straight[8] = {200, 100, 50, 128, 10, 20, 30, 255};
    Texture2D* t = Texture2D::createWithPixels(2, 1, straight);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixels(), (std::vector<std::uint8_t>{100, 50, 25, 128, 10, 20, 30, 255}));

    Texture2D* png = Texture2D::createWithFile(writePng("half.png", 3, 2, Color4B(255, 0, 0, 128)));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(png->getPixelsWide(), 3);
    EXPECT_EQ(png->getPixelsHigh(), 2);
    // 255 × 128 / 255 = 128, so pixels read from a file are premultiplied just like pixels handed
    // over in memory.
    EXPECT_EQ(png->getPixels()[0], 128);
    EXPECT_NE(png->getId(), t->getId());

    // The capture starts after the good loads, so what it holds comes from the junk file.
    ScopedLogCapture log;
    EXPECT_EQ(Texture2D::createWithFile(writeFile("junk.png", "not an image")), nullptr);
    EXPECT_TRUE(log.contains("junk.png"));
}

// Dereferences the result unchecked, so the file must exist; the callers pass a path they have
// just written.
std::string bytesOf(const std::string& path) {
    return *FileUtils::readFileAtPath(path);
}

// Most significant byte first, as PNG and PSD store their numbers: 13 becomes 00 00 00 0D. The
// braces build the string from four characters, so zero bytes are kept and do not end it.
std::string bigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// Least significant byte first, as BMP and TGA store their numbers, cut to the given width: 102 in
// four bytes is 66 00 00 00.
std::string littleEndian(std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i));
    return out;
}

// Files that once loaded as something else, or made the loader allocate gigabytes. Each is
// refused in one log line that names the file and says why.
TEST_F(SpriteTest, OnlyWholePngFilesWithinTheSizeLimitLoad) {
    const std::string png = bytesOf(writePng("whole.png", 16, 16, Color4B(10, 200, 30, 255)));
    const std::string signature("\x89PNG\r\n\x1a\n", 8);
    const std::size_t idat = png.find("IDAT") - 4;  // the chunk's length field
    // A chunk is four bytes of length, four of type, the data and four of checksum. From the
    // length field, idat + 7 is therefore the last letter of the type and idat + 8 the first byte
    // of data.
    std::string nulType = png;
    nulType[idat + 7] = '\0';  // "IDA\0": the decoder used to give the bare reason "IDA"
    std::string badData = png;
    for (std::size_t i = idat + 8; i < idat + 12; ++i) badData[i] = '\xff';  // the zlib header
    // Has a header and an IEND but no picture data, and its header checksum is written as zero.
    // The reason expected below is still the size, so the size has to be judged before any texels
    // are decoded or asked for. The five bytes after the two sizes need an explicit length because
    // a zero would end the literal.
    const std::string giant = signature + bigEndian(13) + "IHDR" + bigEndian(16384) +
                              bigEndian(16384) + std::string("\x08\x06\0\0\0", 5) + bigEndian(0) +
                              bigEndian(0) + "IEND" + bigEndian(0xAE426082);
    // A 40-byte PSD header claiming 16384 x 16384, raw: decoded as gigabytes of made-up texels.
    const std::string psd = "8BPS" + std::string("\0\x01", 2) + std::string(6, '\0') +
                            std::string("\0\x04", 2) + bigEndian(16384) + bigEndian(16384) +
                            std::string("\0\x08\0\x03", 4) + std::string(14, '\0');
    // The headers take 14 + 40 = 54 bytes, and 4 x 4 texels of 3 bytes add 48, which makes the 102
    // stated in the file. Half of it, 51 bytes, ends inside the headers.
    const std::string bmp = "BM" + littleEndian(102, 4) + littleEndian(0, 4) + littleEndian(54, 4) +
                            littleEndian(40, 4) + littleEndian(4, 4) + littleEndian(4, 4) +
                            littleEndian(1, 2) + littleEndian(24, 2) + std::string(24, '\0') +
                            std::string(48, '\x7f');
    // An 18-byte header and 4 x 4 texels of 4 bytes, 82 bytes in all. TGA has no signature at its
    // start, so only the lack of the PNG one can tell it apart here.
    const std::string tga = std::string("\0\0\x02", 3) + std::string(9, '\0') + littleEndian(4, 2) +
                            littleEndian(4, 2) + "\x20\x08" + std::string(64, '\x40');
    struct Case {
        const char* name;
        std::string bytes;
        const char* why;
    };
    // The last 12 bytes of a PNG are its IEND chunk, which has no data: 4 + 4 + 4. Dropping just
    // those leaves whole chunks without an end, and that gets a different reason from the file cut
    // in half.
    const std::vector<Case> cases = {
        {"huge.psd", psd, "not a PNG file"},
        {"half.bmp", bmp.substr(0, bmp.size() / 2), "not a PNG file"},
        {"half.tga", tga.substr(0, tga.size() / 2), "not a PNG file"},
        {"half.png", png.substr(0, png.size() / 2), "cut short"},
        {"no-end.png", png.substr(0, png.size() - 12), "ends before its IEND chunk"},
        {"nul-type.png", nulType, "damaged: no valid chunk at byte"},
        {"bad-data.png", badData, "does not decode ("},
        {"giant.png", giant, "16384 x 16384 texels and the renderer takes at most 4096 x 4096"},
    };
    // Guards the handmade header, where a wrong length given to one literal would shift the fields
    // after it: 4 + 2 + 6 + 2 + 4 + 4 + 4 + 14 = 40.
    ASSERT_EQ(psd.size(), 40u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeFile(c.name, c.bytes);
        // A new capture for each case, so the single line counted below belongs to this file.
        ScopedLogCapture log;
        EXPECT_EQ(Texture2D::createWithFile(path), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_TRUE(log.contains(path)) << log.lines()[0];
        EXPECT_TRUE(log.contains(c.why)) << log.lines()[0];
        // Some C libraries print "(null)" for a missing string, so this catches a refusal logged
        // without a reason from the decoder.
        EXPECT_FALSE(log.contains("(null)")) << log.lines()[0];
    }
    // The control: the bytes that the damaged copies were made from do load when written out
    // unchanged.
    EXPECT_NE(Texture2D::createWithFile(writeFile("copy.png", png)), nullptr);
}

// An IDAT chunk may be empty; such a file is the same picture as without it (and the decoder
// must not be handed a copy into a buffer it has not made yet: the sanitizers see that).
TEST_F(SpriteTest, EmptyIdatChunksDoNotChangeThePicture) {
    const std::string png = bytesOf(writePng("plain.png", 3, 2, Color4B(255, 0, 0, 128)));
    const std::size_t idat = png.find("IDAT") - 4;
    // Twelve bytes: length zero, the type and the checksum. A PNG checksum covers type and data,
    // so with no data it is the same for every empty IDAT.
    const std::string empty = bigEndian(0) + "IDAT" + bigEndian(0x35AF061E);
    // Both insertion points are the start of a chunk's length field, so the chunks around them
    // stay whole. This one puts the empty chunk first, where no picture data has been seen yet.
    const std::string before = png.substr(0, idat) + empty + png.substr(idat);
    const std::size_t end = png.find("IEND") - 4;
    // Two empty chunks in a row after the picture data, just ahead of IEND.
    const std::string twice = png.substr(0, end) + empty + empty + png.substr(end);
    Texture2D* plain = Texture2D::createWithFile(writeFile("a.png", png));
    ASSERT_NE(plain, nullptr);
    for (const std::string& bytes : {before, twice}) {
        Texture2D* t = Texture2D::createWithFile(writeFile("empty-idat.png", bytes));
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelsWide(), 3);
        EXPECT_EQ(t->getPixelsHigh(), 2);
        // Compared with the unaltered file's texels, so a dropped or shifted byte shows up even
        // when the size is right.
        EXPECT_EQ(t->getPixels(), plain->getPixels());
    }
}

// The limit is the renderer's: 4096 without a GPU, the GPU's own answer otherwise.
TEST_F(SpriteTest, TextureSizeLimitIsTheRenderers) {
    // The limit is inclusive and applies to each side by itself. A strip one texel thick tests it
    // with 4096 texels and not 4096 x 4096.
    EXPECT_NE(Texture2D::createWithFile(writePng("4096.png", 4096, 1, Color4B())), nullptr);
    EXPECT_NE(Texture2D::createWithFile(writePng("tall.png", 1, 4096, Color4B())), nullptr);
    {
        ScopedLogCapture log;
        EXPECT_EQ(Texture2D::createWithFile(writePng("4097.png", 4097, 1, Color4B())), nullptr);
        EXPECT_EQ(Texture2D::createWithFile(writePng("4097h.png", 1, 4097, Color4B())), nullptr);
        EXPECT_EQ(log.lines().size(), 2u);
    }

    // Replaces the size limit alone; the rest of the behaviour is NullRenderer's.
    struct SmallGpu : NullRenderer {
        int getMaxTextureSize() const override { return 64; }
    } small;
    // Textures 4096 long loaded a moment ago, so the limit has to be asked of the current renderer
    // at each load and not remembered.
    director()->setRenderer(&small);
    EXPECT_NE(Texture2D::createWithFile(writePng("64.png", 64, 64, Color4B())), nullptr);
    ScopedLogCapture log;
    EXPECT_EQ(Texture2D::createWithFile(writePng("65.png", 65, 1, Color4B())), nullptr);
    EXPECT_TRUE(log.contains("at most 64 x 64")) << log.lines().at(0);
    // The small renderer lives on this test's stack, so the director must get the fixture's
    // renderer back before the test ends. The checks above are EXPECT and not ASSERT, so a failed
    // one does not skip this line.
    director()->setRenderer(&renderer_);
}

TEST_F(SpriteTest, PackFramesKeepRectRotationOffsetAndOriginalSize) {
    loadFixturePack();
    auto* cache = SpriteFrameCache::getInstance();
    SpriteFrame* plain = cache->getSpriteFrameByName("plain.png");
    SpriteFrame* turned = cache->getSpriteFrameByName("turned.png");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(turned, nullptr);
    EXPECT_EQ(plain->getRect(), Rect(0, 0, 16, 8));
    EXPECT_FALSE(plain->isRotated());
    // The rectangle keeps the upright size, 10 x 6. In the texture the turned picture takes 6
    // across and 10 down, which the texture coordinates of its quad must allow for.
    EXPECT_EQ(turned->getRect(), Rect(20, 0, 10, 6));
    EXPECT_TRUE(turned->isRotated());
    EXPECT_EQ(turned->getOffset(), Vec2(2, -1));
    EXPECT_EQ(turned->getOriginalSize(), Size(14, 10));
    EXPECT_EQ(turned->getTexture(), plain->getTexture());
    EXPECT_EQ(turned->getTexture()->getPixelsWide(), 64);
}

TEST_F(SpriteTest, BrokenPacksAreRefusedWholeWithTheFileNamed) {
    // The %s is a marker that pack() replaces as text; no printf formatting is involved.
    const std::string frame = "<key>a.png</key><dict><key>frame</key><string>%s</string></dict>";
    struct Case {
        const char* what;
        std::string text;
        const char* mentions;
    };
    // Puts the given rectangle into a.png and adds a valid b.png after it, so a loader that
    // skipped only the bad frame would leave a count of 1 and not 0.
    auto pack = [&](const std::string& rect) {
        std::string f = frame;
        f.replace(f.find("%s"), 2, rect);
        return "<plist><dict><key>frames</key><dict>" + f +
               "<key>b.png</key><dict><key>frame</key><string>{{0,0},{1,1}}</string></dict>"
               "</dict></dict></plist>";
    };
    // The texture is 64 x 32, so an origin of 60 with a width of 8 ends at 68, outside it. 1e39 is
    // above the largest float, about 3.4e38, and cannot be held as a finite height.
    const std::vector<Case> cases = {
        {"not XML", "<plist><dict>", "XML"},
        {"no frames", "<plist><dict><key>metadata</key><dict/></dict></plist>", "frames"},
        {"malformed rect", pack("{{0,0},{4}}"), "a.png"},
        {"outside the texture", pack("{{60,0},{8,8}}"), "outside"},
        {"empty rect", pack("{{0,0},{0,8}}"), "a.png"},
        // A NaN passes every comparison with the texture's bounds; an infinity is no size.
        {"NaN origin", pack("{{nan,0},{8,8}}"), "a.png"},
        {"NaN width", pack("{{0,0},{NAN,8}}"), "a.png"},
        {"infinite height", pack("{{0,0},{8,inf}}"), "a.png"},
        {"beyond a float", pack("{{0,0},{8,1e39}}"), "a.png"},
        {"value without key", "<plist><dict><key>frames</key></dict></plist>", "no value"},
    };
    // Only the bounds matter here, so a render target stands in for an image file.
    Texture2D* texture = Texture2D::createRenderTarget(64, 32);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedLogCapture log;
        std::string error;
        EXPECT_FALSE(SpriteFrameCache::getInstance()->addSpriteFramesWithText(c.text, texture,
                                                                              "bad.plist", &error));
        // The text never was a file: the name in the message is the one passed in by the caller.
        EXPECT_NE(error.find("bad.plist"), std::string::npos) << error;
        EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), 0u);
    }
}

TEST_F(SpriteTest, AMissingFrameIsLoggedOnceWithItsName) {
    ScopedLogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nowhere/missing.png"), nullptr);
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("nowhere/missing.png"),
              nullptr);
    // Two lookups of one name, by way of the sprite and straight from the cache, leave a single
    // line. This keeps a frame that is asked for repeatedly from filling the log.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("nowhere/missing.png"), std::string::npos);
}

TEST_F(SpriteTest, QuadOfARotatedOffsetFrame) {
    loadFixturePack();
    Sprite* s = Sprite::createWithSpriteFrameName("turned.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getContentSize(), Size(14, 10));
    const Quad q = s->getQuad();
    // The 10 × 6 picture is centred in 14 × 10, then moved by the offset (2, −1).
    expectNear(q.bl.position, Vec2(4, 1));
    // Left is (14 − 10) / 2 + 2 = 4 and bottom is (10 − 6) / 2 − 1 = 1; adding the picture's 10 x
    // 6 gives (14, 7).
    expectNear(q.tr.position, Vec2(14, 7));
    // Packed turned clockwise into texels x 20…26, y 0…10 of the 64 × 32 texture.
    const float u0 = 20 / 64.0f, u1 = 26 / 64.0f, v1 = 10 / 32.0f;
    // The picture's top edge runs down the right side of its packed area, and its left edge lies
    // along the area's top. That is why both left corners have v = 0.
    expectNear(q.tl.texCoord, Vec2(u1, 0));
    expectNear(q.tr.texCoord, Vec2(u1, v1));
    expectNear(q.bl.texCoord, Vec2(u0, 0));
    expectNear(q.br.texCoord, Vec2(u0, v1));

    // The offset is mirrored along with the picture: x from 4 to 14 in a content 14 wide becomes 0
    // to 10. The corners keep their places in the quad, and the texture coordinates swap between
    // left and right.
    s->setFlippedX(true);
    const Quad f = s->getQuad();
    expectNear(f.bl.position, Vec2(0, 1));  // mirrored about the content centre
    expectNear(f.tl.texCoord, q.tr.texCoord);
    expectNear(f.br.texCoord, q.bl.texCoord);
}

TEST_F(SpriteTest, PlainFrameColourAndOpacityArePremultiplied) {
    loadFixturePack();
    Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_NE(s, nullptr);
    s->setColor(Color3B(255, 128, 0));
    s->setOpacity(128);
    const Quad q = s->getQuad();
    expectNear(q.bl.position, Vec2(0, 0));
    expectNear(q.tr.position, Vec2(16, 8));
    // v counts down from the top of the texture while node y counts up, so the top-left corner has
    // v = 0.
    expectNear(q.tl.texCoord, Vec2(0, 0));
    expectNear(q.br.texCoord, Vec2(16 / 64.0f, 8 / 32.0f));
    // Opacity scales the colour as well as the alpha: 255 × 128 / 255 = 128 and 128 × 128 / 255 =
    // 64.
    EXPECT_EQ(q.tl.color, Color4B(128, 64, 0, 128));
    s->setFlippedY(true);
    expectNear(s->getQuad().tl.texCoord, Vec2(0, 8 / 32.0f));
}

TEST_F(SpriteTest, UntexturedSpriteDrawsAColouredRectangle) {
    Scene* scene = runScene();
    Sprite* rect = Sprite::create();
    rect->setTextureRect(Rect(0, 0, 40, 10));
    rect->setColor(Color3B(10, 20, 30));
    rect->setPosition(100, 100);
    scene->addChild(rect);
    frames(1);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    const auto& b = renderer_.batches()[0];
    EXPECT_EQ(b.textureId, 0u);
    EXPECT_EQ(b.vertexCount, 4u);
    // The sprite is 40 x 10 and centred on (100, 100): 100 − 20 = 80 and 100 − 5 = 95.
    expectNear(b.vertices[1].position, Vec2(80, 95));  // bottom-left, anchor in the middle
    EXPECT_EQ(b.vertices[0].color, Color4B(10, 20, 30, 255));
}

// A drawn sprite's corners are its node-space quad under its node-to-world transform, whatever
// moves, turns or scales it or its parent (a plain shift is the usual case, and drawn the
// shortest way), whether the backend takes upright quads as records or as vertices.
TEST_F(SpriteTest, DrawnCornersAreTheQuadUnderTheNodeToWorldTransform) {
    loadFixturePack();
    struct Case {
        const char* what;
        Vec2 parentAt;
        float parentRotation, parentScale;
        float rotation, scaleX, scaleY;
        bool ignoreAnchor;
    };
    const Case cases[] = {
        {"shifted only", {30, 40}, 0, 1, 0, 1, 1, false},
        {"shifted, anchor ignored", {30, 40}, 0, 1, 0, 1, 1, true},
        {"the sprite turned", {30, 40}, 0, 1, 30, 1, 1, false},
        {"the sprite scaled in x", {30, 40}, 0, 1, 0, 2, 1, false},
        {"the sprite scaled in y", {30, 40}, 0, 1, 0, 1, 0.5f, false},
        {"the parent turned", {30, 40}, 90, 1, 0, 1, 1, false},
        {"the parent scaled", {30, 40}, 0, 3, 0, 1, 1, false},
    };
    for (bool records : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (records ? ", as records" : ", as vertices"));
        renderer_.takeRectQuads(records);
        // A new scene each time round, so the one batch expected below is this case's sprite
        // alone.
        Scene* scene = runScene();
        Node* parent = Node::create();
        parent->setPosition(c.parentAt);
        parent->setRotation(c.parentRotation);
        parent->setScale(c.parentScale);
        scene->addChild(parent);
        Sprite* s = Sprite::createWithSpriteFrameName("turned.png");
        ASSERT_NE(s, nullptr);
        s->setPosition(100, 50);
        s->setRotation(c.rotation);
        s->setScale(c.scaleX, c.scaleY);
        s->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        // Flipped in every case, so the record form has to carry flipped texture coordinates too,
        // on a frame that is already packed turned.
        s->setFlippedY(true);
        parent->addChild(s);
        frames(1);
        ASSERT_EQ(renderer_.batches().size(), 1u);
        const auto& batch = renderer_.batches()[0];
        // Scaling keeps a quad upright. The parent at 90 degrees counts as turned, even though its
        // sprite's sides still run along the axes.
        const bool upright = c.rotation == 0 && c.parentRotation == 0;
        // Turned quads have no record form; upright ones come as one when records are taken.
        ASSERT_EQ(batch.rects.size(), records && upright ? 1u : 0u);
        // A record is expanded into the four vertices it stands for, so one comparison serves both
        // forms.
        std::vector<Vertex> v = batch.vertices;
        if (!batch.rects.empty()) {
            v.resize(4);
            batch.rects[0].toVertices(v.data());
        }
        ASSERT_EQ(v.size(), 4u);
        const AffineTransform world = s->getNodeToWorldTransform();
        const Quad q = s->getQuad();
        // The order in which a batch lists a quad's vertices: top-left, bottom-left, top-right,
        // bottom-right.
        const Vertex* corners[4] = {&q.tl, &q.bl, &q.tr, &q.br};
        for (int i = 0; i < 4; ++i) {
            // Positions may differ by float rounding, as the product of transforms can be worked
            // out along another path. Texture coordinates are not transformed, so they must match
            // exactly.
            expectNear(v[i].position, world.apply(corners[i]->position));
            EXPECT_EQ(v[i].texCoord, corners[i]->texCoord);
        }
    }
}

TEST_F(SpriteTest, FrameAnimationStepsThroughFramesAndRestoresTheOriginal) {
    loadFixturePack();
    auto* cache = SpriteFrameCache::getInstance();
    Scene* scene = runScene();
    Sprite* s = Sprite::createWithSpriteFrameName("plain.png");
    Sprite* empty = Sprite::create();
    scene->addChild(s);
    scene->addChild(empty);

    Animation* animation = Animation::create();
    animation->addSpriteFrameWithName("turned.png");
    animation->addSpriteFrameWithName("plain.png");
    {
        ScopedLogCapture quiet;
        animation->addSpriteFrameWithName("absent.png");  // left out
    }
    animation->setDelayPerUnit(0.25f);
    animation->setRestoreOriginalFrame(true);
    Animate* animate = Animate::create(animation);
    // Two frames of 0.25 s. Had the absent name been added as a frame, this would be 0.75.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.5f);
    s->runAction(animate);
    // The clone runs with its own progress and its own original to restore, which for this sprite
    // is no frame at all.
    empty->runAction(animate->clone());

    frames(6);  // 0.1 s: the first frame
    EXPECT_EQ(s->getSpriteFrame(), cache->getSpriteFrameByName("turned.png"));
    EXPECT_EQ(empty->getContentSize(), Size(14, 10));
    frames(12);  // 0.3 s: the second
    EXPECT_EQ(s->getSpriteFrame(), cache->getSpriteFrameByName("plain.png"));
    // 6 + 12 + 13 = 31 frames at 60 a second is about 0.517 s, just past the end.
    frames(13);  // past 0.5 s: done, the originals are back
    EXPECT_EQ(s->getNumberOfRunningActions(), 0u);
    // The second frame is also this sprite's original, so it is the empty sprite below that proves
    // the restoring.
    EXPECT_EQ(s->getSpriteFrame(), cache->getSpriteFrameByName("plain.png"));
    EXPECT_EQ(empty->getSpriteFrame(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size());
}

TEST_F(SpriteTest, SpriteBatchLoadsItsTextureIntoTheCache) {
    SpriteBatchNode* batch = SpriteBatchNode::create("images_pack_cp_1.png", 29);
    ASSERT_NE(batch, nullptr);
    // The cache key is the name as it was passed in, and the batch holds the cached texture
    // itself, not a second copy.
    EXPECT_EQ(batch->getTexture(),
              TextureCache::getInstance()->getTextureForKey("images_pack_cp_1.png"));
    EXPECT_EQ(batch->getTexture()->getPixelsWide(), 2048);
    ScopedLogCapture log;
    EXPECT_EQ(SpriteBatchNode::create("no_such_texture.png"), nullptr);
    EXPECT_TRUE(log.contains("no_such_texture.png"));
}

TEST_F(SpriteTest, ShippedPacksLoadWithTheirFrames) {
    auto* cache = SpriteFrameCache::getInstance();
    for (const char* pack :
         {"images_pack_0.plist", "images_pack_cp_0.plist", "images_pack_cp_1.plist"}) {
        SCOPED_TRACE(pack);
        EXPECT_TRUE(cache->addSpriteFramesWithFile(pack));
    }
    struct Expect {
        const char* name;
        Size size;
    };
    // Frames are looked up by name alone, whichever pack they came from. The content size is the
    // frame's original size, which may be larger than the rectangle it is packed in.
    for (const Expect& e :
         {Expect{"lightning/custom_flash.png", Size(128, 128)},
          Expect{"compressed/promotion/ad_1.png", Size(720, 480)},
          Expect{"compressed/game_bg/game_loading.png", Size(768, 1024)},
          Expect{"animation/smoke_puff_up/anim_smoke_puff_up_0019.png", Size(128, 128)}}) {
        SCOPED_TRACE(e.name);
        Sprite* s = Sprite::createWithSpriteFrameName(e.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getContentSize(), e.size);
    }
    // One texture for each of the three packs; creating the sprites has added none.
    EXPECT_EQ(TextureCache::getInstance()->getTextureCount(), 3u);
}

}  // namespace
}  // namespace bw::test
