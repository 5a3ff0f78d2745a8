// PracticeScreen: see the header.
#include "screens/PracticeScreen.h"

#include <algorithm>
#include <string>

#include "engine/ActionInstant.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonStorage.h"
#include "game/GamePersonalDrawings.h"
#include "game/ScreenMargins.h"
#include "gameplay/GameStrokeAnswer.h"
#include "recognizer/CommonLibTouchRecognizer.h"
#include "recognizer/PersonalDrawings.h"
#include "recognizer/ShapeTypes.h"
#include "screens/PopupParent.h"
#include "screens/SceneHandler.h"
#include "screens/ScreenButtons.h"

namespace {

// Builds the practice layer and takes each stroke from touch to tally. init orders the shapes by
// stored results, lays out the grid and buttons and selects the first shape. The touch listener,
// live between onEnter and onExit, collects one finger's points and passes them to
// _strokeFinished, which treats a small movement as a tap on a cell and a longer one as a drawing
// to recognise, count in CommonStorage and answer. practised_, lastStroke_ and lastKept_ together
// decide what the keep button offers, so code that changes them calls _refreshKeep afterwards.
constexpr float kTileScale = 0.66f;    // a shape's tile
// _addGrid also uses this to hang the tallies, so a larger value pushes them further down.
constexpr float kChosenScale = 0.78f;  // the tile of the shape being practised

constexpr int kColumns = 4;
constexpr int kRows = 5;
// kRows serves only this check; cellCentre works out the row from the index and kColumns.
static_assert(kColumns * kRows == 20, "a cell for each of the twenty shapes");
// A touch that travels less than this (design points) in both directions is a tap on a cell.
constexpr float kTapExtent = 24.0f;

const bw::Color3B kWhite(255, 255, 255);
const bw::Color3B kRight(110, 235, 110);
const bw::Color3B kWrong(250, 110, 100);

// Shape names as a player reads them ("pig_tail" is "pig tail").
std::string shown(const std::string& shapeName) {
    std::string text = shapeName;
    std::replace(text.begin(), text.end(), '_', ' ');
    return text;
}

// Takes the raw name, underscore included: pig_tail gives playing/shape/pig_tail.png.
std::string iconOf(int shapeType) {
    return "playing/shape/" + DollarRecognizer::shapeNameOfType(shapeType) + ".png";
}

// A wide button of words on a plain board; the label is the board's child.
bw::MenuItemSprite* wordButton(const char* text, bw::Label** label, bw::MenuCallback callback) {
    bw::Sprite* normal = Common::createSpriteRect(600, 88, bw::Color3B(52, 70, 140));
    bw::Sprite* pressed = Common::createSpriteRect(600, 88, bw::Color3B(34, 46, 96));
    auto* item = bw::MenuItemSprite::create(normal, pressed, std::move(callback));
    if (bw::Label* words = Common::createBMFont(text, "font_white.fnt")) {
        words->setScale(0.6f);
        // The middle of the 600 by 88 board; a change of board size must be made here too.
        words->setPosition(bw::Vec2(300, 44));
        item->addChild(words, 1);
        // Left untouched when the label could not be made, so the caller's pointer must already be
        // null.
        if (label) *label = words;
    }
    return item;
}

}  // namespace

bw::Scene* PracticeScreen::scene() {
    bw::Scene* scene = bw::Scene::create();
    // If the layer cannot be made, the scene is still returned, only without it.
    if (PracticeScreen* layer = PracticeScreen::create()) scene->addChild(layer, 0, kTagMainLayer);
    return scene;
}

PracticeScreen::~PracticeScreen() {
    // Covers a layer destroyed while it still holds its listener; onExit nulls the pointer, so the
    // reference is not released twice.
    if (touchListener_) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener_);
        touchListener_->release();
    }
}

