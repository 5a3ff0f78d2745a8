// brightwick in the browser: the game on the web host. The page's query may ask for
// ?seed=N (the game's random numbers from N), ?autoplay[=accuracy] (the built-in player
// plays, as with the desktop's --autoplay), ?bench[=N] and ?bunnymark=N[&frames=F] (below).
//
// ?bench[=N] runs the heaviest playing scene of the frame-time benchmarks instead of the menus
// (bench/GameBenchField.h, the very field bench_game measures natively), with the game's store
// in memory only and no sound: the warm-up frames, then N measured ones (600 when not given),
// each a 1/60 s step drawn through WebGL, one at every refresh the browser offers, with no
// pacing in between. Each frame's time is the Director's own measure (update + draw
// submission), as natively. Frames follow the browser's refreshes, not a loop of their own: a
// loop that outruns the GPU fills its command queue, and a frame's time becomes mostly a wait
// for earlier frames' pixels. What the GPU allows shows in interval_ms, the wall time from one
// frame to the next. At the end window.bwBench holds the result
// ({scene, frames, warm_up, mean_ms, p99_ms, draw_calls, max_draw_calls, elements,
// projectiles, interval_ms}, or {error}), one console line starting "bench: " says it, and the
// page shows that line. With &renderer=null the frames go to the null renderer instead of
// WebGL, as bench_game's do: the WebAssembly's share alone, at the display's pace.
//
// ?bunnymark=N[&frames=F][&warmup=W] runs the bunnymark instead (bench/Bunnymark.h: N Sprite
// nodes moving and bouncing), paced the same way: W frames of warm-up (60), then F measured ones
// (300). At the end window.bwBench holds {engine, n, frames, median_ms, mean_ms, p99_ms,
// max_ms, draw_calls}, and one console line starting "bunnymark: " says it. With &renderer=null
// the frames are submitted to the null renderer instead of WebGL (bench_bunnymark's
// --renderer null): what the WebAssembly costs without the GPU's share.
//
// window.bwGame is the page's view of the game, for the browser test and for anyone curious at
// the console: state() (scene, level, score, life, the open popup, elements and weapons, a
// passing note on screen, whether the first game's lesson shows, the shape practised and the
// one last read in practice, whether motion is reduced), button(name) (where a button of the
// screen is, in design points), stroke() (the lowest element's shape, or in practice the
// practised one, drawn as a player would, in design points), view() (what the canvas shows, in
// design points: the field and its margins) and layout([frames], [popupOnly]) (every label's
// text size, every button's touch area and the scale of the named pictures as the screen shows
// them, in CSS pixels). It only reads the game.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/GameApp.h"
#include "bench/Bunnymark.h"
#include "bench/GameBenchField.h"
#include "engine/Director.h"
#include "engine/Label.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Scene.h"
#include "engine/Sprite.h"
#include "engine/SpriteFrame.h"
#include "engine/TableView.h"
#include "engine/WholeNumber.h"
#include "engine/backends/gles2/Gles2Renderer.h"
#include "engine/backends/null/NullRenderer.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "gameplay/GameManager.h"
#include "gameplay/PlayingParent.h"
#include "gameplay/PlayingSword.h"
#include "hosts/web/WebHost.h"
#include "platform/CommonJavaWrapper.h"
#include "platform/KeptGameService.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"
#include "screens/MainMenu.h"
#include "screens/PicturedNode.h"
#include "screens/PopupBoard.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupConfirm.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupLevelUp.h"
#include "screens/PopupMore.h"
#include "screens/PopupPause.h"
#include "screens/PracticeScreen.h"
#include "screens/SceneHandler.h"

