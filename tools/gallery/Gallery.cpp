/*
 * Launch loads the sprite frames, cuts the packs into grid pages, adds four fixed pages and starts
 * one scene. A swipe or tap goes through turn() to showPage(), which wraps the index, stores it,
 * drops the old content node and has one of the page builders fill a new one. The builders hang
 * their nodes and timers under that content node, so removing it clears the page. The page list
 * and current index sit in one shared State, which the static accessors of the application read
 * too. Pages must be built before the scene is created, because its init() already shows one.
 */
#include "tools/gallery/Gallery.h"

#include "tools/gallery/GamePieces.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/HostMethods.h"
#include "engine/KeyValueStore.h"
#include "engine/PropertyList.h"
#include "fx/CommonEffect.h"
#include "fx/CommonSound.h"
#include "fx/FXLightning.h"
#include "game/Common.h"
#include "hosts/HostMethodTable.h"

namespace bwgallery {

using namespace bw;

namespace {

// Design units, with y growing upwards. The positions in the page builders are written out for
// this size, so changing it means revisiting those too.
constexpr float kWidth = 768, kHeight = 1024;
// Twenty frames fill a page. buildPages() slices by the product and addFramesPage() lays out by
// the two factors, so both follow a change here.
constexpr int kColumns = 4, kRows = 5;
constexpr const char* kPageKey = "gallery_page";
// Base names without extension: ".plist" is appended both to load the frames and to list their
// names. The order here is the order of the pages.
const char* const kPacks[] = {"images_pack_0", "images_pack_cp_0", "images_pack_cp_1"};
const char* const kFonts[] = {"font_default.fnt", "font_white.fnt", "font_yellow.fnt",
                              "font_purple.fnt"};

// A new kind needs an entry in the list in buildPages() and a branch in showPage(), whose final
// else takes whatever is not named before it as GamePieces.
enum class PageKind { Frames, Fonts, Pieces, Effects, GamePieces };

// One entry of the page list. Apart from the kind, the fields are filled for Frames pages only;
// the other kinds keep the defaults.
struct Page {
    PageKind kind = PageKind::Frames;
    std::string pack;
    std::vector<std::string> frames;  // Frames pages
    // The 0-based position of the page's first frame within its pack, and the size of the whole
    // pack. A pack of 45 gives pages with first 0, 20 and 40, the last titled "41-45 of 45".
    int first = 0, packTotal = 0;
};

// The index may briefly hold whatever number the store returned; showPage() brings it into range
// before using it to index the list.
struct State {
    std::vector<Page> pages;
    int current = 0;
};

// Built on the first call, so the accessors also work before launch and then give page 0 of 0.
State& state() {
    static State s;
    return s;
}

// Frame names of a pack in the order its file lists them.
std::vector<std::string> frameNames(const std::string& pack) {
    std::vector<std::string> names;
    const auto text = FileUtils::getInstance()->readFile(pack + ".plist");
    // A pack that can't be read or parsed gives an empty list, and so no pages, while the rest of
    // the gallery still opens.
    if (!text) return names;
    std::string error;
    const auto root = parsePropertyList(*text, pack, &error);
    if (!root) {
        logMessage(">>> gallery: %s", error.c_str());
        return names;
    }
    if (const PlistValue* frames = root->find("frames")) names = frames->keys();
    return names;
}

void buildPages() {
    State& s = state();
    // Starting from an empty list keeps a second call from doubling the pages.
    s.pages.clear();
    AudioEngine::getInstance()->preloadEffect("click.mp3");
    for (const char* pack : kPacks) {
        const std::vector<std::string> names = frameNames(pack);
        const int perPage = kColumns * kRows;
        for (int first = 0; first < static_cast<int>(names.size()); first += perPage) {
            Page p;
            p.pack = pack;
            p.first = first;
            p.packTotal = static_cast<int>(names.size());
            // The last slice is cut at the end of the list: with 45 names and first = 40 it takes
            // names 40 to 44. min needs its type spelled out because one argument is an int and
            // the other a size_t.
            p.frames.assign(names.begin() + first,
                            names.begin() + std::min<int>(first + perPage, names.size()));
            s.pages.push_back(std::move(p));
        }
    }
    // These follow the pack pages in this order. They don't depend on the packs, so the list has
    // at least four pages after this call.
    for (const PageKind kind : {PageKind::Fonts, PageKind::Pieces, PageKind::Effects, PageKind::GamePieces}) {
        Page page;
        page.kind = kind;
        s.pages.push_back(page);
    }
}

// May return null, which the callers check, so a font that fails to load costs its text and not
// the page.
Label* label(const char* font, const std::string& text, float scale) {
    Label* l = Label::createWithBMFont(font, text, TextHAlignment::Center);
    if (l) l->setScale(scale);
    return l;
}

// A sprite scaled down (never up) to fit a box.
Sprite* fitted(const std::string& frame, float boxW, float boxH) {
    Sprite* s = Sprite::createWithSpriteFrameName(frame);
    if (!s) return nullptr;
    const Size size = s->getContentSize();
    // The tighter of the two ratios wins: a 352x100 picture in a 176x120 box gets min(0.5, 1.2) =
    // 0.5. An empty size keeps scale 1 and avoids dividing by zero.
    if (size.width > 0 && size.height > 0)
        s->setScale(std::min(1.0f, std::min(boxW / size.width, boxH / size.height)));
    return s;
}

// Tells the host which page is showing, through the same host-method table the game's
// screen analytics use (the desktop logs it, a web page may listen for it).
void reportPage(const std::string& title) {
    bw::HostMethods* methods = bw::HostMethods::getInstance();
    const auto info = methods->getStaticMethodInfo(bwhost::kHostClass, "setGameScreen",
                                                   "(Ljava/lang/String;Ljava/lang/String;)V");
    // A host without this method is simply not told; the page shows all the same.
    if (!info) return;
    bw::HostString* name = info->env->newStringUTF(("Gallery " + title).c_str());
    bw::HostString* tracking = info->env->newStringUTF("");
    info->env->callStaticVoidMethod(info->classId, info->methodId, {name, tracking});
    // The references taken above are given back here, since this runs on each page turn and they
    // would otherwise pile up.
    info->env->deleteLocalRef(name);
    info->env->deleteLocalRef(tracking);
    info->env->deleteLocalRef(info->classId);
}

// Cuts a frame name to at most 20 characters for its grid cell:
// "playing/others/playing_bar_life_point_outer.png" becomes "~ar_life_point_outer". Without a
// slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string shortName(const std::string& frame) {
    std::string n = frame.substr(frame.find_last_of('/') + 1);
    if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0) n.resize(n.size() - 4);
    if (n.size() > 20) n = "~" + n.substr(n.size() - 19);  // the end tells frames apart
    return n;
}

