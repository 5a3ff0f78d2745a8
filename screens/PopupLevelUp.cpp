// PopupLevelUp: see the header.
#include "screens/PopupLevelUp.h"

#include <algorithm>

#include "engine/Director.h"
#include "engine/Menu.h"
#include "engine/Renderer.h"
#include "engine/Sprite.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonGame.h"
#include "game/CommonStorage.h"
#include "gameplay/GameManager.h"
#include "screens/PicturedNode.h"
#include "screens/SceneHandler.h"
#include "screens/ScreenButtons.h"

namespace {

const char* const kStatNames[PopupLevelUp::kStatCount] = {
    CommonGame::kStatAttack, CommonGame::kStatRange, CommonGame::kStatSpeed,
    CommonGame::kStatMaxLife};

const char* const kSelectionFrames[3] = {"buttons/btn_plus_one.png", "buttons/btn_plus_five.png",
                                         "buttons/btn_plus_all.png"};
const char* const kSelectionPressed[3] = {"buttons/btn_plus_one_clicked.png",
                                          "buttons/btn_plus_five_clicked.png",
                                          "buttons/btn_plus_all_clicked.png"};

// The stat rows, top to bottom, as fractions of the height: 0.585 down by 0.075 each. Where the
// screen shows the popup so small that the "+" buttons' touch areas (Menu's minimum) would be
// taller than that, the rows part to the touch size and come down below the "+1 / +5 / ALL"
// row's touch areas, and the reset and go buttons move down below the last row's; the buttons
// keep one row each. (On a screen so small that even that cannot give the touch size the rows
// stay as they are, as on a large one, unless "Change weapon" stands beside the board: then
// the rows part all the same, into the room it left.)
struct StatRows {
    float first = 0, pitch = 0;
    float touch = 0;  // the touch size in points
    float y(int row) const { return first - pitch * static_cast<float>(row); }
};
StatRows statRows(float height, float cssPerPoint, bool beside) {
    float touch = bw::Menu::getMinimumTouchSize() / (cssPerPoint > 0 ? cssPerPoint : 1.0f);
    StatRows rows;
    // The board holds rows of 0.0875 of the height at most: a screen too small for the touch
    // size even so keeps the rows as they are.
    if (!beside && touch > height * 0.0875f) touch = 0;
    rows.pitch = std::max(height * 0.075f, touch);
    rows.first = std::min(height * 0.585f, height * 0.665f - touch * 1.04f);
    rows.touch = touch;
    return rows;
}

float screenCssPerPoint() {
    const bw::View* view = bw::Director::getInstance()->getView();
    return view ? view->getCssPixelsPerPoint() : 1.0f;
}

// The inner board's picture has a stripe behind each stat row: 60 points tall, centred these
// many points below the picture's top (the rows' places at the field's scale).
constexpr float kStripeFromTop[PopupLevelUp::kStatCount] = {209, 286, 363, 439};
constexpr float kStripeHalf = 30;

// The inner board drawn with its stripes where the rows are: the picture is cut across between
// the stripes, the top and the bottom edge stay, each stripe moves to its row, and what lies
// between (plain board) stretches or shrinks to close the gaps. Nothing in it changes shape.
// The bottom edge also comes up, as far as four points under the last stripe, to stay clear of
// what stands below the board (the reset and OK row).
class StripedBoard : public bw::Node, public screens::PicturedNode {
  public:
    // `rows`: the rows' y in the popup's space, top first. Null without the picture.
    static StripedBoard* create(bw::Sprite* picture, const float* rows) {
        if (!picture) return nullptr;
        auto* board = new StripedBoard();
        board->autorelease();
        board->picture_ = picture;
        board->setContentSize(picture->getContentSize());
        board->setAnchorPoint(picture->getAnchorPoint());
        board->setPosition(picture->getPosition());
        board->setRows(rows);
        return board;
    }