// clang-format off
// The value of a query parameter ("" when it is there without one), or null when absent. The
// caller frees the text.
EM_JS(char*, bw_game_query, (const char* name), {
    var v = null;
    try {
        v = new URLSearchParams(location.search).get(UTF8ToString(name));
    } catch (e) {
    }
    if (v === null) return 0;
    var n = lengthBytesUTF8(v) + 1, p = _malloc(n);
    stringToUTF8(v, p, n);
    return p;
});
EM_JS(void, bw_game_expose, (), {
    var text = function(p) {
        var s = UTF8ToString(p);
        _free(p);
        return s;
    };
    var json = function(p) { return JSON.parse(text(p)); };
    window.bwGame = {
        state : function() { return json(Module._bw_game_state()); },
        button : function(name) {
            var n = lengthBytesUTF8(name) + 1, p = _malloc(n);
            stringToUTF8(name, p, n);
            var r = json(Module._bw_game_button(p));
            _free(p);
            return r;
        },
        stroke : function() { return json(Module._bw_game_stroke()); },
        view : function() { return json(Module._bw_game_view()); },
        layout : function(frames, popupOnly) {
            var list = (frames || []).join(",");
            var n = lengthBytesUTF8(list) + 1, p = _malloc(n);
            stringToUTF8(list, p, n);
            var r = json(Module._bw_game_layout(p, popupOnly ? 1 : 0));
            _free(p);
            return r;
        },
    };
});
// The ?bench run is over: its result for scripts, the console and the page.
EM_JS(void, bw_game_bench_done, (const char* json, const char* line), {
    var text = UTF8ToString(line);
    window.bwBench = JSON.parse(UTF8ToString(json));
    if (window.bwBench.error) console.error(text); else console.log(text);
    if (window.brightwickPage && window.brightwickPage.benchDone)
        window.brightwickPage.benchDone(text);
});
// clang-format on

namespace {

constexpr int kTagPopup = 10;

struct WebGame {
    std::unique_ptr<Autoplay> bot;
};

constexpr int kBenchFrames = 600;
constexpr int kBenchMaxFrames = 100000;

class WebBench {
  public:
    explicit WebBench(int frames) : frames_(frames) {}

    void beforeFrame() {
        if (field_.attached()) field_.topUp();
    }

    // False once the run is over.
    bool afterFrame() {
        if (!field_.attached()) {
            if (field_.attach()) return true;
            finish("the playing scene did not start");
            return false;
        }
        if (++stepped_ <= bwbench::kWarmUpFrames) {
            measuredFrom_ = emscripten_get_now();
            return true;
        }
        const bw::Director* director = bw::Director::getInstance();
        times_.add(director->getLastFrameSeconds(), director->getRenderStats().drawCalls,
                   field_.elements(), field_.projectiles());
        if (static_cast<int>(times_.frames()) < frames_) return true;
        finish(nullptr);
        return false;
    }

  private:
    void finish(const char* error) {
        char json[512], line[512];
        if (error) {
            std::snprintf(json, sizeof json, "{\"scene\": \"heaviest\", \"error\": \"%s\"}", error);
            std::snprintf(line, sizeof line, "bench: heaviest failed: %s", error);
        } else {
            const bwbench::FrameTimes::Summary r = times_.summary();
            const double intervalMs =
                (emscripten_get_now() - measuredFrom_) / static_cast<double>(r.frames);
            const auto maxCalls = static_cast<unsigned long long>(r.maxDrawCalls);
            std::snprintf(json, sizeof json,
                          "{\"scene\": \"heaviest\", \"frames\": %zu, \"warm_up\": %d, "
                          "\"mean_ms\": %.4f, \"p99_ms\": %.4f, \"draw_calls\": %.2f, "
                          "\"max_draw_calls\": %llu, \"elements\": %.2f, \"projectiles\": %.2f, "
                          "\"interval_ms\": %.4f}",
                          r.frames, bwbench::kWarmUpFrames, r.meanMs, r.p99Ms, r.drawCalls,
                          maxCalls, r.elements, r.projectiles, intervalMs);
            std::snprintf(line, sizeof line,
                          "bench: heaviest mean_ms=%.3f p99_ms=%.3f draw_calls=%.1f "
                          "max_draw_calls=%llu elements=%.1f projectiles=%.1f interval_ms=%.3f "
                          "frames=%zu",
                          r.meanMs, r.p99Ms, r.drawCalls, maxCalls, r.elements, r.projectiles,
                          intervalMs, r.frames);
        }
        bw_game_bench_done(json, line);
    }

