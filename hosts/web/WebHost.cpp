// Emscripten + WebGL. All host state lives in one struct; html5.h stays inside this file.
#include "hosts/web/WebHost.h"

#include <GLES2/gl2.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/HostMethods.h"
#include "engine/Log.h"
#include "engine/View.h"
#include "engine/backends/webaudio/WebAudio.h"
#include "hosts/FramePacer.h"
#include "hosts/HostLinks.h"
#include "hosts/HostMethodTable.h"
#include "hosts/PixelRatioWatch.h"
#include "hosts/web/WebStore.h"

// Page glue. The browser's back reaches the game through a guard entry in the history: going
// back from it raises the back key instead of leaving the page. Browsers skip history entries
// made without a user gesture when going back, so the guard is put (back) in place by the next
// touch, click or key. pagehide is the background hook, like a hidden page.
// clang-format off
EM_JS(void, bw_web_install_page_hooks, (const char* selector), {
    // This page's own guard (a reload keeps the entries of the page before it).
    var mine = String(Date.now()) + Math.random();
    var guarded = false;
    var guard = function() {
        if (guarded) return;
        try {
            history.pushState({brightwick : mine}, "");
            guarded = true;
        } catch (e) {
        }
    };
    ["pointerup", "touchend", "mousedown", "keydown"].forEach(function(t) {
        window.addEventListener(t, guard, {capture : true, passive : true});
    });
    window.addEventListener("popstate", function(e) {
        if (e.state && e.state.brightwick === mine) {  // forward onto the guard again
            guarded = true;
            return;
        }
        guarded = false;
        Module._bw_web_back();
    });
    window.addEventListener("pagehide", function() { Module._bw_web_pagehide(); });
    // A lost WebGL context (a phone short of GPU memory, a GPU reset) takes every texture,
    // buffer and shader with it. The game is saved and held still as if hidden; once the
    // browser gives a context back, the page loads again and the saved game comes back on it.
    var canvas = document.querySelector(UTF8ToString(selector));
    if (canvas) {
        canvas.addEventListener("webglcontextlost", function(e) {
            e.preventDefault();  // ask for the context back
            Module._bw_web_context_lost();
        });
        canvas.addEventListener("webglcontextrestored", function() { location.reload(); });
    }
    // For tests and the page: frames drawn so far.
    window.bwFrames = function() { return Module._bw_web_frames(); };
});
// Touches on the canvas, every changed finger of an event as one list, as fractions of the
// canvas's width and height from its top-left corner (measured at the event, so a canvas resized
// since the last frame still maps right; and finer than a CSS pixel, as fingers move).
EM_JS(void, bw_web_install_touches, (const char* selector), {
    var c = document.querySelector(UTF8ToString(selector));
    if (!c) return;
    var phases = {touchstart : 0, touchmove : 1, touchend : 2, touchcancel : 3};
    var on = function(e) {
        e.preventDefault();  // no emulated mouse, no scroll, no long-press menu
        var r = c.getBoundingClientRect();
        var list = e.changedTouches;
        for (var i = 0; i < list.length; ++i) {
            var t = list[i];
            Module._bw_web_touch_add(1 + (t.identifier & 0x3fffffff),
                                     (t.clientX - r.left) / (r.width || 1),
                                     (t.clientY - r.top) / (r.height || 1));
        }
        Module._bw_web_touch_post(phases[e.type]);
    };
    for (var k in phases) c.addEventListener(k, on, {passive : false});
});
// The first frame is on the canvas: the page drops its loading screen.
EM_JS(void, bw_web_first_frame, (), {
    window.bwFirstFrameAt = performance.now();
    if (window.brightwickPage && window.brightwickPage.started) window.brightwickPage.started();
});
EM_JS(void, bw_web_ended, (), {
    if (window.brightwickPage && window.brightwickPage.ended) window.brightwickPage.ended();
});
// A host method: to the page's window.brightwickHost.<name>(...) when it has one (true), else
// false and the game's log says it. Arguments arrive joined by the unit separator.
EM_JS(int, bw_web_host_call, (const char* name, const char* joined), {
    var n = UTF8ToString(name), text = UTF8ToString(joined);
    var args = text.length ? text.split(String.fromCharCode(31)) : [];
    var host = window.brightwickHost;
    if (!host || typeof host[n] !== "function") return false;
    try { host[n].apply(host, args); } catch (e) { console.warn("brightwickHost." + n + " failed:", e); }
    return true;
});
// Whether the page's address asks for `name` (?name or ?name=...).
EM_JS(int, bw_web_page_asks, (const char* name), {
    try {
        return new URLSearchParams(location.search).has(UTF8ToString(name));
    } catch (e) {
        return false;
    }
});
// Whether the page takes a host method itself.
EM_JS(int, bw_web_page_has, (const char* name), {
    var host = window.brightwickHost;
    return host && typeof host[UTF8ToString(name)] === "function" ? 1 : 0;
});
// A web address in a new tab, cut off from this page (no window.opener).
EM_JS(void, bw_web_open_tab, (const char* address), {
    var w = window.open(UTF8ToString(address), "_blank", "noopener,noreferrer");
    if (!w) console.log("host: the browser did not open " + UTF8ToString(address));
});
// prefers-reduced-motion: now (1 or 0), and _bw_web_reduce_motion(on) whenever it changes.
EM_JS(int, bw_web_watch_reduce_motion, (), {
    if (!window.matchMedia) return 0;
    var query = window.matchMedia("(prefers-reduced-motion: reduce)");
    var tell = function(e) { Module._bw_web_reduce_motion(e.matches ? 1 : 0); };
    if (query.addEventListener) query.addEventListener("change", tell);
    else if (query.addListener) query.addListener(tell);
    return query.matches ? 1 : 0;
});
// Counts the changes of the canvas's CSS size (a ResizeObserver), so that the frame loop asks
// for the size, which makes the browser lay the page out, only after one; -1 where the browser
// cannot tell (the size is then read every frame).
EM_JS(void, bw_web_watch_canvas, (const char* selector), {
    Module.bwCanvasChanges = -1;
    var c = document.querySelector(UTF8ToString(selector));
    if (!c || typeof ResizeObserver !== "function") return;
    Module.bwCanvasChanges = 1;
    new ResizeObserver(function() { Module.bwCanvasChanges++; }).observe(c);
    window.addEventListener("resize", function() { Module.bwCanvasChanges++; });
});
EM_JS(int, bw_web_canvas_changes, (), { return Module.bwCanvasChanges; });
// One line of the game's log on the console (only with ?verbose).
EM_JS(void, bw_web_log, (const char* line), { console.log(UTF8ToString(line)); });
// The canvas's top-left corner in the page's client coordinates.
EM_JS(void, bw_web_canvas_origin, (const char* selector, double* left, double* top), {
    var c = document.querySelector(UTF8ToString(selector));
    var r = c ? c.getBoundingClientRect() : { left: 0, top: 0 };
    HEAPF64[left >> 3] = r.left;
    HEAPF64[top >> 3] = r.top;
});
EM_JS(void, bw_web_no_webgl, (), {
    if (window.brightwickPage && window.brightwickPage.noWebGL)
        window.brightwickPage.noWebGL();
    else
        console.error("brightwick: this browser offers no WebGL");
});
// clang-format on