    void setRows(const float* rows) {
        const float bottom = pictureBottom();
        for (int i = 0; i < PopupLevelUp::kStatCount; ++i) rows_[i] = rows[i] - bottom;
    }
    // The lowest the bottom edge may come, in the popup's space.
    void setFloor(float y) { floor_ = y - pictureBottom(); }
    // Whether it draws anything other than the picture as it is.
    bool isReshaped() const { return bottomShift() != 0; }
    // The lowest the bottom edge comes with the last row at `lastRow`, in the same space.
    static float lowestBottom(float lastRow) { return lastRow - kStripeHalf - kMargin - 4 - kEdge; }

    void draw(bw::Renderer& renderer, const bw::AffineTransform& transform, float) override;

    const bw::Sprite* getPicture() const override { return picture_.get(); }
    bw::Rect getDrawnRect() const override {
        const bw::Size size = getContentSize();
        const float below = -bottomShift();
        return bw::Rect(0, -below, size.width, size.height + below);
    }

  private:
    StripedBoard() = default;
    // The bottom edge's piece, with the rim, in points of the picture.
    static constexpr float kEdge = 24;
    static constexpr float kMargin = 2;
    float pictureBottom() const {
        return getPosition().y - getAnchorPoint().y * getContentSize().height;
    }
    // How far the bottom edge moves: up to its floor, but never nearer the last stripe than four
    // points; down to four points below a last stripe that would pass it.
    float bottomShift() const {
        const float lowest = rows_[PopupLevelUp::kStatCount - 1] - kStripeHalf - kMargin - 4;
        return std::min(std::max(0.0f, floor_), lowest - kEdge);
    }
    bw::RefPtr<bw::Sprite> picture_;
    float rows_[PopupLevelUp::kStatCount] = {};  // from the picture's bottom
    float floor_ = 0;                            // from the picture's bottom
};

bw::Vertex between(const bw::Vertex& from, const bw::Vertex& to, float t) {
    bw::Vertex v = from;
    v.position = from.position + (to.position - from.position) * t;
    v.texCoord = from.texCoord.toVec2() + (to.texCoord.toVec2() - from.texCoord.toVec2()) * t;
    return v;
}

void StripedBoard::draw(bw::Renderer& renderer, const bw::AffineTransform& transform,
                        float globalZ) {
    if (!picture_->getTexture()) return;
    const float height = getContentSize().height;
    const bw::Quad whole = picture_->getQuad();
    const float y0 = whole.bl.position.y, y1 = whole.tl.position.y;
    if (y1 - y0 <= 0) return;
    // Pieces that keep their size, bottom up, as (from, to) in the picture and the shift they
    // take; the spaces between them stretch.
    struct Piece {
        float from, to, shift;
    };
    Piece pieces[PopupLevelUp::kStatCount + 2];
    int n = 0;
    pieces[n++] = {0, kEdge, bottomShift()};
    for (int i = PopupLevelUp::kStatCount - 1; i >= 0; --i) {
        const float centre = height - kStripeFromTop[i];
        pieces[n++] = {centre - kStripeHalf - kMargin, centre + kStripeHalf + kMargin,
                       rows_[i] - centre};
    }
    const float top = height - kStripeFromTop[0] + kStripeHalf + kMargin + 8;
    pieces[n++] = {top, height, 0};
    // A space squeezed to nothing is left out; the pieces keep their places.
    const auto quadOf = [&](float from, float to, float placedFrom, float placedTo) {
        const float a = std::clamp((from - y0) / (y1 - y0), 0.0f, 1.0f);
        const float b = std::clamp((to - y0) / (y1 - y0), 0.0f, 1.0f);
        bw::Quad q;
        q.bl = between(whole.bl, whole.tl, a);
        q.br = between(whole.br, whole.tr, a);
        q.tl = between(whole.bl, whole.tl, b);
        q.tr = between(whole.br, whole.tr, b);
        q.bl.position.y = q.br.position.y = placedFrom;
        q.tl.position.y = q.tr.position.y = placedTo;
        renderer.addQuad(picture_->getTexture(), picture_->getBlendFunc(),
                         bw::transformQuad(q, transform), globalZ);
    };
    for (int i = 0; i < n; ++i) {
        const Piece& p = pieces[i];
        quadOf(p.from, p.to, p.from + p.shift, p.to + p.shift);
        if (i + 1 < n) {
            const Piece& next = pieces[i + 1];
            const float placedFrom = p.to + p.shift, placedTo = next.from + next.shift;
            if (placedTo > placedFrom) quadOf(p.to, next.from, placedFrom, placedTo);
        }
    }
}

bw::Label* statLabel(const std::string& text, float x, float y) {
    bw::Label* label = Common::createBMFont(text.c_str(), "font_default.fnt");
    if (!label) return nullptr;
    label->setScale(0.65f);
    label->setAnchorPoint(bw::Vec2(0, 0.5f));
    label->setPosition(bw::Vec2(x, y));
    return label;
}

std::string fmt(int value) {
    return Common::getScoreWithFormat(value);
}

}  // namespace