    bwbench::GameBenchField field_{*bwbench::findScenario("Heaviest")};
    bwbench::FrameTimes times_;
    int frames_;
    int stepped_ = 0;          // frames since the one that entered the scene
    double measuredFrom_ = 0;  // when the last warm-up frame ended, in page milliseconds
};

constexpr int kBunnyWarmUp = 60;
constexpr int kBunnyFrames = 300;

class WebBunnymark {
  public:
    WebBunnymark(int count, int frames, int warmUp)
        : count_(count), frames_(frames), warmUp_(warmUp) {}
    int count() const { return count_; }

    // False once the run is over.
    bool afterFrame() {
        // The first frame enters the scene.
        if (++stepped_ <= warmUp_ + 1) return true;
        const bw::Director* director = bw::Director::getInstance();
        times_.add(director->getLastFrameSeconds(), director->getRenderStats().drawCalls);
        if (static_cast<int>(times_.frames()) < frames_) return true;
        const bwbench::BunnyTimes::Summary s = times_.summary();
        bw_game_bench_done(bwbench::bunnyJson("ours", count_, s).c_str(),
                           bwbench::bunnyLine("ours", count_, s).c_str());
        return false;
    }

  private:
    int count_;
    int frames_;
    int warmUp_;
    int stepped_ = 0;
    bwbench::BunnyTimes times_;
};

WebGame& game() {
    static WebGame g;
    return g;
}

std::optional<std::string> query(const char* name) {
    char* p = bw_game_query(name);
    if (!p) return std::nullopt;
    std::string s(p);
    std::free(p);
    return s;
}

char* give(const std::string& s) {
    char* out = static_cast<char*>(std::malloc(s.size() + 1));
    std::memcpy(out, s.c_str(), s.size() + 1);
    return out;
}

// The top popup of the running scene: a nested one before the one it sits on.
bw::Node* topPopup() {
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    bw::Node* popup = scene ? scene->getChildByTag(kTagPopup) : nullptr;
    while (popup) {
        bw::Node* inner = popup->getChildByTag(kTagPopup);
        if (!inner) break;
        popup = inner;
    }
    return popup;
}

const char* popupName(bw::Node* popup) {
    if (!popup) return "";
    if (dynamic_cast<PopupChooseWeapon*>(popup)) return "choose_weapon";
    if (dynamic_cast<PopupLevelUp*>(popup)) return "level_up";
    if (dynamic_cast<PopupGameOver*>(popup)) return "game_over";
    if (dynamic_cast<PopupPause*>(popup)) return "pause";
    if (dynamic_cast<PopupConfirm*>(popup)) return "confirm";
    if (dynamic_cast<PopupMore*>(popup)) return "more";
    if (dynamic_cast<PopupPromo*>(popup)) return "promo";
    if (dynamic_cast<PopupBoard*>(popup)) return "board";
    return "other";
}

// Item `i` of a menu, or null.
bw::Node* itemOf(bw::Node* menu, std::size_t i) {
    return menu && i < menu->getChildren().size() ? menu->getChildren()[i] : nullptr;
}

bw::Node* findButton(const std::string& name) {
    bw::Node* popup = topPopup();
    if (auto* p = dynamic_cast<PopupChooseWeapon*>(popup)) {
        // "unlock:N": the unlock button of weapon cell N (0-based) while it is on screen.
        if (name.rfind("unlock:", 0) == 0) return p->getUnlockButton(std::atoi(name.c_str() + 7));
        return name == "go" ? p->getGoButton() : nullptr;
    }
    if (auto* p = dynamic_cast<PopupBoard*>(popup))
        return name == "back" ? p->getBackButton() : nullptr;
    if (auto* p = dynamic_cast<PopupLevelUp*>(popup))
        return name == "ok" ? p->getOkButton() : nullptr;
    if (auto* p = dynamic_cast<PopupOverGame*>(popup)) {
        if (auto* pause = dynamic_cast<PopupPause*>(p)) {
            if (name == "back") return pause->getBackButton();
            if (name == "music") return itemOf(pause->getMenu(1), 1);
            if (name == "sound") return itemOf(pause->getMenu(1), 2);
        }
        if (name == "home") return p->getHomeButton();
        if (name == "leaderboard") return itemOf(p->getServiceMenu(), 0);
        if (name == "more") return itemOf(p->getServiceMenu(), 2);
        return name == "restart" ? p->getRestartButton() : nullptr;
    }
    if (auto* p = dynamic_cast<PopupMore*>(popup))
        return name == "close" ? p->getCloseButton() : nullptr;
    if (auto* p = dynamic_cast<PopupConfirm*>(popup)) {
        if (name == "yes") return p->getYesButton();
        return name == "no" ? p->getNoButton() : nullptr;
    }
    if (popup) return nullptr;
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    bw::Node* layer = scene ? scene->getChildByTag(kTagMainLayer) : nullptr;
    if (auto* menu = dynamic_cast<MainMenu*>(layer)) {
        if (name == "music") return itemOf(menu->getTopMenu(), 0);
        if (name == "sound") return itemOf(menu->getTopMenu(), 1);
        if (name == "leaderboard") return itemOf(menu->getTopMenu(), 2);
        if (name == "rate") return itemOf(menu->getTopMenu(), 3);
        if (name == "more") return itemOf(menu->getTopMenu(), 4);
        if (name == "practice") return menu->getPracticeButton();
        return name == "play" ? menu->getPlayButton() : nullptr;
    }
    if (auto* playing = dynamic_cast<PlayingParent*>(layer))
        return name == "pause" ? playing->getSettingButton() : nullptr;
    if (auto* practice = dynamic_cast<PracticeScreen*>(layer)) {
        if (name == "home") return practice->getHomeButton();
        if (name == "keep") return practice->getKeepButton();
        return name == "forget" ? practice->getForgetButton() : nullptr;
    }
    return nullptr;
}

// A drawing of the shape across `size` points around `centre`, from the first of the shape's
// templates that the game's recognizer reads back as that shape.
std::vector<bw::Vec2> drawShape(int shapeType, bw::Vec2 centre, float size) {
    static const std::vector<DollarRecognizer::GestureTemplate> all =
        DollarRecognizer::GeometricRecognizer::builtInTemplates();
    for (const std::string& name : DollarRecognizer::templateNamesOfType(shapeType)) {
        const auto it =
            std::find_if(all.begin(), all.end(), [&](const auto& t) { return t.name == name; });
        if (it == all.end() || it->points.size() < 2) continue;
        double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
        for (const auto& p : it->points) {
            minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        }
        const double extent = std::max({maxX - minX, maxY - minY, 1e-6});
        std::vector<bw::Vec2> points;
        std::vector<DollarRecognizer::ScenePoint> scene;
        for (const auto& p : it->points) {
            // Template points are y down; the scene is y up.
            const float x =
                centre.x + static_cast<float>((p.x - (minX + maxX) / 2) / extent) * size;
            const float y =
                centre.y - static_cast<float>((p.y - (minY + maxY) / 2) / extent) * size;
            points.emplace_back(x, y);
            scene.push_back({x, y});
        }
        const auto answer = DollarRecognizer::CommonLibTouchRecognizer::uniStrokeRecognizer(scene);
        if (DollarRecognizer::shapeTypeOfName(answer.name) == shapeType) return points;
    }
    return {};
}

// Design points to CSS pixels from the canvas's top-left corner.
struct CssMap {
    bw::Rect visible = bw::Director::getInstance()->getVisibleRect();
    float perPoint = bw::Director::getInstance()->getView()->getCssPixelsPerPoint();
    bw::Rect operator()(const bw::Rect& r) const {
        return bw::Rect((r.getMinX() - visible.getMinX()) * perPoint,
                        (visible.getMaxY() - r.getMaxY()) * perPoint, r.size.width * perPoint,
                        r.size.height * perPoint);
    }
};

// `local` (the node's content rectangle unless given) in the world, as an upright box.
bw::Rect worldBox(const bw::Node* node, std::optional<bw::Rect> local = std::nullopt) {
    const bw::Rect r = local ? *local : bw::Rect(bw::Vec2(0, 0), node->getContentSize());
    bw::Rect box(node->convertToWorldSpace(bw::Vec2(r.getMinX(), r.getMinY())), bw::Size());
    for (const bw::Vec2 c : {bw::Vec2(r.getMaxX(), r.getMinY()), bw::Vec2(r.getMinX(), r.getMaxY()),
                             bw::Vec2(r.getMaxX(), r.getMaxY())})
        box = box.unionWithRect(bw::Rect(node->convertToWorldSpace(c), bw::Size()));
    return box;
}

std::string rectJson(const bw::Rect& r) {
    char text[160];
    std::snprintf(text, sizeof text, "{\"x\": %.2f, \"y\": %.2f, \"w\": %.2f, \"h\": %.2f}",
                  r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

std::string quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        if (c == '"' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) < 0x20) {
            out += ' ';
            continue;
        }
        out += c;
    }
    return out + "\"";
}