void addFramesPage(Node* root, const Page& page) {
    // Pictures under, names over: all pictures share one atlas and all names one font page,
    // so the page is two batches.
    Node* pictures = Node::create();
    Node* names = Node::create();
    root->addChild(pictures, 0);
    root->addChild(names, 1);
    // Cells are 192 wide and 160 high. Five rows run from y = 900 down to 100, which leaves room
    // for the title above and the page number below.
    const float cellW = kWidth / kColumns, cellH = 800.0f / kRows;
    for (std::size_t i = 0; i < page.frames.size(); ++i) {
        // Cells fill left to right, then downwards: frame 6 lands in column 2, row 1, with its
        // centre at x = 480 and its top at y = 740.
        const int col = static_cast<int>(i) % kColumns, row = static_cast<int>(i) / kColumns;
        const float cx = cellW * (col + 0.5f), top = 900.0f - row * cellH;
        // The box is 176x120 and is centred 68 below the cell's top, so a picture stays between 8
        // and 128 below it, clear of the name at 148.
        if (Sprite* s = fitted(page.frames[i], cellW - 16, cellH - 40)) {
            s->setPosition(cx, top - (cellH - 24) * 0.5f);
            pictures->addChild(s);
        }
        if (Label* l = label("font_white.fnt", shortName(page.frames[i]), 0.27f)) {
            l->setPosition(cx, top - cellH + 12);
            names->addChild(l);
        }
    }
}

