// Autoplay: see the header.
#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>

#include "engine/Menu.h"
#include "engine/Scene.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "gameplay/GameManager.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/GeometricRecognizer.h"
#include "recognizer/ShapeTypes.h"
#include "screens/MainMenu.h"
#include "screens/PopupChooseWeapon.h"
#include "screens/PopupConfirm.h"
#include "screens/PopupGameOver.h"
#include "screens/PopupLevelUp.h"
#include "screens/PopupMore.h"
#include "screens/PopupPause.h"
#include "screens/SceneHandler.h"

namespace {

// Plays the game by posting touches, one frame's worth at a time. beforeFrame() first empties the
// queue of prepared frames, then counts down a pause, and only when both are spent calls decide(),
// which looks at the top popup or the current scene. From there tap() or drawStroke() fills queue_
// and sets the pause that follows it, or a bare wait() puts off the next look. The random choices
// come from rng_, so for the same run of screens the seed settles them.
constexpr int kTagPopup = 10;

// The top popup of the running scene: a nested one before the one it sits on.
bw::Node* topPopup(bw::Scene* scene) {
    bw::Node* popup = scene->getChildByTag(kTagPopup);
    // Goes down one level at a time and ends at the innermost popup. With no popup on the scene
    // the result is null, and decide() turns to the scene itself.
    while (popup) {
        bw::Node* inner = popup->getChildByTag(kTagPopup);
        if (!inner) break;
        popup = inner;
    }
    return popup;
}

// Built on the first call and kept for the rest of the run, so the pointer makeStroke() takes into
// it stays valid.
const std::vector<DollarRecognizer::GestureTemplate>& templates() {
    static const std::vector<DollarRecognizer::GestureTemplate> all =
        DollarRecognizer::GeometricRecognizer::builtInTemplates();
    return all;
}

}  // namespace

// The XOR keeps this generator from starting on the very number that may also seed the game:
// desktop_main.cpp gives one seed to both.
Autoplay::Autoplay(const AutoplayDesc& desc) : desc_(desc), rng_(desc.seed ^ 0x5eedb07u) {}

void Autoplay::beforeFrame() {
    bw::Director* director = bw::Director::getInstance();
    if (next_ < queue_.size()) {
        for (const Event& e : queue_[next_])
            director->postTouchesInDesign(e.phase, {bw::TouchPoint{kTouchId, e.position}});
        if (++next_ == queue_.size()) {
            queue_.clear();
            next_ = 0;
        }
        // Posting a frame leaves wait_ alone, so a pause runs in full after the finger lifts.
        // After a tap, two calls post Began and Ended, twelve count wait_ down to 0, and the
        // fifteenth decides again.
        return;
    }
    if (wait_ > 0) {
        --wait_;
        return;
    }
    decide();
}

void Autoplay::decide() {
    bw::Director* director = bw::Director::getInstance();
    bw::Scene* scene = director->getRunningScene();
    // While another scene is due, the running one is about to go, so a touch aimed at it would be
    // wasted; look again after skipping one frame.
    if (!scene || director->getNextScene()) return wait(1);
    if (bw::Node* popup = topPopup(scene)) {
        // An open popup keeps decide() away from the scene below it, even when handlePopup() has
        // nothing to tap yet.
        if (!handlePopup(popup)) wait(5);
        return;
    }
    switch (SceneHandler::sharedSceneHandler()->getCurSceneID()) {
        case SceneHandler::kSceneMainMenu:
            if (auto* menu = dynamic_cast<MainMenu*>(scene->getChildByTag(kTagMainLayer)))
                return tap(menu->getPlayButton());
            return wait(10);
        case SceneHandler::kScenePlaying:
            if (CommonGame::gManager && CommonGame::isStartGame && !CommonGame::isOver)
                return drawStroke();
            return wait(5);
        default:
            return wait(10);
    }
}