// The sprite frames layout() is asked to find on screen, by name.
struct WantedFrames {
    std::vector<std::pair<std::string, bw::SpriteFrame*>> frames;
    explicit WantedFrames(const std::string& list) {
        std::size_t from = 0;
        while (from < list.size()) {
            std::size_t to = list.find(',', from);
            if (to == std::string::npos) to = list.size();
            const std::string name = list.substr(from, to - from);
            if (bw::SpriteFrameCache::getInstance()->hasSpriteFrame(name))
                frames.emplace_back(name, bw::SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
            from = to + 1;
        }
    }
};

// `scrolled`: inside a table view, whose cells pass its edges as it scrolls.
void collectLayout(const bw::Node* node, const CssMap& css, bool menuLive, bool scrolled,
                   std::string& labels, std::string& buttons, const WantedFrames& wanted,
                   std::string& pictures) {
    if (!node || !node->isVisible()) return;
    const std::string mark = scrolled ? ", \"scrolled\": true" : "";
    // A sprite's own picture, or one a node draws reshaped in its own place.
    const auto* sprite = dynamic_cast<const bw::Sprite*>(node);
    std::optional<bw::Rect> drawn;
    if (const auto* pictured = dynamic_cast<const screens::PicturedNode*>(node)) {
        sprite = pictured->getPicture();
        drawn = pictured->getDrawnRect();
    }
    if (sprite) {
        for (const auto& [name, frame] : wanted.frames) {
            if (!sprite->isFrameDisplayed(frame) || sprite->getDisplayedOpacity() == 0) continue;
            // CSS pixels per point of the picture, upright (its words' height).
            const bw::AffineTransform t = node->getNodeToWorldTransform();
            const float scale = std::sqrt(t.c * t.c + t.d * t.d) * css.perPoint;
            char number[32];
            std::snprintf(number, sizeof number, "%.4f", scale);
            if (!pictures.empty()) pictures += ", ";
            pictures += "{\"frame\": " + quoted(name) + ", \"scale\": " + number +
                        ", \"rect\": " + rectJson(css(worldBox(node, drawn))) + mark + "}";
        }
    }
    if (const auto* label = dynamic_cast<const bw::Label*>(node)) {
        if (!label->getString().empty() && label->getDisplayedOpacity() > 0) {
            const float shown = label->getScreenTextSize(label->getNodeToWorldTransform());
            const float drawn = std::max(shown, bw::Label::getMinimumTextSize());
            // A label grown to the least size covers more than its box: grown about its anchor.
            bw::Rect box = worldBox(label);
            if (shown > 0 && drawn > shown) {
                const bw::Size size = label->getContentSize();
                const bw::Vec2 pivot = label->convertToWorldSpace(bw::Vec2(
                    label->getAnchorPoint().x * size.width, label->getAnchorPoint().y * size.height));
                const float grow = drawn / shown;
                box = bw::Rect(pivot.x + (box.getMinX() - pivot.x) * grow,
                               pivot.y + (box.getMinY() - pivot.y) * grow, box.size.width * grow,
                               box.size.height * grow);
            }
            char size[32];
            std::snprintf(size, sizeof size, "%.2f", drawn);
            if (!labels.empty()) labels += ", ";
            labels += "{\"text\": " + quoted(label->getString()) + ", \"size\": " + size +
                      ", \"rect\": " + rectJson(css(box)) + mark + "}";
        }
    }
    if (const auto* menu = dynamic_cast<const bw::Menu*>(node)) menuLive = menu->isEnabled();
    if (const auto* item = dynamic_cast<const bw::MenuItem*>(node)) {
        if (menuLive && item->isEnabled()) {
            if (!buttons.empty()) buttons += ", ";
            std::string rect = rectJson(css(item->getTouchRect()));
            rect.insert(rect.size() - 1, mark);
            buttons += rect;
        }
    }
    scrolled = scrolled || dynamic_cast<const bw::TableView*>(node) != nullptr;
    for (const bw::Node* child : node->getChildren())
        collectLayout(child, css, menuLive, scrolled, labels, buttons, wanted, pictures);
}

std::string layoutJson(const std::string& frames, bool popupOnly) {
    const CssMap css;
    const WantedFrames wanted(frames);
    std::string labels, buttons, pictures;
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    bw::Node* top = popupOnly ? topPopup() : nullptr;
    collectLayout(top ? top : scene, css, false, false, labels, buttons, wanted, pictures);
    std::string coin = "null", score = "null";
    if (auto* playing = scene ? dynamic_cast<PlayingParent*>(scene->getChildByTag(kTagMainLayer)) : nullptr) {
        if (bw::Node* c = playing->getCoin()) coin = rectJson(css(worldBox(c)));
        if (bw::Node* l = playing->getScoreLabel()) score = rectJson(css(worldBox(l)));
    }
    char screen[96];
    std::snprintf(screen, sizeof screen, "{\"w\": %.2f, \"h\": %.2f}",
                  css.visible.size.width * css.perPoint, css.visible.size.height * css.perPoint);
    return std::string("{\"screen\": ") + screen + ", \"labels\": [" + labels +
           "], \"buttons\": [" + buttons + "], \"pictures\": [" + pictures +
           "], \"coin\": " + coin + ", \"score\": " + score + "}";
}

}  // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE char* bw_game_state() {
    GameManager* manager = CommonGame::gManager;
    // A passing message on the weapon choice ("Not enough gold"), "" when none shows.
    std::string note;
    if (auto* choose = dynamic_cast<PopupChooseWeapon*>(topPopup()))
        if (auto* l = dynamic_cast<bw::Label*>(
                choose->getChildByName(PopupChooseWeapon::kNotEnoughGoldName)))
            note = l->getString();
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    bw::Node* layer = scene ? scene->getChildByTag(kTagMainLayer) : nullptr;
    const auto* playing = dynamic_cast<PlayingSword*>(layer);
    const auto* practice = dynamic_cast<PracticeScreen*>(layer);
    const bool lesson = playing && playing->getGuidance() && playing->getGuidance()->isShown();
    char text[640];
    std::snprintf(text, sizeof text,
                  "{\"scene\": %d, \"level\": %d, \"score\": %d, \"life\": %d, \"started\": %s, "
                  "\"over\": %s, \"popup\": \"%s\", \"elements\": %d, \"weapons\": %d, "
                  "\"note\": \"%s\", \"lesson\": %s, \"practised\": %d, \"read\": %d, "
                  "\"reduce_motion\": %s}",
                  static_cast<int>(SceneHandler::sharedSceneHandler()->getCurSceneID()),
                  static_cast<int>(CommonGame::mLevel), static_cast<int>(CommonGame::lCurScore),
                  static_cast<int>(CommonGame::mLifePoint),
                  CommonGame::isStartGame ? "true" : "false", CommonGame::isOver ? "true" : "false",
                  popupName(topPopup()),
                  manager ? static_cast<int>(manager->getArrElements().size()) : 0,
                  manager ? static_cast<int>(manager->getArrWeapons().size()) : 0, note.c_str(),
                  lesson ? "true" : "false", practice ? practice->getPractisedShape() : 0,
                  practice ? practice->getLastReadShape() : 0,
                  Common::isReduceMotion() ? "true" : "false");
    return give(text);
}