namespace bwhost {

namespace {

constexpr double kMaxPixelRatio = 2.0;

struct Host {
    const char* canvas = "#canvas";
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    std::unique_ptr<bw::Renderer> renderer;
    std::unique_ptr<bw::Application> app;
    HostEventCallback hostCallback = nullptr;
    std::unique_ptr<bw::KeyValueStore> store;
    std::unique_ptr<bw::WebAudio> audio;
    int bufferWidth = 0, bufferHeight = 0;
    int canvasChangesSeen = 0;
    double pixelRatio = 0;  // drawing-buffer pixels per CSS pixel; 0 until the first frame
    PixelRatioWatch ratioWatch;
    double cssWidth = 1, cssHeight = 1;
    std::function<void()> beforeFrame;
    std::function<bool()> afterFrame;
    HostCallAnswer answerHostCall;
    std::function<void(bool)> onReduceMotion;
    double fixedStep = 0;
    std::vector<bw::TouchPoint> touches;  // the fingers of the touch event being read
    bool mouseDown = false;
    bool inBackground = false;
    bool contextLost = false;  // until the page reloads
    bool firstFrameDrawn = false;
    bool endSaid = false;
    FramePacer pacer;
};

Host& host() {
    static Host h;
    return h;
}

bw::Director* director() {
    return bw::Director::getInstance();
}

// Keeps the drawing buffer at the canvas's CSS size times the pixel ratio: the device's, at
// most kMaxPixelRatio (a phone's third device pixel adds fill work, not detail the art has),
// and lower while the frames come too slowly (PixelRatioWatch).
void syncCanvasSize(Host& h, bool force = false) {
    const int changes = bw_web_canvas_changes();
    if (!force && changes >= 0 && changes == h.canvasChangesSeen) return;
    h.canvasChangesSeen = changes;
    double cw = 0, ch = 0;
    emscripten_get_element_css_size(h.canvas, &cw, &ch);
    if (cw < 1 || ch < 1) return;
    const double device = std::max(1.0, emscripten_get_device_pixel_ratio());
    if (h.pixelRatio <= 0) h.pixelRatio = std::min(device, kMaxPixelRatio);
    const double dpr = std::min(h.pixelRatio, device);
    const int bw = static_cast<int>(std::lround(cw * dpr));
    const int bh = static_cast<int>(std::lround(ch * dpr));
    h.cssWidth = cw;
    h.cssHeight = ch;
    if (bw == h.bufferWidth && bh == h.bufferHeight) return;
    h.bufferWidth = bw;
    h.bufferHeight = bh;
    emscripten_set_canvas_element_size(h.canvas, bw, bh);
    if (bw::View* view = director()->getView()) {
        view->setFrameSize(bw::Size(static_cast<float>(bw), static_cast<float>(bh)));
        view->setFramePixelsPerCssPixel(static_cast<float>(bw / cw));
    }
    glViewport(0, 0, bw, bh);
    if (h.renderer) h.renderer->setWindowPixels(bw, bh);
}

// A point relative to the canvas in CSS pixels, in drawing-buffer pixels.
bw::Vec2 toFrame(const Host& h, double x, double y) {
    return {static_cast<float>(x * h.bufferWidth / h.cssWidth),
            static_cast<float>(y * h.bufferHeight / h.cssHeight)};
}

void enterBackground(Host& h) {
    if (h.inBackground || !h.app) return;
    h.inBackground = true;
    h.app->applicationDidEnterBackground();
}

void enterForeground(Host& h) {
    if (!h.inBackground || !h.app || h.contextLost) return;
    h.inBackground = false;
    h.app->applicationWillEnterForeground();
}

// A touch event from the page: its changed fingers (at fractions of the canvas), then the phase.
void addTouch(Host& h, int id, double fx, double fy) {
    h.touches.push_back(
        {id, {static_cast<float>(fx * h.bufferWidth), static_cast<float>(fy * h.bufferHeight)}});
}

void postTouches(Host& h, int phase) {
    static constexpr bw::TouchPhase kPhases[] = {bw::TouchPhase::Began, bw::TouchPhase::Moved,
                                                 bw::TouchPhase::Ended, bw::TouchPhase::Cancelled};
    if (phase >= 0 && phase < 4 && !h.touches.empty())
        director()->postTouches(kPhases[phase], h.touches);
    h.touches.clear();
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* data) {
    Host& h = *static_cast<Host*>(data);
    if (e->button != 0 && type != EMSCRIPTEN_EVENT_MOUSEMOVE) return EM_FALSE;
    // Moves and the release are heard on the document, so a drag may leave the canvas; every
    // position is measured from the canvas's own corner (an event's target may be the page).
    double left = 0, top = 0;
    bw_web_canvas_origin(h.canvas, &left, &top);
    const bw::Vec2 at = toFrame(h, e->clientX - left, e->clientY - top);
    switch (type) {
        case EMSCRIPTEN_EVENT_MOUSEDOWN:
            h.mouseDown = true;
            director()->postTouches(bw::TouchPhase::Began, {{0, at}});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEMOVE:
            if (!h.mouseDown) return EM_FALSE;
            director()->postTouches(bw::TouchPhase::Moved, {{0, at}});
            return EM_TRUE;
        case EMSCRIPTEN_EVENT_MOUSEUP:
            if (!h.mouseDown) return EM_FALSE;
            h.mouseDown = false;
            director()->postTouches(bw::TouchPhase::Ended, {{0, at}});
            return EM_TRUE;
        default:
            return EM_FALSE;
    }
}

// Browser events arrive between animation frames, so the game hears its host event there.
void backKey(Host& h, bool pressed) {
    if (h.hostCallback) {
        if (pressed) raiseHostEvent(h.hostCallback, kHostEventBack);
    } else {
        director()->postKey(bw::KeyCode::Back, pressed);
    }
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* data) {
    if (std::strcmp(e->key, "Escape") != 0 && std::strcmp(e->key, "GoBack") != 0) return EM_FALSE;
    if (e->repeat) return EM_TRUE;
    backKey(*static_cast<Host*>(data), type == EMSCRIPTEN_EVENT_KEYDOWN);
    return EM_TRUE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* data) {
    Host& h = *static_cast<Host*>(data);
    if (e->hidden)
        enterBackground(h);
    else
        enterForeground(h);
    return EM_TRUE;
}

void forwardHostCall(const std::string& name, const std::vector<std::string>& args) {
    Host& h = host();
    if (!bw_web_page_has(name.c_str())) {
        if (name == "openURL") {
            const std::string address =
                browserAddress(args.empty() ? std::string() : args[0], BW_STORE_WEB_PAGE);
            bw::logMessage("host: openURL %s", args.empty() ? "" : args[0].c_str());
            if (!address.empty()) bw_web_open_tab(address.c_str());
            return;
        }
        if (h.answerHostCall && h.answerHostCall(name, args)) {
            std::string line = "host: " + name;
            for (const std::string& a : args) line += " " + a;
            bw::logMessage("%s", line.c_str());
            return;
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) joined += '\x1f';
        joined += args[i];
    }
    if (bw_web_host_call(name.c_str(), joined.c_str())) return;
    std::string line = "host: " + name;
    for (const std::string& a : args) line.append(" ").append(a);
    bw::logMessage("%s", line.c_str());
}

// Called at every display refresh; the game steps at its own animation interval, so a 120 or
// 144 Hz screen runs it at the same pace as a 60 Hz one.
void frame(void* data) {
    Host& h = *static_cast<Host*>(data);
    bw::Director* d = director();
    if (d->isEnded() && !h.endSaid) {
        h.endSaid = true;
        bw_web_ended();
    }
    if (!d->isAnimating() || d->isEnded()) {
        h.pacer.reset();
        return;
    }
    FramePacer::Step step{true, h.fixedStep};
    if (h.fixedStep <= 0) {
        step = h.pacer.onRefresh(emscripten_get_now() / 1000.0, d->getAnimationInterval());
        if (!step.run) return;  // nothing drawn: the page keeps showing the last picture
    }
    const double factor = h.fixedStep <= 0 && h.pixelRatio > 1
                              ? h.ratioWatch.onFrame(emscripten_get_now(),
                                                     1000.0 * d->getLastFrameSeconds())
                              : 1.0;
    if (factor < 1.0) {
        h.pixelRatio = std::max(1.0, h.pixelRatio * factor);
        bw::logMessage(">>> frames come slowly: drawing at %.2f pixels per CSS pixel", h.pixelRatio);
        syncCanvasSize(h, true);
    } else {
        syncCanvasSize(h);
    }
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    if (h.beforeFrame) h.beforeFrame();
    d->stepFrame(static_cast<float>(step.dt));
    if (!h.firstFrameDrawn) {
        h.firstFrameDrawn = true;
        bw_web_first_frame();
    }
    if (h.afterFrame && !h.afterFrame()) emscripten_cancel_main_loop();
}

}  // namespace

int runWebHost(const WebHostDesc& desc) {
    Host& h = host();
    h.canvas = desc.canvas;
    h.hostCallback = desc.hostCallback;
    h.beforeFrame = desc.beforeFrame;
    h.afterFrame = desc.afterFrame;
    h.answerHostCall = desc.answerHostCall;
    h.fixedStep = desc.fixedStep;
    h.onReduceMotion = desc.onReduceMotion;
    if (h.onReduceMotion) h.onReduceMotion(bw_web_watch_reduce_motion() != 0);
    // The game's log reaches the console only when the page asks for it with ?verbose.
    if (bw_web_page_asks("verbose"))
        bw::setLogSink([](std::string_view line) { bw_web_log(std::string(line).c_str()); });
    else
        bw::setLogSink([](std::string_view) {});

    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_TRUE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    // ?webgl1 takes the WebGL 1 context a browser without WebGL 2 would give (for the tests).
    attrs.majorVersion = bw_web_page_asks("webgl1") ? 1 : 2;
    h.context = emscripten_webgl_create_context(h.canvas, &attrs);
    if (h.context <= 0 && attrs.majorVersion == 2) {
        attrs.majorVersion = 1;
        h.context = emscripten_webgl_create_context(h.canvas, &attrs);
    }
    if (h.context <= 0) {
        bw_web_no_webgl();
        return 1;
    }
    emscripten_webgl_make_context_current(h.context);
    bw::logMessage(">>> WebGL %d context", attrs.majorVersion);

    if (desc.memoryStore)
        h.store = std::make_unique<bw::MemoryStore>();
    else
        h.store = std::make_unique<WebStore>();
    bw::KeyValueStore::setInstance(h.store.get());
    if (!desc.silent) {
        h.audio = std::make_unique<bw::WebAudio>();
        bw::AudioEngine::setInstance(h.audio.get());
    }
    registerHostMethods(forwardHostCall);
    // The content is in the preloaded file system at its root.
    bw::FileUtils::getInstance()->setResourceRoot("/");

    director()->setView(bw::View::create("Brightwick", bw::Size(768, 1024)));
    bw_web_watch_canvas(h.canvas);
    syncCanvasSize(h, true);
    if (desc.makeRenderer) h.renderer = desc.makeRenderer();
    if (h.renderer) h.renderer->setWindowPixels(h.bufferWidth, h.bufferHeight);
    director()->setRenderer(h.renderer.get());

    bw_web_install_touches(h.canvas);
    emscripten_set_mousedown_callback(h.canvas, &h, EM_TRUE, onMouse);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &h, EM_TRUE, onMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, &h, EM_TRUE, onMouse);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &h, EM_TRUE, onKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, &h, EM_TRUE, onKey);
    emscripten_set_visibilitychange_callback(&h, EM_TRUE, onVisibility);
    bw_web_install_page_hooks(h.canvas);

    h.app = desc.makeApplication ? desc.makeApplication() : nullptr;
    if (!h.app || !h.app->applicationDidFinishLaunching()) {
        bw::logMessage(">>> the application did not start");
        return 1;
    }
    emscripten_set_main_loop_arg(frame, &h, 0, 1);
    return 0;
}

}  // namespace bwhost