PopupLevelUp* PopupLevelUp::create(bw::Node* owner, Action done, int weaponType) {
    auto* popup = new PopupLevelUp();
    if (!popup->build(owner, std::move(done), weaponType)) {
        delete popup;
        return nullptr;
    }
    popup->autorelease();
    return popup;
}

PopupLevelUp::~PopupLevelUp() {
    if (weapon_) weapon_->release();
}

bool PopupLevelUp::build(bw::Node* owner, Action done, int weaponType) {
    if (!bw::Layer::init()) return false;
    const bw::Size size = Common::getScreenSize();
    if (!initWithColor(_bgColor(), size.width, size.height)) return false;
    owner_ = owner;
    weapon_ = GameWeapon::create(this, weaponType);
    weapon_->retain();
    if (bw::Sprite* sprite = weapon_->getSpriteWeapon()) sprite->setVisible(false);
    _initStats();
    _initBg();
    _initView();
    if (owner && done) done_ = std::move(done);
    return true;
}

void PopupLevelUp::_initStats() {
    initialPoints_ = CommonGame::mBonusPoint;
    selection_ = CommonStorage::sharedStorage()->getPlusPointSelection();
    std::fill(std::begin(added_), std::end(added_), 0);
    base_[0] = weapon_->getStatAttackFrom();
    base_[1] = weapon_->getStatAttackTo();
    base_[2] = weapon_->getStatRange();
    base_[3] = weapon_->getStatSpeed();
    base_[4] = weapon_->getStatMaxLife();
    for (int s = 0; s < kStatCount; ++s) recompute(static_cast<Stat>(s));
}

// The shown value of a stat: its base with the committed and the newly spent points.
void PopupLevelUp::recompute(Stat stat) {
    const int points = CommonGame::mArrBonusPoint[kStatNames[stat]] + added_[stat];
    if (stat == kAttack) {
        shown_[0] = CommonGame::getWeaponStat(base_[0], points, kStatNames[stat]);
        shown_[1] = CommonGame::getWeaponStat(base_[1], points, kStatNames[stat]);
    } else {
        shown_[stat + 1] = CommonGame::getWeaponStat(base_[stat + 1], points, kStatNames[stat]);
    }
}

void PopupLevelUp::_initBg() {
    const bw::Size size = Common::getScreenSize();
    if ((outer_ =
             bw::Sprite::createWithSpriteFrameName("compressed/mix/popup_board_outer_large.png"))) {
        outer_->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(outer_, 0);
    }
    if (auto* inner = bw::Sprite::createWithSpriteFrameName(
            "compressed/mix/popup_board_inner_level_up.png")) {
        inner->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.525f));
        inner_ = inner;
        addChild(inner, 1);
        // Rows parted to the touch size take their stripes along (see layOut).
        const StatRows rows = statRows(size.height, 0, false);
        float ys[kStatCount];
        for (int s = 0; s < kStatCount; ++s) ys[s] = rows.y(s);
        if ((striped_ = StripedBoard::create(inner, ys))) {
            striped_->setVisible(false);
            addChild(striped_, 1);
        }
    }
}

