// PopupMore and PopupPromo: see the header.
#include "screens/PopupMore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ActionEase.h"
#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Log.h"
#include "engine/Menu.h"
#include "engine/Sprite.h"
#include "engine/Touch.h"
#include "fx/CommonSound.h"
#include "game/Common.h"
#include "game/CommonStorage.h"
#include "platform/CommonPlatform.h"
#include "screens/ScreenButtons.h"

namespace {

// The store packages of the seven promoted games; the first is the one PopupPromo invites to.
const char* const kPromotedPackages[7] = {
    "com.brightwick.gemtide",     "com.brightwick.skyhook",   "com.brightwick.tidepool",
    "com.brightwick.lanternfall", "com.brightwick.runestack", "com.brightwick.emberline",
    "com.brightwick.driftwood",
};

// Pages count from 1 here, so callers with a zero-based cell index add one first: cell 0 shows
// ad_1.png. The longest long makes a name of 48 characters, which fits the buffer with its
// terminator.
std::string adFrame(long page) {
    char name[64];
    std::snprintf(name, sizeof name, "compressed/promotion/ad_%ld.png", page);
    return name;
}

// Swings between scale 0.75 and 0.6, half a second each way, for as long as the arrow lives. Both
// arrows start at 0.75, so the first half second shows no change and the shrinking begins after
// it.
bw::Action* arrowPulse() {
    return bw::RepeatForever::create(
        bw::Sequence::create({bw::EaseIn::create(bw::ScaleTo::create(0.5f, 0.75f), 3),
                              bw::EaseIn::create(bw::ScaleTo::create(0.5f, 0.6f), 2)}));
}

}  // namespace

PopupMore* PopupMore::create() {
    return makePopup<PopupMore>(nullptr);
}
PopupMore* PopupMore::create(bw::Node* owner) {
    return makePopup<PopupMore>(owner);
}

// Takes the page number from 1, not an array index. Pages 1 to 5 and 7 map to the entry one below
// them; 6 and every number out of range, 0 and negatives included, fall through to the sixth
// entry, so the array is never read outside its bounds.
const char* PopupMore::promotedPackage(int index) {
    if ((index >= 1 && index <= 5) || index == 7) return kPromotedPackages[index - 1];
    return kPromotedPackages[5];
}

// _initView builds the gallery from these values and the touch code divides by cellWidth_, so they
// must be set before either runs.
void PopupMore::_initData() {
    touchBegin_ = bw::Vec2(0, 0);
    imageTag_ = 99;
    pageCount_ = 7;
    viewWidth_ = Common::getScreenSize().width;
    viewHeight_ = 600;
    cellWidth_ = 768;
    cellHeight_ = 598;
}

void PopupMore::_onFitted() {
    // The close button keeps to the field's top-right corner, as near the pages as a 3:4
    // screen has it; where the gallery shows larger than the field (a phone on its side) that
    // corner leaves the screen, and the button stops at the screen's own corner.
    if (bw::Node* corner = getChildByName(kNameScreenCorner)) {
        // The smaller coordinate is taken separately for x and y, in world space, then turned back
        // into the popup's space. With the field's corner at (1100, 700) and a screen ending at
        // (1024, 768), the button goes to (1024, 700).
        const bw::Rect screen = bw::Director::getInstance()->getVisibleRect();
        const bw::Size field = Common::getScreenSize();
        const bw::Vec2 fieldCorner = convertToWorldSpace(bw::Vec2(field.width, field.height));
        corner->setPosition(convertToNodeSpace(bw::Vec2(
            std::min(fieldCorner.x, screen.getMaxX()), std::min(fieldCorner.y, screen.getMaxY()))));
    }
}