// Called by the page glue.
extern "C" {
EMSCRIPTEN_KEEPALIVE void bw_web_back() {
    bwhost::backKey(bwhost::host(), true);
    bwhost::backKey(bwhost::host(), false);
}
EMSCRIPTEN_KEEPALIVE void bw_web_touch_add(int id, double fx, double fy) {
    bwhost::addTouch(bwhost::host(), id, fx, fy);
}
EMSCRIPTEN_KEEPALIVE void bw_web_touch_post(int phase) {
    bwhost::postTouches(bwhost::host(), phase);
}
EMSCRIPTEN_KEEPALIVE void bw_web_reduce_motion(int on) {
    bwhost::Host& h = bwhost::host();
    if (h.onReduceMotion) h.onReduceMotion(on != 0);
}
EMSCRIPTEN_KEEPALIVE void bw_web_pagehide() {
    bwhost::enterBackground(bwhost::host());
}
EMSCRIPTEN_KEEPALIVE void bw_web_context_lost() {
    bwhost::Host& h = bwhost::host();
    bw::logMessage("host: the WebGL context was lost");
    bwhost::enterBackground(h);
    h.contextLost = true;
}
// Frames drawn so far (the page and the browser test read it).
EMSCRIPTEN_KEEPALIVE double bw_web_frames() {
    return static_cast<double>(bw::Director::getInstance()->getTotalFrames());
}
}