void PopupLevelUp::_initView() {
    const bw::Size size = Common::getScreenSize();
    if (auto* title = bw::Sprite::createWithSpriteFrameName("setting/popup_title_level_up.png")) {
        title->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.82f));
        addChild(title, 1);
    }
    if ((lblPoints_ =
             Common::createBMFont(fmt(CommonGame::mBonusPoint).c_str(), "font_default.fnt"))) {
        lblPoints_->setScale(0.55f);
        lblPoints_->setAnchorPoint(bw::Vec2(0, 0.5f));
        lblPoints_->setPosition(bw::Vec2(size.width * 0.54f, size.height * 0.73f));
        addChild(lblPoints_, 1);
    }
    _addWeaponStat();
    _addButtons();
    layOut();
}

void PopupLevelUp::_addWeaponStat() {
    _addAttrStat();
    _addButtonPlus();
    _addButtonPlusPointSelection();
}

void PopupLevelUp::_addAttrStat() {
    const bw::Size size = Common::getScreenSize();
    const char* const icons[kStatCount] = {"playing/attr/attack.png", "playing/attr/range.png",
                                           "playing/attr/speed.png", "playing/attr/life.png"};
    for (int s = 0; s < kStatCount; ++s) {
        if ((statIcons_[s] = bw::Sprite::createWithSpriteFrameName(icons[s]))) {
            statIcons_[s]->setAnchorPoint(bw::Vec2(1, 0.5f));
            addChild(statIcons_[s], 1);
        }
        const std::string text =
            s == kAttack ? fmt(shown_[0]) + " - " + fmt(shown_[1]) : fmt(shown_[s + 1]);
        if ((lblStat_[s] = statLabel(text, size.width * 0.325f, 0))) addChild(lblStat_[s], 1);
    }
}

void PopupLevelUp::_addButtonPlus() {
    std::vector<bw::MenuItem*> items;
    for (int s = 0; s < kStatCount; ++s) {
        plusButtons_[s] =
            screens::makeButton("buttons/btn_plus.png", "buttons/btn_plus_clicked.png",
                                [this, s](bw::Ref*) { _cbPlus(static_cast<Stat>(s)); });
        items.push_back(plusButtons_[s]);
    }
    plusMenu_ = bw::Menu::createWithArray(items);
    addChild(plusMenu_, 3, kTagMenu);
}

void PopupLevelUp::_addButtonPlusPointSelection() {
    const bw::Size size = Common::getScreenSize();
    const int selections[3] = {1, 5, -1};
    std::vector<bw::MenuItem*> items;
    for (int i = 0; i < 3; ++i) {
        selSprite_[i] = bw::Sprite::createWithSpriteFrameName(kSelectionFrames[i]);
        const int selection = selections[i];
        items.push_back(bw::MenuItemSprite::create(
            selSprite_[i], bw::Sprite::createWithSpriteFrameName(kSelectionPressed[i]),
            [this, selection](bw::Ref*) { _cbSelection(selection); }));
    }
    bw::Menu* menu = bw::Menu::createWithArray(items);
    menu->alignItemsHorizontallyWithPadding(50);
    menu->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.665f));
    addChild(menu, 1);
    _setPlusPointSelection();
}