// Tries each popup type in turn and taps the button that moves the game on. True means tap() has
// set the next pause, even for a null button, and decide() must not overwrite it; false asks
// decide() for its short wait.
bool Autoplay::handlePopup(bw::Node* popup) {
    if (auto* choose = dynamic_cast<PopupChooseWeapon*>(popup)) {
        if (choose->getGoButton() && !choose->getGoButton()->isEnabled())
            choose->setSelectedWeaponIndex(0);  // a locked last choice: fall back to the first
        tap(choose->getGoButton());
        return true;
    }
    if (auto* levelUp = dynamic_cast<PopupLevelUp*>(popup)) {
        if (CommonGame::mBonusPoint > 0) {
            // Spread the points: attack first, then max life, speed and range in turn.
            static const PopupLevelUp::Stat order[] = {PopupLevelUp::kAttack,
                                                       PopupLevelUp::kMaxLife, PopupLevelUp::kSpeed,
                                                       PopupLevelUp::kRange};
            // The points added so far choose the next stat: a sum of 0 gives attack, and 5 gives 5
            // % 4 = 1, max life. Each visit taps one plus button, and OK is tapped once
            // mBonusPoint is no longer above zero.
            const int spent = levelUp->getAdded(PopupLevelUp::kAttack) +
                              levelUp->getAdded(PopupLevelUp::kMaxLife) +
                              levelUp->getAdded(PopupLevelUp::kSpeed) +
                              levelUp->getAdded(PopupLevelUp::kRange);
            tap(levelUp->getPlusButton(order[spent % 4]));
        } else {
            ++levelUps_;
            tap(levelUp->getOkButton());
        }
        return true;
    }
    if (auto* gameOver = dynamic_cast<PopupGameOver*>(popup)) {
        // Let the gold count up, as a player would watch it, then play again.
        if (lastGameOver_ != popup) {
            // A popup other than the last one seen starts a new count and adds one to gameOvers_.
            // The stored pointer is only compared, not followed, so it may outlive its popup.
            lastGameOver_ = popup;
            gameOverSeen_ = 0;
            ++gameOvers_;
        }
        // Counts looks, not frames. Returning false makes decide() wait 5, so looks come six
        // frames apart and the first restart tap falls on the 90th, 89 * 6 = 534 frames after the
        // first look.
        if (++gameOverSeen_ < 90) return false;
        tap(gameOver->getRestartButton());
        return true;
    }
    if (auto* pause = dynamic_cast<PopupPause*>(popup)) {
        ++popupsClosed_;
        tap(pause->getBackButton());
        return true;
    }
    if (auto* confirm = dynamic_cast<PopupConfirm*>(popup)) {
        ++popupsClosed_;
        tap(confirm->getNoButton());
        return true;
    }
    if (auto* more = dynamic_cast<PopupMore*>(popup)) {
        ++popupsClosed_;
        tap(more->getCloseButton());
        return true;
    }
    if (auto* promo = dynamic_cast<PopupPromo*>(popup)) {
        ++popupsClosed_;
        tap(promo->getNoButton());
        return true;
    }
    return false;
}

void Autoplay::tap(bw::Node* button) {
    if (!button) return wait(10);
    const bw::Size size = button->getContentSize();
    // Half the content size is the middle in the button's own coordinates; the conversion takes in
    // where its parents place it.
    const bw::Vec2 centre = button->convertToWorldSpace(bw::Vec2(size.width / 2, size.height / 2));
    // Press and release go in separate frames, so the game runs a frame with the finger down.
    queue_ = {{{bw::TouchPhase::Began, centre}}, {{bw::TouchPhase::Ended, centre}}};
    next_ = 0;
    wait(12);  // the screen answers before the next look
}

GameElement* Autoplay::lowestElement() {
    GameManager* manager = CommonGame::gManager;
    if (!manager) return nullptr;
    GameElement* lowest = nullptr;
    for (const auto& element : manager->getArrElements()) {
        bw::Sprite* sprite = element->getSpriteElement();
        if (!sprite || !sprite->isVisible() || element->getIsOnRemove()) continue;
        // The scene's y axis points up, so the smallest y is the lowest. The comparison is strict:
        // of two elements at the same height, the earlier in the array is kept.
        if (!lowest || sprite->getPositionY() < lowest->getSpriteElement()->getPositionY())
            lowest = element.get();
    }
    return lowest;
}