// {"x": .., "y": ..} in design points (y up), or null when the screen has no such button or it
// is disabled.
EMSCRIPTEN_KEEPALIVE char* bw_game_button(const char* name) {
    auto* button = dynamic_cast<bw::MenuItem*>(findButton(name ? name : ""));
    if (!button || !button->isEnabled()) return give("null");
    const bw::Size size = button->getContentSize();
    const bw::Vec2 at = button->convertToWorldSpace(bw::Vec2(size.width / 2, size.height / 2));
    char text[96];
    std::snprintf(text, sizeof text, "{\"x\": %.2f, \"y\": %.2f}", at.x, at.y);
    return give(text);
}

// {"shape": n, "element": {"x", "y"}, "points": [[x, y], ...]}: the lowest element's shape drawn
// in the middle of the field, in design points; null when nothing is there to strike.
// {"x", "y", "width", "height"}: what the canvas shows, in design points.
EMSCRIPTEN_KEEPALIVE char* bw_game_view() {
    const bw::Rect v = bw::Director::getInstance()->getVisibleRect();
    char text[160];
    std::snprintf(text, sizeof text, "{\"x\": %.3f, \"y\": %.3f, \"width\": %.3f, \"height\": %.3f}",
                  v.origin.x, v.origin.y, v.size.width, v.size.height);
    return give(text);
}