// Each font takes three lines and 183.5 units, so four fonts bring y from 900 to 166. A fifth
// would run into the punctuation line at 90.
void addFontsPage(Node* root) {
    float y = 900;
    for (const char* font : kFonts) {
        for (float scale : {0.8f, 0.6f, 0.45f}) {
            // The largest line shows the font's own file name and the digits. Comparing floats
            // with == works here because both sides come from the same literal.
            if (Label* l = label(font,
                                 scale == 0.8f ? std::string(font) + " 1,234,567"
                                               : "Quick brown fox, lazy dog 0123456789",
                                 scale)) {
                l->setPosition(kWidth / 2, y);
                root->addChild(l);
            }
            // Moves down even when the label failed, so a missing font leaves a gap and the other
            // lines keep their places.
            y -= 70 * scale + 12;
        }
        y -= 18;
    }
    if (Label* l = label("font_default.fnt", " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~", 0.6f)) {
        l->setPosition(kWidth / 2, 90);
        root->addChild(l);
    }
}

// A ribbon drawn by a custom command through drawTriangleStrip: a wavy band textured with a
// lightning frame, to show the custom path the lightning effect uses.
class StripNode : public Node {
  public:
    static StripNode* create(const std::string& frameName) {
        StripNode* n = new StripNode();
        // The lookup may find nothing; draw() then returns early and the node stays invisible.
        n->frame_ = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
        n->autorelease();
        n->schedule([n](float dt) { n->time_ += dt; }, "wave");
        return n;
    }

    void draw(Renderer& renderer, const AffineTransform& transform, float globalZ) override {
        if (!frame_ || !frame_->getTexture()) return;
        const Texture2D* texture = frame_->getTexture();
        const Rect r = frame_->getRect();
        const float tw = static_cast<float>(texture->getPixelsWide());
        const float th = static_cast<float>(texture->getPixelsHigh());
        const float u0 = r.origin.x / tw, u1 = (r.origin.x + r.size.width) / tw;
        const float v0 = r.origin.y / th, v1 = (r.origin.y + r.size.height) / th;
        // Each step writes one pair, the upper and the lower edge at the same x. i ends at 38, so
        // t runs from 0 to exactly 1 and x from -250 to 250.
        for (int i = 0; i < kCount; i += 2) {
            const float t = static_cast<float>(i) / (kCount - 2);
            const float x = -250 + 500 * t;
            const float y = 30 * std::sin(t * 9.0f + time_ * 4.0f);
            positions_[i] = Vec2(x, y + 22);
            positions_[i + 1] = Vec2(x, y - 22);
            // The frame's height is laid along the ribbon and its width across it, so t drives v
            // while u only switches between the two edges.
            texcoords_[i] = Vec2(u0, v0 + (v1 - v0) * t);
            texcoords_[i + 1] = Vec2(u1, v0 + (v1 - v0) * t);
        }
        // The callback reads the vertices from members and not from locals of draw(), so they
        // still exist if it runs after draw() has returned.
        renderer.addCustom(globalZ, transform, [this](Renderer& r2, const AffineTransform& t2) {
            r2.drawTriangleStrip(frame_->getTexture(), positions_, texcoords_, kCount, t2);
        });
    }

  private:
    // Must stay even, as draw() fills two vertices a step. 40 vertices are 20 pairs, or 38
    // triangles.
    static constexpr int kCount = 40;
    RefPtr<SpriteFrame> frame_;
    Vec2 positions_[kCount];
    Vec2 texcoords_[kCount];
    float time_ = 0;
};