std::vector<int> PracticeScreen::weakestFirst() {
    CommonStorage* storage = CommonStorage::sharedStorage();
    struct Row {
        int type, right, drawn;
    };
    std::vector<Row> rows;
    // Types run from 1, because 0 stands for a stroke that was not read.
    for (int type = 1; type <= DollarRecognizer::kShapeTypeCount; ++type) {
        const std::string name = DollarRecognizer::shapeNameOfType(type);
        // Negative stored counts are raised to 0, since a negative number drawn would turn the
        // comparison of products around.
        rows.push_back({type, std::max(0, storage->getPracticeRight(name)),
                        std::max(0, storage->getPracticeDrawn(name))});
    }
    // Untried shapes first, then by the share read right (compared without division), then the
    // fewer drawn; equal ones keep the table's order.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        // Must come before the products: a shape with 0 of 0 makes both of them 0, so it would tie
        // with every other shape and the ordering would be inconsistent.
        if ((a.drawn == 0) != (b.drawn == 0)) return a.drawn == 0;
        // Cross products stand in for the two shares: 3 of 4 against 5 of 8 gives 3 * 8 = 24 and 5
        // * 4 = 20, so 5 of 8 is the weaker and goes first. The 64-bit type keeps large counts
        // from overflowing.
        const long long left = static_cast<long long>(a.right) * b.drawn;
        const long long right = static_cast<long long>(b.right) * a.drawn;
        if (left != right) return left < right;
        // With equal shares, 1 of 2 goes before 2 of 4.
        return a.drawn < b.drawn;
    });
    std::vector<int> order;
    for (const Row& r : rows) order.push_back(r.type);
    return order;
}

bool PracticeScreen::init() {
    if (!initWithColor(bw::Color4B(0, 0, 0, 0))) return false;
    const bw::Size size = Common::getScreenSize();
    CommonSound::sharedSound()->playBg("background.mp3");
    if (bw::Sprite* bg = bw::Sprite::createWithSpriteFrameName("playing/others/game_bg.png")) {
        bg->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        MarginFill::attach(bg);
        addChild(bg, 0);
    }
    if (bw::Label* title = Common::createBMFont("Practice", "font_yellow.fnt")) {
        title->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.94f));
        addChild(title, 2);
    }
    if ((hint_ = Common::createBMFont("Tap a shape, then draw it anywhere", "font_white.fnt"))) {
        hint_->setScale(0.5f);
        addChild(hint_, 2);
    }
    // The order matters: _addGrid fills order_ and cells_, _addButtons makes the home and keep
    // buttons, and _placeHint then measures against both the tallies and those buttons.
    _addGrid();
    _addButtons();
    _placeHint();
    ink_ = bw::DrawNode::create();
    // Above the tiles, icons and answer, but below the menus at 9.
    addChild(ink_, 8);
    // The front of order_ is the weakest shape, so practice opens on it.
    _selectShape(order_.front());
    return true;
}

void PracticeScreen::visit(bw::Renderer& renderer, const bw::AffineTransform& parentTransform) {
    // Layout is redone only when the visible rectangle has changed, and before the base class
    // draws, so the new positions show in the same frame.
    if (bw::Director::getInstance()->getVisibleRect() != placedFor_) _placeHint();
    bw::LayerColor::visit(renderer, parentTransform);
}

// Centred under the title; where the screen shows the field so small that the hint is drawn
// larger than its layout (a phone on its side), it moves right until it clears the home button.
void PracticeScreen::_placeHint() {
    // Recorded before the early return, so that a missing hint does not bring this call back on
    // every frame.
    placedFor_ = bw::Director::getInstance()->getVisibleRect();
    if (!hint_) return;
    const bw::Size size = Common::getScreenSize();
    float x = size.width * 0.5f;
    if (homeButton_ && homeButton_->getParent()) {
        hint_->setPosition(bw::Vec2(x, size.height * 0.885f));
        const float least = bw::Label::getMinimumTextSize();
        const float shown = hint_->getScreenTextSize(hint_->getNodeToWorldTransform());
        // How much wider the text is drawn than laid out: a least size of 12 with 8 shown gives
        // 1.5. Text that is already large enough, or a size of zero, gives 1.
        const float grow = least > 0 && shown > 0 && shown < least ? least / shown : 1.0f;
        // Half the drawn width: content 400 wide at scale 0.5 and grow 1.5 gives 150.
        const float half = hint_->getContentSize().width * hint_->getScaleX() * grow * 0.5f;
        const bw::Rect home =
            homeButton_->getParent()->getNodeToWorldTransform().apply(homeButton_->getBoundingBox());
        // The centre wins unless the hint would come within 2 points of the button. With the
        // button ending at 90 and a half width of 150, the hint needs x of at least 242, so a
        // centre of 360 stays.
        x = std::max(x, home.getMaxX() + 2.0f + half);
    }
    hint_->setPosition(bw::Vec2(x, size.height * 0.885f));
    // The answer line depends on the same screen measures, so it is placed anew along with the
    // hint.
    _placeAnswer();
}