void PopupMore::_initView() {
    const bw::Size size = Common::getScreenSize();
    auto* close = closeButton_ = screens::makeButton(
        "compressed/promotion/btn_close.png", "compressed/promotion/btn_close_clicked.png",
        [this](bw::Ref*) { removeFromParentAndCleanup(true); });
    // Anchored at its own top-right corner, the button hangs inwards from the menu's position, so
    // it stays whole when _onFitted puts the menu exactly on a corner.
    close->setAnchorPoint(bw::Vec2(1, 1));
    bw::Menu* closeMenu = bw::Menu::create({close});
    closeMenu->setPosition(bw::Vec2(size.width, size.height));
    // _onFitted finds the menu by this name; without it the button would stay at the field's
    // corner even when that is off the screen.
    closeMenu->setName(kNameScreenCorner);
    addChild(closeMenu, 9, kTagMenu);

    // A single page needs no gallery: it becomes one button. table_ and the arrows stay null on
    // this path, which is why the touch and paging methods test for them.
    if (pageCount_ == 1) {
        auto* page =
            bw::MenuItemSprite::create(bw::Sprite::createWithSpriteFrameName(adFrame(pageCount_)),
                                       nullptr, [this](bw::Ref*) { _openAdsByIndex(1); });
        bw::Menu* menu = bw::Menu::create({page});
        menu->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(menu, 6);
        return;
    }

    arrowLeft_ = bw::Sprite::createWithSpriteFrameName("compressed/promotion/arrow_left.png");
    arrowRight_ = bw::Sprite::createWithSpriteFrameName("compressed/promotion/arrow_right.png");
    if (arrowLeft_) {
        // The arrows stand either side of the middle and are anchored at their inner edges, so the
        // pulse moves only their outer ends and the gap between them stays the same.
        arrowLeft_->setPosition(bw::Vec2(size.width * 0.475f, size.height * 0.15f));
        arrowLeft_->setAnchorPoint(bw::Vec2(1, 0.5f));
        arrowLeft_->setScale(0.75f);
        // The gallery opens on its first page, where there is nothing to the left, so this arrow
        // starts dim; scrollViewDidScroll brightens it once the pages move.
        arrowLeft_->setOpacity(50);
        addChild(arrowLeft_, 8);
        arrowLeft_->runAction(arrowPulse());
    }
    if (arrowRight_) {
        arrowRight_->setPosition(bw::Vec2(size.width * 0.525f, size.height * 0.15f));
        arrowRight_->setAnchorPoint(bw::Vec2(0, 0.5f));
        arrowRight_->setScale(0.75f);
        addChild(arrowRight_, 8);
        arrowRight_->runAction(arrowPulse());
    }

    table_ = bw::TableView::create(this, bw::Size(viewWidth_, viewHeight_));
    table_->setDelegate(this);
    table_->setPosition(bw::Vec2(0, size.height / 2 - cellHeight_ / 2));
    addChild(table_, 5);
    // Loading comes after the arrows, the sizes and the delegate are in place, since it asks this
    // object for the page count, sizes and cells.
    table_->reloadData();
}

void PopupMore::onEnter() {
    bw::Node::onEnter();  // not the popup framework's: the owner keeps running
    touchListener_ = bw::EventListenerTouchOneByOne::create();
    touchListener_->setSwallowTouches(true);
    touchListener_->onTouchBegan = [this](bw::Touch* t, bw::Event* e) {
        return onTouchBegan(t, e);
    };
    touchListener_->onTouchEnded = [this](bw::Touch* t, bw::Event* e) { onTouchEnded(t, e); };
    // A cancelled touch is handled as an ended one, so a gallery left between two pages still
    // settles on one.
    touchListener_->onTouchCancelled = [this](bw::Touch* t, bw::Event* e) { onTouchEnded(t, e); };
    // This reference is the popup's own and is paired with the release in onExit, so the pointer
    // stays valid until the listener has been removed there.
    touchListener_->retain();
    bw::Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
        touchListener_, this);
}

void PopupMore::onExit() {
    if (touchListener_) {
        bw::Director::getInstance()->getEventDispatcher().removeEventListener(touchListener_);
        touchListener_->release();
        touchListener_ = nullptr;
    }
    // Mirrors the direct call to bw::Node::onEnter: the popup framework's enter step was passed
    // over, so its exit step is too.
    bw::Node::onExit();
}

bool PopupMore::onTouchBegan(bw::Touch* touch, bw::Event*) {
    touchBegin_ = touch->getLocation();  // scene coordinates are world coordinates here
    if (table_) {
        // A finger on the gallery holds it where it is, even half-way through a glide.
        table_->setContentOffset(table_->getContentOffset());
        // Read after the glide has been stopped, so it is the page nearest to where the finger
        // caught the gallery. A flick counts its one page from here.
        pageAtBegin_ = currentPage();
    }
    frameAtBegin_ = bw::Director::getInstance()->getTotalFrames();
    // Claiming every touch brings its end to onTouchEnded and, as the listener swallows touches,
    // keeps it from listeners behind the popup.
    return true;
}