// Keeps no state of its own: a cell's look follows from its index alone, so cells can be rebuilt
// in whatever order the table asks for them.
class PiecesTable : public TableViewDataSource {
  public:
    // 18 cells of 130 make 2340 units against a view of 700, so there is something to scroll.
    long numberOfCellsInTableView(TableView*) override { return 18; }
    Size tableCellSizeForIndex(TableView*, long) override { return Size(130, 130); }
    TableViewCell* tableCellAtIndex(TableView* table, long idx) override {
        TableViewCell* cell = table->dequeueCell();
        if (!cell) cell = TableViewCell::create();
        // A reused cell still carries the background and number of its former index; without this
        // the new ones would be stacked on top.
        cell->removeAllChildrenWithCleanup(true);
        // Indices 4, 9 and 14 get the boss picture, which are the cells numbered 5, 10 and 15.
        if (Sprite* bg = fitted(idx % 5 == 4 ? "playing/container/level_boss.png"
                                             : "playing/container/level_normal.png",
                                120, 120)) {
            bg->setPosition(65, 65);
            cell->addChild(bg);
        }
        char text[24];
        std::snprintf(text, sizeof text, "%ld", idx + 1);
        if (Label* l = label("font_yellow.fnt", text, 0.8f)) {
            l->setPosition(65, 65);
            cell->addChild(l);
        }
        return cell;
    }
};

// The table view is handed a pointer to this source, so it is a static that outlives the pages
// using it.
PiecesTable& piecesTable() {
    static PiecesTable t;
    return t;
}

void addPiecesPage(Node* root) {
    // Particles: the stroke burst (restarted), the laser beam, the vapour.
    const struct {
        const char* file;
        Vec2 at;
    } effects[] = {{"particle_star_splash.plist", {140, 820}},
                   {"particle_laser_beam.plist", {384, 700}},
                   {"particle_vaporize_color.plist", {628, 820}}};
    for (const auto& e : effects) {
        if (ParticleSystem* p = ParticleSystem::create(e.file)) {
            p->setPosition(e.at);
            root->addChild(p);
            // The action runs on the particle system it restarts, so the captured pointer is not
            // used after the system is gone.
            p->runAction(RepeatForever::create(Sequence::create(
                {DelayTime::create(1.5f), CallFunc::create([p] { p->resetSystem(); })})));
        }
    }
    // The two frame animations, looping.
    const char* anims[] = {"animation/earn_jewel_fire/anim_toon_explosion_%04d.png",
                           "animation/smoke_puff_up/anim_smoke_puff_up_%04d.png"};
    float x = 200;
    for (const char* pattern : anims) {
        Animation* a = Animation::create();
        char name[128];
        for (int i = 0; i < 20; ++i) {
            // The pattern's %04d yields 0000 to 0019. Twenty frames at 1/20 s make a loop of one
            // second.
            std::snprintf(name, sizeof name, pattern, i);
            a->addSpriteFrameWithName(name);
        }
        a->setDelayPerUnit(1.0f / 20);
        // The sprite needs a frame to begin with, so the buffer is set back to frame 0 after the
        // loop left it at 19.
        std::snprintf(name, sizeof name, pattern, 0);
        if (Sprite* s = Sprite::createWithSpriteFrameName(name)) {
            s->setPosition(x, 560);
            root->addChild(s);
            s->runAction(RepeatForever::create(Animate::create(a)));
        }
        x += 368;
    }
    // A bar filling over three seconds, again and again.
    if (Sprite* outer =
            Sprite::createWithSpriteFrameName("playing/others/playing_bar_life_point_outer.png")) {
        outer->setPosition(384, 430);
        outer->setScale(2);
        root->addChild(outer);
    }
    // Same position and scale as the outer picture, so the filling lies exactly within its frame.
    if (Sprite* inner =
            Sprite::createWithSpriteFrameName("playing/others/playing_bar_life_point_inner.png")) {
        ProgressTimer* bar = ProgressTimer::create(inner);
        bar->setType(ProgressTimer::Type::Bar);
        // The midpoint on the left edge with a change rate along x only makes the bar grow from
        // left to right at full height.
        bar->setMidpoint(Vec2(0, 0.5f));
        bar->setBarChangeRate(Vec2(1, 0));
        bar->setPosition(384, 430);
        bar->setScale(2);
        root->addChild(bar);
        bar->schedule(
            [bar](float dt) {
                // dt * 100 / 3 is a third of the bar per second, about 0.56 at 60 frames a second.
                // Past 100 it starts again from 0.
                const float p = bar->getPercentage() + dt * 100 / 3;
                bar->setPercentage(p > 100 ? 0 : p);
            },
            "fill");
    }
    // Draw-node segments: a star as a player would draw it.
    DrawNode* d = DrawNode::create();
    // Six points give five segments, and the last point repeats the first to close the star. The 6
    // in the loop has to match this list.
    const Vec2 star[] = {{-60, -60}, {0, 80}, {60, -60}, {-80, 30}, {80, 30}, {-60, -60}};
    for (int i = 0; i + 1 < 6; ++i)
        d->drawSegment(star[i], star[i + 1], 6, Color4F{1, 0.82f, 0.3f, 1});
    d->setPosition(140, 300);
    root->addChild(d);
    // The custom triangle strip.
    StripNode* strip = StripNode::create("lightning/custom_lightning_3.png");
    strip->setPosition(470, 300);
    root->addChild(strip);
    // A table to drag sideways.
    TableView* table = TableView::create(&piecesTable(), Size(700, 130));
    table->setPosition(34, 90);
    root->addChild(table);
    table->reloadData();
}