// The keep and forget buttons come down into the margin under the field where a taller
// screen has one; what was read goes halfway between the last row's tallies and the keep
// button, as both are drawn (text grown to the screen's least size included), clear of each.
void PracticeScreen::_placeAnswer() {
    const bw::Size size = Common::getScreenSize();
    // Worked out from the base height each time, not from the current position, so repeated calls
    // do not creep downwards. A bottom margin of 40 lowers the menu by 40, one of 100 by only 60.
    if (wordMenu_)
        wordMenu_->setPositionY(size.height * 0.108f - std::min(screenMargins().bottom, 60.0f));
    if (!answer_ || !keepButton_ || !keepButton_->getParent()) return;
    const bw::View* view = bw::Director::getInstance()->getView();
    const float cssPerPoint = view ? view->getCssPixelsPerPoint() : 1.0f;
    // A label's letters are an em high: in design points, at least the screen's least size.
    const auto em = [&](const bw::Label* label) {
        const float shown = label->getScreenTextSize(label->getNodeToWorldTransform());
        // Converts screen pixels back to design points: a least size of 12 at 0.5 pixels per point
        // makes the letters 24 points high.
        return std::max(shown, bw::Label::getMinimumTextSize()) /
               (cssPerPoint > 0 ? cssPerPoint : 1.0f);
    };
    // Starts at the top of the field, so that the first tally below it takes over.
    float talliesBottom = size.height;
    // Visits only the last row: with 20 shapes it starts at index 16. The size test keeps the
    // unsigned subtraction from wrapping round when there are fewer than four.
    for (std::size_t i = order_.size() >= kColumns ? order_.size() - kColumns : 0;
         i < order_.size(); ++i)
        if (const bw::Label* tally = getTally(order_[i]))  // hung from its top
            talliesBottom = std::min(talliesBottom, tally->getPositionY() - em(tally));
    // Brings the button's box from the menu's space into the layer's, where the tallies have their
    // positions.
    const bw::Rect keep =
        keepButton_->getParent()->getNodeToParentTransform().apply(keepButton_->getBoundingBox());
    // The midpoint of the gap: tallies ending at 260 and a button top at 180 put the answer at
    // 220.
    answer_->setPositionY((talliesBottom + keep.getMaxY()) * 0.5f);
}

bw::Sprite* PracticeScreen::getTile(int shapeType) const {
    for (const Cell& cell : cells_)
        if (cell.type == shapeType) return cell.background;
    return nullptr;
}

bw::Label* PracticeScreen::getTally(int shapeType) const {
    for (const Cell& cell : cells_)
        if (cell.type == shapeType) return cell.tally;
    return nullptr;
}

// Looks the shape up in order_, not cells_, so _addGrid can call it while cells_ is still being
// filled.
bw::Vec2 PracticeScreen::cellCentre(int shapeType) const {
    const bw::Size size = Common::getScreenSize();
    const auto at = std::find(order_.begin(), order_.end(), shapeType);
    // A shape outside the grid gets a point far off the field, where a tap will not match it.
    if (at == order_.end()) return bw::Vec2(-1000, -1000);
    // Index 6 falls in column 2 of row 1, both counted from 0: x is 2.5 column widths, y is 0.80 -
    // 0.122 = 0.678 of the height.
    const int index = static_cast<int>(at - order_.begin());
    const float columnWidth = size.width / kColumns;
    const float top = size.height * 0.80f;
    const float rowHeight = size.height * 0.122f;
    return bw::Vec2(columnWidth * (0.5f + static_cast<float>(index % kColumns)),
                    top - rowHeight * static_cast<float>(index / kColumns));
}