void PopupLevelUp::_addButtons() {
    auto* reset = screens::makeButton("buttons/btn_reset.png", "buttons/btn_reset_clicked.png",
                                      [this](bw::Ref*) { _cbReset(); });
    auto* ok = okButton_ =
        screens::makeButton("buttons/btn_play_small.png", "buttons/btn_play_small_clicked.png",
                            [this](bw::Ref*) { _cbOk(); });
    buttonsMenu_ = bw::Menu::create({reset, ok});
    buttonsMenu_->alignItemsHorizontallyWithPadding(50);
    addChild(buttonsMenu_, 3, kTagMenu);

    auto* change = screens::makeButton("buttons/btn_change_weapon.png",
                                       "buttons/btn_change_weapon_clicked.png",
                                       [this](bw::Ref*) { _cbChangeWeapon(); });
    changeMenu_ = bw::Menu::create({change});
    addChild(changeMenu_, 3, kTagMenu);
}

void PopupLevelUp::layOut() {
    bw::Director* director = bw::Director::getInstance();
    const bw::Size size = Common::getScreenSize();
    const float cssPerPoint = screenCssPerPoint();
    // Beside the board: where rows of the touch size do not fit the field's height and the
    // screen is nearly twice the field's width.
    const float touch = bw::Menu::getMinimumTouchSize() / (cssPerPoint > 0 ? cssPerPoint : 1.0f);
    beside_ =
        touch > size.height * 0.0875f && director->getVisibleRect().size.width >= 1.9f * size.width;
    // Shown as large as the smallest pictured words need (and a little more), the rows parted
    // for the touch size at that magnification.
    magnifyTo_ = 1.0f;
    if (beside_ && cssPerPoint > 0) {
        magnifyTo_ = std::max(1.0f, bw::Label::getMinimumTextSize() /
                                        (kSmallestPicturedWord * cssPerPoint)) *
                     1.02f;
    } else if (outer_ && touch > size.height * 0.075f) {
        // Rows parted to the touch size fill the board down to the reset and OK buttons (a phone
        // upright): where the screen has room around the board it is shown larger, as far as
        // the rows then need no parting, so that they part less.
        const bw::Size visible = director->getVisibleRect().size;
        const bw::Size board = outer_->getContentSize();
        const float fit =
            std::min(visible.width / board.width, visible.height / board.height) * 0.97f;
        magnifyTo_ = std::clamp(touch / (size.height * 0.075f), 1.0f, std::max(1.0f, fit));
    }
    const StatRows rows = statRows(size.height, cssPerPoint * magnifyTo_, beside_);

    for (int s = 0; s < kStatCount; ++s) {
        const float y = rows.y(s);
        if (statIcons_[s]) statIcons_[s]->setPosition(bw::Vec2(size.width * 0.31f, y));
        if (lblStat_[s]) lblStat_[s]->setPositionY(y);
    }
    const bool parted = rows.pitch > size.height * 0.075f + 0.5f;
    if (plusMenu_) {
        plusMenu_->alignItemsVerticallyWithPadding(15 + rows.pitch - size.height * 0.075f);
        plusMenu_->setPosition(
            bw::Vec2(size.width * 0.675f, rows.y(0) - 1.5f * rows.pitch + size.height * 0.0025f));
    }
    float buttonsY = std::min(size.height * 0.25f, rows.y(kStatCount - 1) - rows.touch * 1.04f);
    float buttonsHalf = 0;  // of the reset and OK pictures
    if (buttonsMenu_)
        for (const bw::Node* item : buttonsMenu_->getChildren())
            buttonsHalf = std::max(buttonsHalf, item->getContentSize().height * 0.5f);
    constexpr float kUnderBoard = 10;  // between the inner board and the reset and OK pictures
    if (beside_ && outer_) {
        // "Change weapon" has left the place under them: they come down, clear of the inner
        // board, as far as the outer board's rim.
        const float rim = outer_->getPositionY() - outer_->getContentSize().height * 0.5f + 24;
        const float clear =
            StripedBoard::lowestBottom(rows.y(kStatCount - 1)) - kUnderBoard - buttonsHalf;
        buttonsY = std::max(rim + buttonsHalf, std::min(buttonsY, clear));
    }
    if (buttonsMenu_) buttonsMenu_->setPosition(bw::Vec2(size.width * 0.5f, buttonsY));
    if (striped_) {
        auto* striped = static_cast<StripedBoard*>(striped_);
        float ys[kStatCount];
        for (int s = 0; s < kStatCount; ++s) ys[s] = rows.y(s);
        striped->setRows(ys);
        // The board ends a little above the reset and OK buttons' pictures, not behind them.
        striped->setFloor(buttonsY + buttonsHalf + kUnderBoard);
        striped_->setVisible(parted || striped->isReshaped());
    }
    if (inner_) inner_->setVisible(!striped_ || !striped_->isVisible());
    if (changeMenu_) {
        bw::Vec2 at(size.width * 0.5f, size.height * 0.15f);
        if (beside_ && !changeMenu_->getChildren().empty()) {
            // Right of the board, level with reset and OK.
            const float board = outer_ ? outer_->getContentSize().width * 0.5f : size.width * 0.45f;
            const float half = changeMenu_->getChildren().front()->getContentSize().width * 0.5f;
            at = bw::Vec2(size.width * 0.5f + board + 20 + half, buttonsY);
        }
        changeMenu_->setPosition(at);
    }
}