// Runs `fire` now and then every `interval` seconds for as long as `node` is on the page.
void every(Node* node, float interval, const std::string& key, std::function<void()> fire) {
    // The first call comes at once so the page doesn't stand empty for an interval. The key has to
    // be unique on its node, and whatever `fire` captures must live as long as that node.
    fire();
    node->schedule([fire](float) { fire(); }, interval, key);
}

void caption(Node* root, const std::string& text, Vec2 at) {
    if (Label* l = Common::createBMFont(text.c_str(), "font_white.fnt")) {
        l->setScale(0.35f);
        l->setPosition(at);
        root->addChild(l, 5);
    }
}

// The game's effects as gameplay fires them: a bolt of every texture type, a chain, a fan,
// the two cached animations, particle bursts and the shake.
void addEffectsPage(Node* root) {
    CommonEffect* fx = CommonEffect::sharedEffect();
    // The chain queues its sound in the pool; serve it while this page shows.
    CommonSound::sharedSound()->initSoundPoolListener(root);

    // One bolt of each texture type, 240 points long (30 vertices), with its end flashes.
    for (int type = 0; type <= 6; ++type) {
        const float x = 84 + type * 100.0f;
        // The seven timers share one node, so the type number goes into the key to keep them
        // apart.
        every(root, 1.0f, "bolt" + std::to_string(type), [root, fx, x, type] {
            fx->lightningEffect(root, Vec2(x, 700), Vec2(x, 940), 0.9f, type);
        });
        caption(root, "type " + std::to_string(type), Vec2(x, 670));
    }

    // A chain over a zigzag, one link every 0.15 s.
    const std::vector<Vec2> chain = {{60, 560},  {190, 620}, {320, 540},
                                     {450, 620}, {580, 540}, {708, 600}};
    // The points are captured by copy because the local vector is gone when the timer fires. Five
    // links at 0.15 s take about 0.75 s, well within the two seconds between repeats.
    every(root, 2.0f, "chain",
          [root, fx, chain] { fx->chainLightningEffect(root, chain, 0.6f, 0.15f, 5); });
    caption(root, "chain, 0.15 s a link", Vec2(384, 515));

    // A fan from one point to three, as the fork skill strikes around a target.
    every(root, 1.5f, "fan", [root, fx] {
        fx->lightningEffect(root, Vec2(384, 300), {Vec2(250, 420), Vec2(384, 440), Vec2(518, 420)},
                            1.0f, 2);
    });

    // The cached animations, each on its own copy.
    fx->runEffect(root, fx->getAnimExplosion()->clone(), Vec2(120, 380), 1.5f, true);
    fx->runEffect(root, fx->getAnimSmokePuffUp()->clone(), Vec2(648, 380), 1.5f, true);
    caption(root, "explosion", Vec2(120, 290));
    caption(root, "smoke puff-up", Vec2(648, 290));

    // Shakes: the game's earthquake (5 points each way) and one per axis, stronger.
    const struct {
        float x, strengthX, strengthY;
        const char* text;
    } shakes[] = {
        {150, 5, 5, "shake 5"}, {384, 14, 0, "shake 14 x 0"}, {618, 0, 14, "shake 0 x 14"}};
    for (const auto& sh : shakes) {
        Sprite* box = Sprite::createWithSpriteFrameName("playing/container/element/4.png");
        if (!box) continue;
        box->setPosition(sh.x, 190);
        root->addChild(box);
        const float sx = sh.strengthX, sy = sh.strengthY;
        // The timer sits on the box and not on the page, so three boxes can use the same key. The
        // strengths are copied because the table they come from is local.
        every(box, 1.5f, "shake", [box, sx, sy] {
            // Clears a shake still running, so two never move the box at once. Normally the 0.8 s
            // shake has ended before the next one at 1.5 s.
            box->stopAllActions();
            box->runAction(CommonEffectShake::create(0.8f, sx, sy));
        });
        caption(root, sh.text, Vec2(sh.x, 125));
    }

    // Particle bursts: the stroke splash and the vapour of a destroyed element.
    every(root, 1.0f, "splash", [root, fx] {
        fx->playParticleEffect(root, Vec2(60, 80), "particle_star_splash.plist",
                               "particles/star_splash.png", 0.25f, true);
    });
    every(root, 2.0f, "vapour", [root, fx] {
        if (ParticleSystem* p =
                fx->playParticleEffect(root, Vec2(708, 80), "particle_vaporize_color.plist",
                                       "particles/vaporize_color.png", 0.3f, true)) {
            p->setEmissionRate(200);
            // The burst's end colour has alpha 0, so particles fade out while they turn to this
            // tint.
            p->setEndColor(Color4F(Color3B(206, 72, 188), 0));
        }
    });
}