// {"screen": {w, h}, "labels": [{text, size, rect}], "buttons": [rect], "pictures": [{frame,
// scale, rect}], "coin": rect, "score": rect}: the running scene as the player sees it, in CSS
// pixels from the canvas's top-left corner. Labels are every visible one with text, at the size
// they are drawn; buttons every enabled item of an enabled menu, by the area that takes its
// touches; pictures every visible sprite showing one of the frames named in `frames` (commas
// between), with the CSS pixels one point of the picture takes upright. With `popupOnly`, only
// what the top popup shows (what lies beneath it is dimmed and takes no touch).
EMSCRIPTEN_KEEPALIVE char* bw_game_layout(const char* frames, int popupOnly) {
    return give(layoutJson(frames ? frames : "", popupOnly != 0));
}

EMSCRIPTEN_KEEPALIVE char* bw_game_stroke() {
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    if (auto* practice =
            dynamic_cast<PracticeScreen*>(scene ? scene->getChildByTag(kTagMainLayer) : nullptr)) {
        const int shape = practice->getPractisedShape();
        const bw::Size screen = Common::getScreenSize();
        const std::vector<bw::Vec2> points =
            drawShape(shape, {screen.width * 0.5f, screen.height * 0.5f}, 260);
        const bw::Vec2 at = practice->cellCentre(shape);
        std::string text = "{\"shape\": " + std::to_string(shape) + ", \"element\": {\"x\": " +
                           std::to_string(at.x) + ", \"y\": " + std::to_string(at.y) +
                           "}, \"points\": [";
        char pair[64];
        for (std::size_t i = 0; i < points.size(); ++i) {
            std::snprintf(pair, sizeof pair, "%s[%.2f, %.2f]", i ? ", " : "", points[i].x,
                          points[i].y);
            text += pair;
        }
        return give(text + "]}");
    }
    GameElement* lowest = Autoplay::lowestElement();
    if (!lowest) return give("null");
    const int shape = lowest->getElementShapeType();
    const bw::Size screen = Common::getScreenSize();
    const std::vector<bw::Vec2> points =
        drawShape(shape, {screen.width * 0.5f, screen.height * 0.45f}, 260);
    if (points.empty()) return give("null");
    const bw::Vec2 at = lowest->getSpriteElement()->getPosition();
    std::string text = "{\"shape\": " + std::to_string(shape) +
                       ", \"element\": {\"x\": " + std::to_string(at.x) +
                       ", \"y\": " + std::to_string(at.y) + "}, \"points\": [";
    char pair[64];
    for (std::size_t i = 0; i < points.size(); ++i) {
        std::snprintf(pair, sizeof pair, "%s[%.2f, %.2f]", i ? ", " : "", points[i].x, points[i].y);
        text += pair;
    }
    return give(text + "]}");
}
}