void PracticeScreen::_addGrid() {
    // Taken once for the life of the layer: later strokes change the tallies but do not move the
    // cells.
    order_ = weakestFirst();
    for (int type : order_) {
        Cell cell;
        cell.type = type;
        const bw::Vec2 centre = cellCentre(type);
        cell.background = bw::Sprite::createWithSpriteFrameName("playing/container/level_normal.png");
        if (cell.background) {
            cell.background->setScale(kTileScale);
            cell.background->setPosition(centre);
            addChild(cell.background, 2);
        }
        if (bw::Sprite* icon = bw::Sprite::createWithSpriteFrameName(iconOf(type).c_str())) {
            icon->setScale(1.25f);
            icon->setPosition(centre + bw::Vec2(0, 10));
            addChild(icon, 3);
        }
        if ((cell.tally = Common::createBMFont("", "font_white.fnt"))) {
            // Hung under the tile as it shows when chosen, so that text drawn larger than its
            // layout (a phone) grows down into the gap between the rows, not over the tile.
            const float under =
                cell.background ? cell.background->getContentSize().height * kChosenScale * 0.5f
                                : 40.0f;
            cell.tally->setScale(0.4f);
            cell.tally->setAnchorPoint(bw::Vec2(0.5f, 1.0f));
            cell.tally->setPosition(centre + bw::Vec2(0, -under));
            addChild(cell.tally, 3);
        }
        cells_.push_back(cell);
        _refreshCell(cells_.back());
    }
}

void PracticeScreen::_addButtons() {
    const bw::Size size = Common::getScreenSize();
    homeButton_ = screens::makeButton("buttons/btn_home.png", "buttons/btn_home_clicked.png",
                                      [this](bw::Ref* s) { _cbHome(s); });
    keepButton_ = wordButton("Keep this drawing", &keepLabel_, [this](bw::Ref* s) { _cbKeep(s); });
    // No label is asked for, because these words do not change.
    forgetButton_ = wordButton("Forget my drawings", nullptr, [this](bw::Ref* s) { _cbForget(s); });
    bw::Menu* top = bw::Menu::create({homeButton_});
    top->setPosition(bw::Vec2(size.width * 0.09f, size.height * 0.94f));
    addChild(top, 9, PopupParent::kTagMenu);
    bw::Menu* bottom = bw::Menu::create({keepButton_, forgetButton_});
    bottom->alignItemsVerticallyWithPadding(12);
    // A starting place only; _placeAnswer lowers the menu into the bottom margin.
    bottom->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.108f));
    addChild(bottom, 9, PopupParent::kTagMenu);
    wordMenu_ = bottom;
    if ((answer_ = Common::createBMFont("", "font_default.fnt"))) {
        answer_->setScale(0.62f);
        answer_->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.225f));
        addChild(answer_, 4);
    }
    // No shape is chosen yet, so this wording is provisional until _selectShape runs at the end of
    // init.
    _refreshKeep();
}

// The pointer goes into cells_, so it holds only while no cell is added; the grid is filled once,
// in _addGrid.
PracticeScreen::Cell* PracticeScreen::cellOf(int shapeType) {
    for (Cell& c : cells_)
        if (c.type == shapeType) return &c;
    return nullptr;
}

void PracticeScreen::_refreshCell(const Cell& cell) {
    if (!cell.tally) return;
    const std::string name = DollarRecognizer::shapeNameOfType(cell.type);
    CommonStorage* storage = CommonStorage::sharedStorage();
    cell.tally->setString(std::to_string(storage->getPracticeRight(name)) + " / " +
                          std::to_string(storage->getPracticeDrawn(name)));
}

void PracticeScreen::_refreshKeep() {
    // A keep needs a finished stroke that has not been kept yet. _cbKeep tests the same condition.
    const bool can = !lastStroke_.empty() && !lastKept_;
    if (keepButton_) {
        keepButton_->setEnabled(can);
        keepButton_->setOpacity(can ? 255 : 110);
    }
    if (keepLabel_) {
        const std::string shape = shown(DollarRecognizer::shapeNameOfType(practised_));
        keepLabel_->setString(lastKept_ ? "Kept as your " + shape
                                        : "Keep this drawing for " + shape);
    }
}

