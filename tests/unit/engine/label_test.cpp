// Bitmap fonts (.fnt text), labels, and floating texts (which must look and move like labels).
#include <gtest/gtest.h>

#include <functional>

#include "RenderFixture.h"
#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/FloatingTexts.h"
#include "engine/Label.h"
#include "engine/Log.h"

namespace bw::test {
namespace {

// Parses font texts, lays out labels and compares the vertices drawn with positions worked out by
// hand. This small font supplies the numbers: y grows upward in a label, while a glyph's yoffset
// is measured down from the top of its line. The refusal tests put a fault into short texts, or
// cut them off, and check which place the message names. The floating-text tests draw a label and
// a floating text in the same scene, where both land in one batch, label first, and compare them
// corner by corner.
const char* kFont =
    "info face=\"Fixture\" size=32 bold=0 charset=\"\" padding=0,0,0,0 spacing=1,1\n"
    "common lineHeight=40 base=30 scaleW=128 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"fixture.png\"\n"
    "chars count=3\n"
    "char id=32 x=0 y=0 width=0 height=0 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n"
    "char id=65 x=0 y=0 width=20 height=30 xoffset=1 yoffset=5 xadvance=22 page=0 chnl=15\n"
    "char id=66 x=24 y=0 width=18 height=30 xoffset=-1 yoffset=4 xadvance=19 page=0 chnl=15\n"
    "kernings count=1\n"
    "kerning first=65 second=66 amount=-3\n";

using LabelTest = RenderTest;

TEST_F(LabelTest, FntTextGivesMetricsGlyphsAndKernings) {
    std::string error;
    RefPtr<BitmapFont> font(BitmapFont::parse(kFont, "fixture.fnt", &error));
    ASSERT_TRUE(font) << error;
    EXPECT_FLOAT_EQ(font->getLineHeight(), 40);
    EXPECT_FLOAT_EQ(font->getBase(), 30);
    EXPECT_EQ(font->getPageFiles(), std::vector<std::string>{"fixture.png"});
    EXPECT_EQ(font->getGlyphCount(), 3u);
    const BitmapFont::Glyph* b = font->findGlyph('B');
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->rect, Rect(24, 0, 18, 30));
    EXPECT_FLOAT_EQ(b->xOffset, -1);
    EXPECT_FLOAT_EQ(b->yOffset, 4);
    EXPECT_FLOAT_EQ(b->xAdvance, 19);
    EXPECT_FLOAT_EQ(font->getKerning('A', 'B'), -3);
    // A kerning belongs to an ordered pair, and a pair without an entry counts as 0.
    EXPECT_FLOAT_EQ(font->getKerning('B', 'A'), 0);
    EXPECT_EQ(font->findGlyph('Z'), nullptr);
}

TEST_F(LabelTest, BrokenFntTextIsRefusedWithFileLineAndFault) {
    const std::string common = "common lineHeight=40 base=30 scaleW=128 scaleH=64 pages=1\n";
    const std::string page = "page id=0 file=\"f.png\"\n";
    struct Case {
        const char* what;
        std::string text;
        const char* where;
    };
    const std::vector<Case> cases = {
        {"no common line", "info face=\"x\"\n", "no common line"},
        {"char first", "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         ":1:"},
        {"bad number", common + page + "char id=65 x=zero y=0 width=1 height=1\n", ":3:"},
        {"page out of range", common + "page id=3 file=\"f.png\"\n", "page id"},
        {"page without file", common, "no file"},
        {"char off its page",
         common + page +
             "char id=65 x=120 y=0 width=20 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n",
         "outside"},
        {"unclosed quote", "info face=\"x\n", "malformed"},
        {"unknown line", common + page + "glyph id=1\n", "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(BitmapFont::parse(c.text, "bad.fnt", &error), nullptr);
        EXPECT_NE(error.find("bad.fnt"), std::string::npos) << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << error;
    }
}

// A font cut off at a line end parses line by line; only the counts its chars and kernings
// lines declare show what is missing. Refused, with the file, the line that promised the rest
// and what is missing.
TEST_F(LabelTest, FontCutShortAtALineEndIsRefused) {
    // Each pass moves end to just after the next newline, so the result keeps its last line end
    // and is cut exactly between lines. The text must hold at least n newlines: npos + 1 wraps to
    // 0, and the search would begin again from the top.
    const auto firstLines = [](const std::string& text, int n) {
        std::size_t end = 0;
        for (int i = 0; i < n; ++i) end = text.find('\n', end) + 1;
        return text.substr(0, end);
    };
    const std::string shipped = *FileUtils::readFileAtPath(
        FileUtils::getInstance()->fullPathForFilename("font_default.fnt"));
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> says;
        const char* never;  // a line the file does not have
    };
    const std::vector<Case> cases = {
        {"cut30.fnt",
         firstLines(shipped, 30),
         {"cut30.fnt:4:", "95 chars declared, 26 found"},
         ":31:"},
        {"cut3.fnt", firstLines(shipped, 3), {"cut3.fnt: no chars line", "ends at line 3"}, ":4:"},
        {"cut2.fnt", firstLines(shipped, 2), {"cut2.fnt:2:", "page 0 has no file"}, ":3:"},
        {"nokern.fnt",
         firstLines(kFont, 8),
         {"nokern.fnt:8:", "1 kernings declared, 0 found"},
         ":9:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLogCapture log;
        // get reads from disk and reports to the log, whereas parse hands its message back through
        // error. The test expects one line for the whole failure.
        EXPECT_EQ(BitmapFont::get(writeFile(c.name, c.text)), nullptr);
        ASSERT_EQ(log.lines().size(), 1u);
        for (const std::string& part : c.says) EXPECT_TRUE(log.contains(part)) << log.lines()[0];
        EXPECT_FALSE(log.contains(c.never)) << log.lines()[0];
    }
    // The whole file still parses.
    std::string error;
    EXPECT_NE(BitmapFont::parse(shipped, "font_default.fnt", &error), nullptr) << error;
}

// strtod reads "nan" and "inf", and a NaN passes every range check; a kerning pair must be two
// code points. Each is refused at its own line rather than cast into an index or a key.
TEST_F(LabelTest, NonFiniteNumbersAndKerningsBeyondUnicodeAreRefusedAtTheirLine) {
    const std::string common = "common lineHeight=40 base=30 scaleW=128 scaleH=64 pages=1\n";
    const std::string page = "page id=0 file=\"f.png\"\n";
    const std::string chars = "chars count=1\n";
    const std::string glyph =
        "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1 page=0\n";
    struct Case {
        const char* what;
        std::string text;
        const char* line;
    };
    // The long base has 86 digits, about 3e85. That is finite as a double but far above the
    // largest float, about 3.4e38, so checking the double for infinity would not catch it. The
    // first kerning is too big for 64 bits as well as 32. The second, 1114112, is 0x110000, one
    // past the last code point.
    const std::vector<Case> cases = {
        {"line height nan", "common lineHeight=nan base=30 pages=1\n", ":1:"},
        {"pages nan", "common lineHeight=40 base=30 pages=nan\n", ":1:"},
        {"base beyond a float",
         "common lineHeight=40 base=3" + std::string(85, '1') + " scaleW=128 scaleH=64 pages=1\n" +
             page + chars + glyph,
         ":1:"},
        {"page id nan", common + "page id=nan file=\"f.png\"\n", ":2:"},
        {"char id nan",
         common + page + chars +
             "char id=nan x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
             "xadvance=1\n",
         ":4:"},
        {"char page nan",
         common + page + chars +
             "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
             "xadvance=1 page=nan\n",
         ":4:"},
        {"advance inf",
         common + page + chars +
             "char id=65 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 "
             "xadvance=inf\n",
         ":4:"},
        {"kerning beyond 32 bits",
         common + page + chars + glyph +
             "kerning first=8888888888888888888888 second=65 amount=1\n",
         ":5:"},
        {"kerning beyond Unicode",
         common + page + chars + glyph + "kerning first=65 second=1114112 amount=1\n", ":5:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(BitmapFont::parse(c.text, "bad.fnt", &error), nullptr);
        EXPECT_NE(error.find(std::string("bad.fnt") + c.line), std::string::npos) << error;
    }
    // The last code point is still a kerning pair.
    std::string error;
    // 1114111 is 0x10FFFF, the largest code point, so the limit itself has to be accepted.
    RefPtr<BitmapFont> font(BitmapFont::parse(
        common + page + chars + glyph + "kerning first=65 second=1114111 amount=2\n", "ok.fnt",
        &error));
    ASSERT_TRUE(font) << error;
    EXPECT_FLOAT_EQ(font->getKerning(65, 0x10FFFF), 2);
}

TEST_F(LabelTest, TwoLinesAreTheWidestLineByTwoLineHeightsAndAlignWithinIt) {
    // The page picture has the size and file name that kFont declares.
    writePng("fixture.png", 128, 64, Color4B(255, 255, 255, 255));
    Label* label = Label::createWithBMFont(writeFile("fixture.fnt", kFont), "AB\nA");
    ASSERT_NE(label, nullptr);
    // "AB": 22 − 3 (kerning) + 19 = 38; two lines of 40.
    EXPECT_EQ(label->getContentSize(), Size(38, 80));
    EXPECT_EQ(label->getLineCount(), 2u);
    const auto& quads = label->getGlyphQuads();
    // The line break makes no quad: two glyphs come from the first line and one from the second.
    ASSERT_EQ(quads.size(), 3u);
    // First line's A: pen 0 + xoffset 1, top of the label − yoffset 5.
    expectNear(quads[0].tl.position, Vec2(1, 75));
    expectNear(quads[0].br.position, Vec2(21, 45));
    expectNear(quads[0].tl.texCoord, Vec2(0, 0));
    // Texture coordinates are page pixels divided by the page size: A covers 20 of 128 across and
    // 30 of 64 down.
    expectNear(quads[0].br.texCoord, Vec2(20 / 128.0f, 30 / 64.0f));
    // B's pen stands at 22 after A, less 3 for the kerning, and its own xoffset takes off 1 more:
    // x = 18. Its top is 80 − 4 = 76.
    expectNear(quads[1].tl.position, Vec2(22 - 3 - 1, 76));
    // The second line's top is at 40, so its A starts at 40 − 5 = 35.
    expectNear(quads[2].tl.position, Vec2(1, 35));

    label->setHorizontalAlignment(TextHAlignment::Center);
    // The short line is 22 wide in a label of 38. Half of the slack of 16 moves its A from x = 1
    // to 9, and right alignment uses all 16, giving 17. The quads are fetched again after each
    // change because the layout is new.
    expectNear(label->getGlyphQuads()[2].tl.position, Vec2(1 + (38 - 22) / 2.0f, 35));
    label->setAlignment(TextHAlignment::Right);
    expectNear(label->getGlyphQuads()[2].tl.position, Vec2(1 + 38 - 22, 35));
    // Alignment moves lines within the width and leaves the size alone.
    EXPECT_EQ(label->getContentSize(), Size(38, 80));
}

TEST_F(LabelTest, ManyLinesEachTakeTheirPlaceAndTheWidestLateLineSetsTheWidth) {
    writePng("fixture.png", 128, 64, Color4B(255, 255, 255, 255));
    // Twelve lines, the widest ("AB", 38) the eleventh, an empty one between.
    const std::string text = "A\nA\nA\nA\nA\n\nA\nA\nA\nA\nAB\nA";
    Label* label = Label::createWithBMFont(writeFile("fixture.fnt", kFont), text,
                                           TextHAlignment::Right);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getLineCount(), 12u);
    EXPECT_EQ(label->getContentSize(), Size(38, 12 * 40));
    const auto& quads = label->getGlyphQuads();
    // Twelve quads match the twelve lines by chance: the empty line adds none and "AB" adds two.
    // From the sixth quad on, an index is therefore one behind its line until "AB" makes up for
    // it.
    ASSERT_EQ(quads.size(), 12u);
    // Right-aligned in 38: a lone A (advance 22) starts 16 in; its top is its line's top − 5.
    expectNear(quads[0].tl.position, Vec2(16 + 1, 480 - 5));
    expectNear(quads[5].tl.position, Vec2(16 + 1, 480 - 6 * 40 - 5));  // after the empty line
    // The eleventh line's top is at 480 − 400 = 80. This line fills the width, so right alignment
    // gives it no shift, and its A stays at x = 1.
    expectNear(quads[9].tl.position, Vec2(1, 480 - 10 * 40 - 5));       // the widest line's A
    expectNear(quads[10].tl.position, Vec2(22 - 3 - 1, 480 - 10 * 40 - 4));
    expectNear(quads[11].tl.position, Vec2(16 + 1, 40 - 5));
}

TEST_F(LabelTest, DrawnGlyphsFollowEveryChangeOfTextColourPlaceAndAlignment) {
    writePng("fixture.png", 128, 64, Color4B(255, 255, 255, 255));
    Label* label = Label::createWithBMFont(writeFile("fixture.fnt", kFont), "AB");
    ASSERT_NE(label, nullptr);
    // With the anchor at the lower left corner, a drawn corner is simply the label's position plus
    // the glyph's place in the label.
    label->setAnchorPoint(Vec2(0, 0));
    label->setPosition(100, 200);
    Scene* scene = runScene();
    scene->addChild(label);
    // Steps build on one another: each starts from the text, colour and place the previous one
    // left, so "moved" still expects the single red, half-opaque B.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::size_t glyphs;
        Vec2 lastTopLeft;  // of the last glyph drawn
        Color4B color;
    };
    // Drawn colours are multiplied by opacity: red at opacity 128 comes out as (128, 0, 0, 128),
    // not (255, 0, 0, 128).
    const Color4B white(255, 255, 255, 255), red(255, 0, 0, 255);
    // Line height 40; A: xoffset 1, yoffset 5, advance 22; B: xoffset -1, yoffset 4;
    // kerning A→B −3.
    const Step steps[] = {
        {"first frame", [] {}, 2, Vec2(100 + 22 - 3 - 1, 200 + 40 - 4), white},
        {"nothing changed", [] {}, 2, Vec2(100 + 22 - 3 - 1, 200 + 40 - 4), white},
        {"new text", [&] { label->setString("B"); }, 1, Vec2(100 - 1, 200 + 40 - 4), white},
        {"new colour", [&] { label->setColor(Color3B(255, 0, 0)); }, 1, Vec2(99, 236), red},
        {"new opacity", [&] { label->setOpacity(128); }, 1, Vec2(99, 236), Color4B(128, 0, 0, 128)},
        {"moved", [&] { label->setPosition(10, 20); }, 1, Vec2(10 - 1, 20 + 40 - 4),
         Color4B(128, 0, 0, 128)},
        {"two lines", [&] { label->setString("AB\nA"); }, 3, Vec2(10 + 1, 20 + 40 - 5),
         Color4B(128, 0, 0, 128)},
        // The short line moves by the slack: 38 − 22.
        {"right-aligned", [&] { label->setHorizontalAlignment(TextHAlignment::Right); }, 3,
         Vec2(10 + 1 + 16, 20 + 40 - 5), Color4B(128, 0, 0, 128)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        // One frame per step: what this frame draws must already show the change, with no leftover
        // glyphs from a longer text before it.
        frames(1);
        ASSERT_EQ(renderer_.batches().size(), 1u);
        const auto& batch = renderer_.batches()[0];
        ASSERT_EQ(batch.vertexCount, step.glyphs * 4);
        // Four vertices make a glyph, top left first, so the fourth from the end is the top left
        // corner of the last glyph.
        expectNear(batch.vertices[batch.vertexCount - 4].position, step.lastTopLeft);
        for (const Vertex& v : batch.vertices) EXPECT_EQ(v.color, step.color);
    }
}

// Each floating text against a label that runs the actions it stands for: the same glyphs in
// the same places and colours, frame by frame, and gone in the same frame; whether it is shown
// before the first frame, from an action (during the action pass) or from a scheduled callback
// (after it).
TEST_F(LabelTest, AFloatingTextLooksAndMovesLikeALabelRunningItsActions) {
    writePng("fixture.png", 128, 64, Color4B(255, 255, 255, 255));
    const std::string font = writeFile("fixture.fnt", kFont);
    enum class From { BeforeTheFirstFrame, AnAction, AScheduledCallback };
    struct Case {
        const char* what;
        From from;
        // Read against the label's actions, the values are the distance moved, the time the move
        // takes, the wait before fading, the time the fade takes and the whole lifetime. In the
        // first case that is 50 up in 0.5 s, a fade from 0.5 s that lasts 0.25 s, and the end at
        // 0.75 s.
        FloatingTexts::Motion motion;
        // The label's actions for that motion.
        std::function<void(Label*)> run;
        // This works out at sixty frames a second: 0.75 s is 45 frames and the text goes in the
        // 45th, so 44 is the last one drawn. In the same way 1 s gives 59 and 0.6 s gives 35.
        int lastFrame;  // the last frame it is drawn in, counted from its first move
    };
    const auto riseFadeGo = [](Label* l) {
        l->runAction(Sequence::create(
            {MoveBy::create(0.5f, Vec2(0, 50)), FadeOut::create(0.25f), RemoveSelf::create()}));
    };
    const Case cases[] = {
        {"rise, fade, go",
         From::BeforeTheFirstFrame,
         {Vec2(0, 50), 0.5f, 0.5f, 0.25f, 0.75f},
         riseFadeGo,
         44},
        {"rise and go while fading",
         From::BeforeTheFirstFrame,
         {Vec2(0, 100), 1.0f, 0.0f, 2.0f, 1.0f},
         [](Label* l) {
             // Two separate actions, so removal does not wait for the fade: at 1 s the fade of 2 s
             // is only half done.
             l->runAction(
                 Sequence::create({MoveBy::create(1.0f, Vec2(0, 100)), RemoveSelf::create()}));
             l->runAction(FadeOut::create(2.0f));
         },
         59},
        {"shown from an action",
         From::AnAction,
         {Vec2(0, 50), 0.5f, 0.5f, 0.25f, 0.75f},
         riseFadeGo,
         44},
        {"shown from a callback",
         From::AScheduledCallback,
         {Vec2(-30, 20), 0.3f, 0.1f, 0.4f, 0.6f},
         [](Label* l) {
             // The fade is over at 0.1 + 0.4 = 0.5 s, but removal comes at 0.6 s. In between, both
             // stay in the batch with opacity 0, so full transparency must not be taken for the
             // end.
             l->runAction(Spawn::create(
                 {MoveBy::create(0.3f, Vec2(-30, 20)),
                  Sequence::create({DelayTime::create(0.1f), FadeOut::create(0.4f)})}));
             l->runAction(Sequence::create({DelayTime::create(0.6f), RemoveSelf::create()}));
         },
         35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene* scene = runScene();
        Node* labels = Node::create();
        FloatingTexts* texts = FloatingTexts::create();
        // The label's holder is added first and so drawn first, which puts the label's 8 vertices
        // ahead of the text's 8 in the batch.
        scene->addChild(labels);
        scene->addChild(texts);
        // Starts both at the same moment from the same place. ASSERT_TRUE leaves only this lambda
        // when it fails; the size check further down then stops the test.
        auto show = [&] {
            Label* label = Label::createWithBMFont(font, "AB");
            label->setPosition(300, 400);
            label->setScale(0.5f);
            labels->addChild(label);
            c.run(label);
            ASSERT_TRUE(texts->add(font, "AB", Vec2(300, 400), 0.5f, c.motion));
        };
        switch (c.from) {
            case From::BeforeTheFirstFrame:
                show();
                break;
            case From::AnAction:
                // The texts already move, and are moved later in the same pass.
                scene->runAction(CallFunc::create(show));
                // This text uses the default Motion and is there so that the node is already
                // moving when the action adds the real one. It must have ended by the size check
                // below, which allows one text.
                ASSERT_TRUE(texts->add(font, "B", Vec2(), 1, FloatingTexts::Motion{}));
                break;
            case From::AScheduledCallback:
                // A delay of 0 makes the callback run in the next frame.
                scene->scheduleOnce([&](float) { show(); }, 0, "show");
                break;
        }
        // Showing takes a frame of its own when it happens inside one, and frame 1 below has to be
        // the first move in each case.
        if (c.from != From::BeforeTheFirstFrame) frames(1);  // shown, not yet moved
        ASSERT_EQ(texts->size(), 1u);
        // The loop goes one frame past the last drawn one, where label and text must both be gone
        // and nothing is drawn.
        for (int frame = 1; frame <= c.lastFrame + 1; ++frame) {
            SCOPED_TRACE(frame);
            frames(1);
            if (frame > c.lastFrame) {
                EXPECT_EQ(labels->getChildrenCount(), 0u);
                EXPECT_EQ(texts->size(), 0u);
                EXPECT_TRUE(renderer_.batches().empty());
                break;
            }
            ASSERT_EQ(renderer_.batches().size(), 1u) << "one texture: label and text together";
            const auto& v = renderer_.batches()[0].vertices;
            ASSERT_EQ(v.size(), 16u) << "two glyphs each";
            for (std::size_t i = 0; i < 8; ++i) {
                // Positions may differ by rounding, since the two need not be computed in the same
                // steps. Texture coordinates and colours have to match exactly.
                expectNear(v[8 + i].position, v[i].position, 1e-3f);
                EXPECT_EQ(v[8 + i].texCoord, v[i].texCoord);
                EXPECT_EQ(v[8 + i].color, v[i].color);
            }
            EXPECT_EQ(texts->item(0).opacity,
                      static_cast<Label*>(labels->getChildren()[0])->getOpacity());
        }
        // Each case runs a scene of its own, so the director is reset before the next one.
        director()->reset();
    }
}

// Turned with the node that holds them, floating texts are drawn as a label is: the same
// corners.
TEST_F(LabelTest, FloatingTextsTurnedWithTheirNodeMatchALabel) {
    writePng("fixture.png", 128, 64, Color4B(255, 255, 255, 255));
    const std::string font = writeFile("fixture.fnt", kFont);
    for (const float rotation : {0.0f, 30.0f, 90.0f}) {
        SCOPED_TRACE(rotation);
        Scene* scene = runScene();
        Node* labels = Node::create();
        FloatingTexts* texts = FloatingTexts::create();
        // The same place, rotation and scale go to both holders. The cast gives the braced list a
        // single element type.
        for (Node* holder : {labels, static_cast<Node*>(texts)}) {
            holder->setPosition(100, 200);
            holder->setRotation(rotation);
            // The scale is uneven on purpose: with equal factors, scaling and rotating in the
            // wrong order would give the same corners, while 1.5 by 0.5 shows the difference at 30
            // and 90 degrees.
            holder->setScale(1.5f, 0.5f);
            scene->addChild(holder);
        }
        Label* label = Label::createWithBMFont(font, "AB");
        label->setPosition(30, 40);
        label->setScale(0.5f);
        labels->addChild(label);
        // Shown for a second, still.
        ASSERT_TRUE(texts->add(font, "AB", Vec2(30, 40), 0.5f, {Vec2(), 0, 0, 0, 1}));
        frames(1);
        ASSERT_EQ(renderer_.batches().size(), 1u);
        const auto& v = renderer_.batches()[0].vertices;
        ASSERT_EQ(v.size(), 16u) << "two glyphs each";
        for (std::size_t i = 0; i < 8; ++i) {
            expectNear(v[8 + i].position, v[i].position, 1e-3f);
            EXPECT_EQ(v[8 + i].texCoord, v[i].texCoord);
        }
        director()->reset();
    }
}

TEST_F(LabelTest, FloatingTextsAreFoundByTheirParentAndForgottenWhenGone) {
    Node* parent = Node::create();
    Node* other = Node::create();
    // A plain child makes sure the search does not settle for the first child it meets.
    parent->addChild(Node::create());
    EXPECT_EQ(FloatingTexts::findChildOf(parent), nullptr);
    {
        // The test's own reference keeps the node alive between leaving one parent and joining the
        // next.
        RefPtr<FloatingTexts> texts(FloatingTexts::create());
        other->addChild(texts.get());
        EXPECT_EQ(FloatingTexts::findChildOf(parent), nullptr);
        EXPECT_EQ(FloatingTexts::findChildOf(other), texts.get());
        texts->removeFromParent();
        EXPECT_EQ(FloatingTexts::findChildOf(other), nullptr);
        parent->addChild(texts.get());
        EXPECT_EQ(FloatingTexts::findChildOf(parent), texts.get());
        // A font that cannot be loaded is refused by the return value, and no half-made item stays
        // in the list.
        EXPECT_FALSE(texts->add("font_missing.fnt", "1", Vec2(), 1, {}));
        EXPECT_EQ(texts->size(), 0u);
    }
    parent->removeAllChildren();
    // The RefPtr is gone and the parent has let go; draining also drops the pool's hold, so the
    // texts node is destroyed before the last lookups.
    AutoreleasePool::current().drain();
    EXPECT_EQ(FloatingTexts::findChildOf(parent), nullptr);
    EXPECT_EQ(FloatingTexts::findChildOf(nullptr), nullptr);
}

TEST_F(LabelTest, EmptyLabelIsValidAndTakesTextLater) {
    Label* label = Label::createWithBMFont("font_default.fnt", "");
    ASSERT_NE(label, nullptr);
    // Empty text has no size at all, not even the height of one line.
    EXPECT_EQ(label->getContentSize(), Size());
    Scene* scene = runScene();
    scene->addChild(label);
    frames(1);
    EXPECT_TRUE(renderer_.batches().empty());

    label->setString("12 345");
    label->setColor(Color3B(255, 0, 0));
    label->setOpacity(128);
    // The height is one line of this font, which is 65.
    EXPECT_FLOAT_EQ(label->getContentSize().height, 65);
    EXPECT_GT(label->getContentSize().width, 0);
    frames(1);
    ASSERT_EQ(renderer_.batches().size(), 1u);
    // Six characters give five quads of four vertices, 20 in all; the space still widens the
    // label.
    EXPECT_EQ(renderer_.batches()[0].vertexCount, 5u * 4);  // the space has no picture
    EXPECT_EQ(renderer_.batches()[0].vertices[0].color, Color4B(128, 0, 0, 128));
}

TEST_F(LabelTest, ShippedFontsLoadWithEveryPrintableCharacter) {
    for (const char* name :
         {"font_default.fnt", "font_white.fnt", "font_yellow.fnt", "font_purple.fnt"}) {
        SCOPED_TRACE(name);
        BitmapFont* font = BitmapFont::get(name);
        ASSERT_NE(font, nullptr);
        EXPECT_FLOAT_EQ(font->getLineHeight(), 65);
        ASSERT_NE(font->getPageTexture(0), nullptr);
        // Codes 32 to 126 are the 95 printable ASCII characters.
        for (std::uint32_t c = 32; c <= 126; ++c) EXPECT_NE(font->findGlyph(c), nullptr) << c;
        EXPECT_EQ(BitmapFont::get(name), font);  // loaded once
    }
    ScopedLogCapture log;
    // A font that cannot be found gives no label at all, so callers have to check for null.
    EXPECT_EQ(Label::createWithBMFont("font_missing.fnt", "x"), nullptr);
    EXPECT_TRUE(log.contains("font_missing.fnt"));
}

}  // namespace
}  // namespace bw::test