void Autoplay::drawStroke() {
    GameElement* lowest = lowestElement();
    if (!lowest) return wait(6);

    int shape = lowest->getElementShapeType();
    // The draw lies between 0 and 1, so an accuracy of 0.8 keeps the target's shape in about eight
    // strokes out of ten, and 0 in none.
    if (std::uniform_real_distribution<float>(0, 1)(rng_) >= desc_.accuracy) {
        // Draws from one type fewer than there are, then steps over the target. With a target of
        // 3, a draw of 2 stays 2 and a draw of 3 becomes 4, so the other types are equally likely
        // without drawing again.
        const int other =
            std::uniform_int_distribution<int>(1, DollarRecognizer::kShapeTypeCount - 1)(rng_);
        shape = other >= shape ? other + 1 : other;  // any shape but the target's
    }
    const std::vector<bw::Vec2> points = makeStroke(shape);
    if (points.size() < 2) return wait(6);

    // What the recognizer will make of it (the same answer the game gets).
    std::vector<DollarRecognizer::ScenePoint> scene;
    for (const bw::Vec2& p : points) scene.push_back({p.x, p.y});
    const auto answer = DollarRecognizer::CommonLibTouchRecognizer::uniStrokeRecognizer(scene);
    ++strokes_;
    // Compared with the shape drawn, not the target's, so a deliberate miss that reads well counts
    // too. The answer feeds the counter only; the stroke is posted whatever it says.
    if (DollarRecognizer::shapeTypeOfName(answer.name) == shape) ++recognised_;

    // The finger's pace: the whole stroke over 0.2 to 0.5 s.
    const int frames = std::uniform_int_distribution<int>(12, 30)(rng_);
    // Rounds up, so the moves fit in the chosen frames. For 64 points over 20 frames this is (64 +
    // 19) / 20 = 4; the 62 inner points then fill 16 frames, 18 with the press and the release.
    const std::size_t perFrame = std::max<std::size_t>(1, (points.size() + frames - 1) / frames);
    queue_.clear();
    queue_.push_back({{bw::TouchPhase::Began, points.front()}});
    Frame frame;
    // The first and last points are left out, as they go out as Began and Ended.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        frame.push_back({bw::TouchPhase::Moved, points[i]});
        if (frame.size() == perFrame) {
            queue_.push_back(std::move(frame));
            // A moved-from vector holds an unspecified value, so it is cleared before being filled
            // again.
            frame.clear();
        }
    }
    if (!frame.empty()) queue_.push_back(std::move(frame));
    queue_.push_back({{bw::TouchPhase::Ended, points.back()}});
    next_ = 0;
    // A breath between strokes, past the quarter second the game waits before it reads one.
    wait(std::uniform_int_distribution<int>(18, 40)(rng_));
}

// Picks one of the type's drawings at random, centres it on its bounding box, scales it, then
// turns, places and jitters each point. The result is empty when the type has no drawing of at
// least two points, and drawStroke() then just waits.
std::vector<bw::Vec2> Autoplay::makeStroke(int shapeType) {
    const std::vector<std::string> names = DollarRecognizer::templateNamesOfType(shapeType);
    if (names.empty()) return {};
    const std::string& name =
        names[std::uniform_int_distribution<std::size_t>(0, names.size() - 1)(rng_)];
    const DollarRecognizer::GestureTemplate* drawing = nullptr;
    for (const auto& t : templates())
        if (t.name == name) drawing = &t;
    if (!drawing || drawing->points.size() < 2) return {};

    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    for (const auto& p : drawing->points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    // Both axes are divided by the longer side, which keeps the drawing's proportions. The small
    // floor prevents a division by zero if all its points coincide.
    const double extent = std::max({maxX - minX, maxY - minY, 1e-6});
    std::uniform_real_distribution<float> unit(0, 1);
    const bw::Size screen = Common::getScreenSize();
    const float size = 180 + 140 * unit(rng_);        // points across the longer side
    // Multiplies x and divides y, so 1.1 makes the drawing a tenth wider and about 9% lower.
    const float stretch = 0.9f + 0.2f * unit(rng_);   // a little wider or taller
    const float slant = (unit(rng_) - 0.5f) * 0.17f;  // about +-5 degrees
    // The centre falls within 30 to 70% of the screen's width and 35 to 65% of its height, which
    // leaves room for the stroke around it.
    const float cx = screen.width * (0.3f + 0.4f * unit(rng_));
    const float cy = screen.height * (0.35f + 0.3f * unit(rng_));
    std::normal_distribution<float> jitter(0, 1.5f);
    const float c = std::cos(slant), s = std::sin(slant);
    std::vector<bw::Vec2> points;
    for (const auto& p : drawing->points) {
        // Template points are y down; the scene is y up.
        const float x = static_cast<float>((p.x - (minX + maxX) / 2) / extent) * size * stretch;
        const float y = -static_cast<float>((p.y - (minY + maxY) / 2) / extent) * size / stretch;
        // Turns the point about the drawing's centre, which is the origin at this stage, and only
        // then moves it to (cx, cy); moving first would swing the whole drawing around the scene's
        // corner.
        points.emplace_back(cx + c * x - s * y + jitter(rng_), cy + s * x + c * y + jitter(rng_));
    }
    return points;
}