void PracticeScreen::_selectShape(int shapeType) {
    // An out-of-range type leaves the current choice and its stroke as they were.
    if (shapeType < 1 || shapeType > DollarRecognizer::kShapeTypeCount) return;
    // The old tile shrinks before the new one grows, so choosing the same shape again leaves it
    // enlarged. On the first call practised_ is 0, which has no cell, and nothing shrinks.
    if (Cell* old = cellOf(practised_); old && old->background) old->background->setScale(kTileScale);
    practised_ = shapeType;
    if (Cell* cell = cellOf(shapeType); cell && cell->background)
        cell->background->setScale(kChosenScale);
    // A kept drawing belongs to the shape it was drawn for: a new choice starts afresh.
    lastStroke_.clear();
    lastKept_ = false;
    if (answer_)
        answer_->setString("Draw " + shown(DollarRecognizer::shapeNameOfType(shapeType)) +
                           " anywhere");
    _refreshKeep();
}

void PracticeScreen::onEnter() {
    bw::LayerColor::onEnter();
    touchListener_ = bw::EventListenerTouchAllAtOnce::create();
    touchListener_->onTouchesBegan = [this](const std::vector<bw::Touch*>& touches, bw::Event*) {
        // One finger draws at a time: others that come down before it lifts are ignored.
        if (fingerId_ >= 0 || touches.empty()) return;
        fingerId_ = touches.front()->getId();
        stroke_.assign(1, touches.front()->getLocation());
        // Removes ink that may still be showing from the stroke before.
        ink_->clear();
    };
    touchListener_->onTouchesMoved = [this](const std::vector<bw::Touch*>& touches, bw::Event*) {
        static const bw::Color4F kGold(1.0f, 215.0f / 255.0f, 0.0f, 1.0f);
        for (bw::Touch* t : touches) {
            // Only the finger accepted in onTouchesBegan passes, so stroke_ already holds a point
            // and back() is valid.
            if (t->getId() != fingerId_) continue;
            ink_->drawSegment(stroke_.back(), t->getLocation(), 5.0f, kGold);
            stroke_.push_back(t->getLocation());
        }
    };
    const auto ended = [this](const std::vector<bw::Touch*>& touches, bw::Event*) {
        for (bw::Touch* t : touches) {
            if (t->getId() != fingerId_) continue;
            // Freed before the stroke is handled, so the next touch can start a new one.
            fingerId_ = -1;
            stroke_.push_back(t->getLocation());
            std::vector<bw::Vec2> points = std::move(stroke_);
            // A moved-from vector has no specified content, so it is emptied explicitly.
            stroke_.clear();
            _strokeFinished(points);
        }
    };
    touchListener_->onTouchesEnded = ended;
    // A cancelled touch finishes the stroke as a lifted one does, so it is read and counted too.
    touchListener_->onTouchesCancelled = ended;
    // The layer's own reference, given back in onExit or, failing that, in the destructor.
    touchListener_->retain();
    bw::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        touchListener_, this);
}