namespace {

// WebGL, or with &renderer=null the null renderer counting draw calls as natively.
std::unique_ptr<bw::Renderer> benchRenderer(bool null) {
    if (!null) return std::make_unique<bw::Gles2Renderer>();
    auto r = std::make_unique<bw::NullRenderer>();
    r->setKeepGeometry(false);
    r->takeRectQuads(true);  // as the WebGL 2 backend takes them
    return r;
}

// ?bench[=N]: the benchmarks' field in place of the game (see the top of the file).
int runBench(const std::string& arg) {
    const long asked = std::strtol(arg.c_str(), nullptr, 10);
    const int frames =
        asked > 0 ? static_cast<int>(std::min<long>(asked, kBenchMaxFrames)) : kBenchFrames;
    static WebBench bench(frames);
    bwhost::WebHostDesc desc;
    desc.hostCallback = &Java_com_tarnvale_source_CWrapper_nativeCallback;
    desc.answerHostCall = &KeptGameService::answer;
    desc.makeApplication = [] {
        bw::setLogSink([](std::string_view) {});  // as natively: the game logs nothing meanwhile
        return std::make_unique<bwbench::GameBenchApp>();
    };
    desc.makeRenderer = [] { return benchRenderer(query("renderer").value_or("") == "null"); };
    desc.beforeFrame = [] { bench.beforeFrame(); };
    desc.afterFrame = [] { return bench.afterFrame(); };
    desc.fixedStep = bwbench::kFrameSeconds;
    desc.memoryStore = true;
    desc.silent = true;
    return bwhost::runWebHost(desc);
}

// ?bunnymark=N[&frames=F]: the bunnymark in place of the game (see the top of the file).
int runBunnymark(const std::string& countArg) {
    const long count = std::strtol(countArg.c_str(), nullptr, 10);
    long frames = kBunnyFrames, warmUp = kBunnyWarmUp;
    if (const auto f = query("frames")) frames = std::strtol(f->c_str(), nullptr, 10);
    if (const auto w = query("warmup")) warmUp = std::strtol(w->c_str(), nullptr, 10);
    static WebBunnymark mark(static_cast<int>(std::clamp<long>(count, 1, 1'000'000)),
                             static_cast<int>(std::clamp<long>(frames, 1, kBenchMaxFrames)),
                             static_cast<int>(std::clamp<long>(warmUp, 0, kBenchMaxFrames)));
    bwhost::WebHostDesc desc;
    desc.makeApplication = [] {
        bw::setLogSink([](std::string_view) {});
        return std::make_unique<bwbench::BunnyApp>(mark.count());
    };
    desc.makeRenderer = [] { return benchRenderer(query("renderer").value_or("") == "null"); };
    desc.afterFrame = [] { return mark.afterFrame(); };
    desc.fixedStep = 1.0 / 60;
    desc.memoryStore = true;
    desc.silent = true;
    return bwhost::runWebHost(desc);
}

}  // namespace