namespace {

// An arrow's touch area: its picture and a margin around it, in the popup's space.
bool onArrow(const bw::Sprite* arrow, bw::Vec2 at) {
    if (!arrow || !arrow->isVisible()) return false;
    const bw::Rect box = arrow->getBoundingBox();
    constexpr float kMargin = 24;
    return bw::Rect(box.getMinX() - kMargin, box.getMinY() - kMargin,
                    box.size.width + 2 * kMargin, box.size.height + 2 * kMargin)
        .containsPoint(at);
}

}  // namespace

// Decides where the gallery comes to rest: a tap on an arrow turns one page, a quick sideways
// flick turns at least one, and anything else settles on the nearest page.
void PopupMore::onTouchEnded(bw::Touch* touch, bw::Event*) {
    if (!table_) return;
    const bw::Vec2 end = touch->getLocation();
    const bool tap = end.distance(touchBegin_) <= bw::TableView::kDragThreshold;
    const bw::Vec2 from = convertToNodeSpace(touchBegin_), to = convertToNodeSpace(end);
    // The touch must both start and end on the arrow. On the first page the click stays silent and
    // turnToPage clamps -1 to 0, so the tap only settles the gallery.
    if (tap && onArrow(arrowLeft_, from) && onArrow(arrowLeft_, to)) {
        if (currentPage() > 0) screens::playClick();
        turnToPage(currentPage() - 1);
        return;
    }
    if (tap && onArrow(arrowRight_, from) && onArrow(arrowRight_, to)) {
        if (currentPage() < pageCount_ - 1) screens::playClick();
        turnToPage(currentPage() + 1);
        return;
    }
    // Time is counted in frames: 12 frames at an interval of 1/60 second make 0.2 seconds.
    const double seconds =
        static_cast<double>(bw::Director::getInstance()->getTotalFrames() - frameAtBegin_) *
        bw::Director::getInstance()->getAnimationInterval();
    const float dx = end.x - touchBegin_.x;
    const int nearest = currentPage();
    if (!tap && seconds <= kFlickSeconds && std::fabs(dx) >= kFlickPoints) {
        // A finger moving left shows the next page; at least one page, or further when the
        // drag itself went further.
        turnToPage(dx < 0 ? std::max(pageAtBegin_ + 1, nearest) : std::min(pageAtBegin_ - 1, nearest));
        return;
    }
    turnToPage(nearest);
}

int PopupMore::currentPage() const {
    if (!table_) return 0;
    // The offset runs negative as later pages come in: -1000 with cells of 768 is 1.3, page 1,
    // while -1200 is 1.56, page 2. Pulling past either end rounds outside the range, hence the
    // clamp.
    const int page = static_cast<int>(std::lround(-table_->getContentOffset().x / cellWidth_));
    return std::clamp(page, 0, pageCount_ - 1);
}

void PopupMore::turnToPage(int page) {
    if (!table_) return;
    page = std::clamp(page, 0, pageCount_ - 1);
    const bw::Vec2 target(-cellWidth_ * static_cast<float>(page), 0);
    // Already within half a point of the page, so no glide is started.
    if (table_->getContentOffset().distance(target) < 0.5f) return;
    table_->setContentOffset(target, true);
}

long PopupMore::numberOfCellsInTableView(bw::TableView*) {
    return pageCount_;
}

bw::Size PopupMore::tableCellSizeForIndex(bw::TableView*, long) {
    return bw::Size(cellWidth_, cellHeight_);
}

bw::TableViewCell* PopupMore::tableCellAtIndex(bw::TableView* table, long idx) {
    bw::TableViewCell* cell = table->dequeueCell();
    const std::string frame = adFrame(idx + 1);
    if (cell) {
        // A reused cell shows this index's page, not the one it had.
        if (auto* image = dynamic_cast<bw::Sprite*>(cell->getChildByTag(imageTag_)))
            Common::setSpriteFrame(image, frame.c_str());
        return cell;
    }
    cell = bw::TableViewCell::create();
    if (bw::Sprite* image = bw::Sprite::createWithSpriteFrameName(frame)) {
        image->setPosition(bw::Vec2(viewWidth_ / 2, viewHeight_ / 2));
        // Where no link can be opened, "TAP TO PLAY" would do nothing: the page shows greyed.
        if (!CommonPlatform::sharedPlatform()->canOpenURL()) image->setColor(kUnopenedPage);
        cell->addChild(image, 6, imageTag_);
    }
    return cell;
}