void PracticeScreen::onExit() {
    if (touchListener_) {
        // Taken off the dispatcher before the release, because the callbacks use this layer
        // through their captured pointer.
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    bw::LayerColor::onExit();
}

// points must not be empty, since front() and back() are read without a check. The listener passes
// at least two, the first touch and the lift.
void PracticeScreen::_strokeFinished(const std::vector<bw::Vec2>& points) {
    float minX = points.front().x, maxX = minX, minY = points.front().y, maxY = minY;
    for (const bw::Vec2& p : points) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // A tap picks the shape under it.
    if (maxX - minX < kTapExtent && maxY - minY < kTapExtent) {
        ink_->clear();
        for (const Cell& c : cells_) {
            const bw::Vec2 centre = cellCentre(c.type);
            // The stroke's last point decides, within 70 across and 60 up or down of a cell's
            // centre: 65 across and 50 up picks the cell, 75 across does not.
            if (std::abs(points.back().x - centre.x) < 70 && std::abs(points.back().y - centre.y) < 60) {
                screens::playClick();
                _selectShape(c.type);
                return;
            }
        }
        // A tap that hits no cell changes nothing and is not counted as a drawing.
        return;
    }
    ink_->runAction(bw::Sequence::create(
        {bw::DelayTime::create(0.5f), bw::CallFunc::create([ink = ink_] { ink->clear(); })}));
    // Too few points to be read: the stroke is answered as unread but not counted, and lastStroke_
    // stays, so the keep button still refers to the drawing before it.
    if (points.size() < DollarRecognizer::kFewestPersonalDrawingPoints) {
        GameStrokeAnswer::show(this, points.back(), 0, StrokeAnswer::Unread);
        return;
    }

    std::vector<DollarRecognizer::ScenePoint> scenePoints;
    for (const bw::Vec2& p : points) scenePoints.push_back({p.x, p.y});
    const std::string name =
        DollarRecognizer::CommonLibTouchRecognizer::uniStrokeRecognizer(std::move(scenePoints)).name;
    lastRead_ = DollarRecognizer::shapeTypeOfName(name);
    // practised_ is at least 1 once init has run, so an unread stroke, type 0, cannot count as
    // right.
    const bool right = lastRead_ == practised_;

    CommonStorage* storage = CommonStorage::sharedStorage();
    const std::string practisedName = DollarRecognizer::shapeNameOfType(practised_);
    // right adds 1 or 0 while the number drawn goes up either way: 3 / 7 becomes 4 / 8 for a right
    // stroke and 3 / 8 for a wrong or unread one.
    storage->setPracticeTally(practisedName, storage->getPracticeRight(practisedName) + right,
                              storage->getPracticeDrawn(practisedName) + 1);
    if (Cell* cell = cellOf(practised_)) _refreshCell(*cell);

    // The tile marked is that of the shape read, which on a miss is not the practised one. Type 0
    // has no cell, so nothing is tinted.
    if (Cell* read = cellOf(lastRead_); read && read->background) {
        // Ends a fade still running from an earlier stroke, which would otherwise go on changing
        // the colour alongside the new one. The tag must match the one set below.
        read->background->stopActionByTag(7);
        read->background->setColor(right ? kRight : kWrong);
        bw::Action* back = bw::TintTo::create(0.8f, kWhite.r, kWhite.g, kWhite.b);
        back->setTag(7);
        read->background->runAction(back);
    }
    // The symbol read, where the stroke ended, as play answers it: bright when it is the shape
    // practised, dimmed with the miss sound when it is another.
    GameStrokeAnswer::show(this, points.back(), lastRead_,
                           lastRead_ == 0 ? StrokeAnswer::Unread
                           : right        ? StrokeAnswer::Hit
                                          : StrokeAnswer::NoContainer);
    if (answer_) {
        const std::string wanted = shown(practisedName);
        if (lastRead_ == 0)
            answer_->setString("Not read as a shape: try again");
        else if (right)
            answer_->setString("Read as " + wanted + ": right!");
        else
            answer_->setString("Read as " + shown(DollarRecognizer::shapeNameOfType(lastRead_)) +
                               ", not " + wanted);
    }
    // Stored whether or not it was read correctly, so the player can keep a misread drawing as
    // their own form of the practised shape.
    lastStroke_ = points;
    lastKept_ = false;
    _refreshKeep();
}

void PracticeScreen::_cbKeep(bw::Ref*) {
    if (lastStroke_.empty() || lastKept_) return;
    screens::playClick();
    // When keep returns false, lastKept_ stays false and the button remains enabled for another
    // try.
    lastKept_ = GamePersonalDrawings::keep(practised_, lastStroke_);
    _refreshKeep();
}

void PracticeScreen::_cbForget(bw::Ref*) {
    screens::playClick();
    GamePersonalDrawings::forgetAll();
    // The last stroke itself is not cleared, so it can be kept again straight after forgetting.
    lastKept_ = false;
    if (answer_) answer_->setString("Your own drawings are forgotten");
    _refreshKeep();
}

void PracticeScreen::_cbHome(bw::Ref*) {
    screens::playClick();
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kSceneMainMenu);
}