// The background and the touch listener belong to the scene and last through page turns; only the
// content node is replaced.
class GalleryScene : public Scene {
  public:
    BW_CREATE_FUNC(GalleryScene)

    bool init() override {
        if (!Scene::init()) return false;
        addChild(LayerColor::create(Color4B(20, 26, 51, 255)), -10);
        auto* listener = EventListenerTouchOneByOne::create();
        // Claiming the touch here is what makes the end of it arrive at touchEnded(), where swipes
        // and taps are told apart.
        listener->onTouchBegan = [](Touch*, Event*) { return true; };
        listener->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
        Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
            listener, this);
        showPage(state().current);
        return true;
    }

    // Accepts an index of either sign and size, so callers may just add or subtract one. With no
    // pages it does nothing.
    void showPage(int index) {
        State& s = state();
        if (s.pages.empty()) return;
        const int count = static_cast<int>(s.pages.size());
        // In C++ the remainder keeps the sign of the dividend, hence the added count: with 9
        // pages, -1 becomes 8, and a stored 12 becomes 3 after the packs have shrunk.
        s.current = ((index % count) + count) % count;
        KeyValueStore* store = KeyValueStore::getInstance();
        store->setInt(kPageKey, s.current);
        // Written out on each turn, so the place is kept even if the application ends without
        // going to the background first.
        store->flush();
        // Removing with cleanup also stops the timers and actions of the old page, which would
        // otherwise go on firing effects into it.
        if (content_) content_->removeFromParentAndCleanup(true);
        content_ = Node::create();
        addChild(content_);
        // The reference stays valid while the page is built, because the builders leave the page
        // list alone.
        const Page& p = s.pages[s.current];
        char title[160];
        if (p.kind == PageKind::Frames) {
            std::snprintf(title, sizeof title, "%s  %d-%d of %d", p.pack.c_str(), p.first + 1,
                          p.first + static_cast<int>(p.frames.size()), p.packTotal);
            addFramesPage(content_, p);
        } else if (p.kind == PageKind::Fonts) {
            std::snprintf(title, sizeof title, "fonts");
            addFontsPage(content_);
        } else if (p.kind == PageKind::Pieces) {
            std::snprintf(title, sizeof title, "pieces");
            addPiecesPage(content_);
        } else if (p.kind == PageKind::Effects) {
            std::snprintf(title, sizeof title, "effects");
            addEffectsPage(content_);
        } else {
            std::snprintf(title, sizeof title, "elements and weapons");
            addGamePiecesPage(content_);
        }
        // The host gets the same text the heading shows, without the "Gallery " prefix that
        // reportPage() puts in front.
        reportPage(title);
        char footer[64];
        std::snprintf(footer, sizeof footer, "page %d / %d", s.current + 1, count);
        if (Label* l = label("font_yellow.fnt", title, 0.55f)) {
            l->setPosition(kWidth / 2, 985);
            content_->addChild(l, 5);
        }
        if (Label* l = label("font_white.fnt", footer, 0.45f)) {
            l->setPosition(kWidth / 2, 30);
            content_->addChild(l, 5);
        }
        // The arrows are plain pictures without handlers of their own: they stand at x = 40 and
        // 728, within the side strips where touchEnded() takes a tap as a page turn.
        for (int side : {-1, 1}) {
            Sprite* arrow = Sprite::createWithSpriteFrameName(
                side < 0 ? "playing/others/playing_arrow_left.png"
                         : "playing/others/playing_arrow_right.png");
            if (!arrow) continue;
            arrow->setScale(0.6f);
            arrow->setPosition(side < 0 ? 40 : kWidth - 40, 30);
            content_->addChild(arrow, 5);
        }
    }

  private:
    // Leaves the wrap-around to showPage(), so going on from the last page leads to the first.
    void turn(int by) {
        AudioEngine::getInstance()->playEffect("click.mp3");
        showPage(state().current + by);
    }

    void touchEnded(Touch* t) {
        const Vec2 start = t->getStartLocation(), end = t->getLocation();
        const float dx = end.x - start.x, dy = end.y - start.y;
        // A swipe must pass 60 units and be more sideways than upright. dx = -100 with dy = 20
        // turns to the next page; dx = 30 is too short for a swipe and too long for a tap, so
        // nothing happens.
        if (std::fabs(dx) > 60 && std::fabs(dx) > std::fabs(dy)) {
            turn(dx < 0 ? 1 : -1);  // swipe left: next
            return;
        }
        if (std::fabs(dx) > 12 || std::fabs(dy) > 12) return;  // a drag (the table's), no tap
        // Taps on the outer fifths (or the arrows at the bottom) turn the page.
        if (end.x < kWidth * 0.2f)
            turn(-1);
        else if (end.x > kWidth * 0.8f)
            turn(1);
    }

    // A plain pointer: the scene owns the node as its child. It is null until the first
    // showPage().
    Node* content_ = nullptr;
};

}  // namespace