void PopupMore::tableCellTouched(bw::TableView*, bw::TableViewCell* cell) {
    bw::Node* image = cell->getChildByTag(imageTag_);
    // A picture narrower than its cell leaves bare margins, and a touch there must not open a
    // link. The test uses where the finger went down, in the cell's space, because the picture's
    // box is measured in its parent's space.
    if (image && cellWidth_ > image->getContentSize().width) {
        const bw::Vec2 local = cell->convertToNodeSpace(touchBegin_);
        if (!image->getBoundingBox().containsPoint(local)) return;
    }
    if (!CommonPlatform::sharedPlatform()->canOpenURL()) return;  // greyed: nothing to open
    bw::logMessage("cell touched at index: %ld", cell->getIdx());
    screens::playClick();
    _openAdsByIndex(static_cast<int>(cell->getIdx()) + 1);
}

// Keeps the arrows in step with the offset, dimming the one that has no page to lead to. For seven
// pages on a field 768 wide, the right arrow dims from an offset of -4608, which is 6 times 768.
void PopupMore::scrollViewDidScroll(bw::TableView* table) {
    if (!arrowLeft_ || !arrowRight_) return;
    const float x = table->getContentOffset().x;
    if (x >= 0) {
        arrowLeft_->setOpacity(50);
        return;
    }
    arrowLeft_->setOpacity(255);
    const bool last = std::fabs(x) >= (pageCount_ - 1) * Common::getScreenSize().width;
    arrowRight_->setOpacity(last ? 50 : 255);
}

void PopupMore::_openAdsByIndex(int index) {
    CommonPlatform::sharedPlatform()->goPromoting(promotedPackage(index));
}

// --- PopupPromo ---

PopupPromo* PopupPromo::create(bw::Node* owner) {
    return makePopup<PopupPromo>(owner);
}

void PopupPromo::_initView() {
    const bw::Size size = Common::getScreenSize();
    if (bw::Sprite* text =
            bw::Sprite::createWithSpriteFrameName("compressed/promotion/promo_text.png")) {
        text->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.9f));
        addChild(text, 2);
    }
    if (bw::Sprite* page = bw::Sprite::createWithSpriteFrameName("compressed/promotion/ad_1.png")) {
        page->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(page, 2);
    }
    auto* yes = screens::makeButton("buttons/btn_yes.png", "buttons/btn_yes_clicked.png",
                                    [this](bw::Ref*) { _cbYes(); });
    auto* no = noButton_ = screens::makeButton("buttons/btn_no.png", "buttons/btn_no_clicked.png",
                                               [this](bw::Ref*) { _cbNo(); });
    bw::Menu* menu = bw::Menu::create({yes, no});
    menu->alignItemsHorizontallyWithPadding(size.width * 0.1f);
    menu->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.15f));
    addChild(menu, 3);
}

void PopupPromo::_cbYes() {
    screens::playClick();
    // Page 1 is the game pictured in this popup, so the link matches what the player saw.
    CommonPlatform::sharedPlatform()->goPromoting(PopupMore::promotedPackage(1));
    CommonStorage::sharedStorage()->setPromo(true);
    removeFromParentAndCleanup(true);
}

void PopupPromo::_cbNo() {
    screens::playClick();
    // Refusing is recorded just as accepting is, so showPromoGame does not ask again after either
    // answer. The popup removes itself last, as its members must not be used once it may have been
    // freed.
    CommonStorage::sharedStorage()->setPromo(true);
    removeFromParentAndCleanup(true);
}

// Shows the invitation only while no answer is stored, and only when both an owner layer and a
// running scene exist. The popup is added to the scene, not to the owner, which is only handed to
// create.
void Common::showPromoGame() {
    if (!isAvailableGameCenter() || CommonStorage::sharedStorage()->getPromo()) return;
    bw::Node* owner = getCurOtherLayer(1);
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    if (!owner || !scene) return;
    if (PopupPromo* popup = PopupPromo::create(owner))
        scene->addChild(popup, PopupParent::kZOrderOnScene, PopupParent::kTagPopup);
}