int PopupLevelUp::_getBonusPoint() const {
    return selection_ == -1 ? CommonGame::mBonusPoint : selection_;
}

void PopupLevelUp::_cbPlus(Stat stat) {
    if (CommonGame::mBonusPoint <= 0) return;
    screens::playClick();
    const int points = std::min(_getBonusPoint(), CommonGame::mBonusPoint);
    CommonGame::mBonusPoint -= points;
    added_[stat] += points;
    recompute(stat);
    _updateWeaponStat();
}

void PopupLevelUp::_cbSelection(int selection) {
    screens::playClick();
    selection_ = selection;
    _setPlusPointSelection();
    CommonStorage::sharedStorage()->setPlusPointSelection(selection);
}

void PopupLevelUp::_cbReset() {
    screens::playClick();
    CommonGame::mBonusPoint = initialPoints_;
    std::fill(std::begin(added_), std::end(added_), 0);
    for (int s = 0; s < kStatCount; ++s) recompute(static_cast<Stat>(s));
    _updateWeaponStat();
}

void PopupLevelUp::_cbOk() {
    screens::playClick();
    for (int s = 0; s < kStatCount; ++s) CommonGame::mArrBonusPoint[kStatNames[s]] += added_[s];
    if (CommonGame::gManager) CommonGame::gManager->restoreLifePoint();
    retain();  // the action may replace the scene
    if (done_) done_(this);
    removeFromParentAndCleanup(true);
    release();
}

void PopupLevelUp::_cbChangeWeapon() {
    screens::playClick();
    CommonGame::saveGoldScore();
    CommonStorage::sharedStorage()->setSaveStatus(false);
    SceneHandler::sharedSceneHandler()->runSceneWithID(SceneHandler::kScenePlaying);
}

void PopupLevelUp::_updateWeaponStat() {
    if (lblStat_[kAttack]) lblStat_[kAttack]->setString(fmt(shown_[0]) + " - " + fmt(shown_[1]));
    for (int s = kRange; s < kStatCount; ++s)
        if (lblStat_[s]) lblStat_[s]->setString(fmt(shown_[s + 1]));
    if (lblPoints_) lblPoints_->setString(fmt(CommonGame::mBonusPoint));
}

void PopupLevelUp::_removePlusPointSelection() {
    for (int i = 0; i < 3; ++i) Common::setSpriteFrame(selSprite_[i], kSelectionFrames[i]);
}

void PopupLevelUp::_setPlusPointSelection() {
    _removePlusPointSelection();
    const int i = selection_ == 1 ? 0 : selection_ == 5 ? 1 : 2;
    Common::setSpriteFrame(selSprite_[i], kSelectionPressed[i]);
}