int main() {
    bw_game_expose();
    if (const auto b = query("bench")) return runBench(*b);
    if (const auto n = query("bunnymark")) return runBunnymark(*n);
    std::optional<std::uint32_t> seed;
    // A value that is not one is said on the console (always, however quiet the log) and left
    // out, as a bad flag would be.
    if (const auto s = query("seed"); s && !s->empty()) {
        if (const auto n = bw::parseWholeNumber(*s, 0, 4294967295LL)) {
            seed = static_cast<std::uint32_t>(*n);
        } else {
            std::fprintf(stderr, "%s; playing with a seed of its own\n",
                         bw::wholeNumberError("?seed", *s, 0, 4294967295LL).c_str());
        }
    }
    if (const auto a = query("autoplay")) {
        float accuracy = 1.0f;
        if (!a->empty()) {
            char* end = nullptr;
            const float given = std::strtof(a->c_str(), &end);
            const bool plain = a->find_first_not_of("0123456789.") == std::string::npos;
            if (plain && end && *end == '\0' && given >= 0.0f && given <= 1.0f) {
                accuracy = given;
            } else {
                std::fprintf(stderr,
                             "?autoplay wants a number from 0 to 1, not '%s'; playing at 1\n",
                             a->c_str());
            }
        }
        if (!seed) seed = static_cast<std::uint32_t>(emscripten_get_now());
        game().bot =
            std::make_unique<Autoplay>(AutoplayDesc{std::clamp(accuracy, 0.0f, 1.0f), *seed});
    }

    bwhost::WebHostDesc desc;
    desc.hostCallback = &Java_com_tarnvale_source_CWrapper_nativeCallback;
    desc.answerHostCall = &KeptGameService::answer;
    desc.makeApplication = [seed] { return std::make_unique<GameApp>(seed); };
    desc.onReduceMotion = [](bool on) { Common::setReduceMotion(on); };
    desc.makeRenderer = [] { return std::make_unique<bw::Gles2Renderer>(); };
    desc.beforeFrame = [] {
        if (game().bot) game().bot->beforeFrame();
    };
    return bwhost::runWebHost(desc);
}