// Between launch reading the store and the first showPage() this can be out of range; after that
// it lies within the page count.
int GalleryApp::currentPage() {
    return state().current;
}
int GalleryApp::pageCount() {
    return static_cast<int>(state().pages.size());
}

bool GalleryApp::applicationDidFinishLaunching() {
    Director* director = Director::getInstance();
    if (View* view = director->getView())
        view->setDesignResolutionSize(kWidth, kHeight, ResolutionPolicy::ShowAll);
    director->setAnimationInterval(1.0 / 60);
    // Has to come before the loading below, which names files without their folders.
    FileUtils::getInstance()->setSearchPaths(
        {"fonts", "images_pack", "images_particles", "musics", "sounds"});
    AudioEngine::getInstance()->preloadEffect("click.mp3");
    for (const char* pack : kPacks)
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(std::string(pack) + ".plist");
    buildPages();
    // Read before the scene is created, as init() shows this page straight away. Without a stored
    // value the gallery opens on page 0.
    state().current = KeyValueStore::getInstance()->getInt(kPageKey, 0);
    director->runWithScene(GalleryScene::create());
    return true;
}

void GalleryApp::applicationDidEnterBackground() {
    Director::getInstance()->stopAnimation();
    KeyValueStore::getInstance()->flush();
}

void GalleryApp::applicationWillEnterForeground() {
    Director::getInstance()->startAnimation();
}

}  // namespace bwgallery
