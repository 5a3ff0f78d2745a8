// PopupBoard: see the header.
#include "screens/PopupBoard.h"

#include <ctime>

#include "engine/Director.h"
#include "engine/Sprite.h"
#include "game/Common.h"
#include "screens/ScreenButtons.h"

namespace {

// Row i stands at 0.74 - 0.05 * i of the height: the first at 0.74, the tenth at 0.29, still above
// the back button at 0.18.
constexpr float kFirstRowY = 0.74f;  // fractions of the screen height
constexpr float kRowStep = 0.05f;

}  // namespace

// The popup is built before fill runs, because fill writes into the title that _initView makes. A
// popup that could not be built is returned as null, and show then adds nothing.
PopupBoard* PopupBoard::create(bw::Node* owner, KeptGameService::Board board,
                               const std::string& leaderboardId) {
    PopupBoard* popup = makePopup<PopupBoard>(owner);
    if (popup) popup->fill(board, leaderboardId);
    return popup;
}

// Picks the owner and the parent from what is open. Over a popup, that popup is both; otherwise
// the main layer is the owner and the scene the parent. With no running scene or no main layer
// nothing opens.
void PopupBoard::show(KeptGameService::Board board, const std::string& leaderboardId) {
    bw::Scene* scene = bw::Director::getInstance()->getRunningScene();
    if (!scene) return;
    // From a popup (pause, game over) the board opens inside it, as the gallery does.
    if (auto* top = dynamic_cast<PopupParent*>(scene->getChildByTag(kTagPopup))) {
        // One nested popup at a time: a second request while a board or another popup is open
        // inside this one is dropped.
        if (top->getChildByTag(kTagPopup)) return;  // something is open over it already
        if (PopupBoard* popup = create(top, board, leaderboardId))
            top->addChild(popup, kZOrderOnPopup, kTagPopup);
        return;
    }
    bw::Node* layer = scene->getChildByTag(kTagMainLayer);
    if (!layer) return;
    if (PopupBoard* popup = create(layer, board, leaderboardId))
        scene->addChild(popup, kZOrderOnScene, kTagPopup);
}

// Converts in the device's time zone, so one moment can give different days on two devices. For
// example, tm_mday 25, tm_mon 11 and tm_year 126 give "25 Dec 2026": months count from 0, as the
// table does, and years from 1900.
std::string PopupBoard::dateText(std::int64_t seconds) {
    static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // A time that cannot be broken down, such as one whose year overflows the field, gives an
    // empty text, and the row keeps its other columns.
    if (!localtime_r(&t, &local)) return "";
    return std::to_string(local.tm_mday) + " " + kMonths[local.tm_mon] + " " +
           std::to_string(local.tm_year + 1900);
}

void PopupBoard::_initBg() {
    const bw::Size size = Common::getScreenSize();
    if (auto* outer =
            bw::Sprite::createWithSpriteFrameName("compressed/mix/popup_board_outer_large.png")) {
        outer->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.5f));
        addChild(outer, 0);
    }
}

void PopupBoard::_initView() {
    const bw::Size size = Common::getScreenSize();
    // Left empty here because the kind of board is not known yet; fill sets the words.
    title_ = addText("", "font_yellow.fnt", 1.0f, bw::Vec2(0.5f, 0.5f),
                     bw::Vec2(size.width * 0.5f, size.height * 0.82f));
    backButton_ = screens::makeButton("buttons/btn_back.png", "buttons/btn_back_clicked.png",
                                      [this](bw::Ref*) {
                                          screens::playClick();
                                          // Kept as the last step, since leaving the parent may
                                          // destroy the popup and this handler with it.
                                          removeFromParentAndCleanup(true);
                                      });
    bw::Menu* menu = bw::Menu::create({backButton_});
    menu->setPosition(bw::Vec2(size.width * 0.5f, size.height * 0.18f));
    addChild(menu, 3, kTagMenu);
}

// The anchor decides which way a text grows from its point: 0 across keeps the left edge fixed, 1
// the right edge, 0.5 the middle. A label that cannot be created comes back as null and is not
// added, so entries of rows_ may be null.
bw::Label* PopupBoard::addText(const std::string& text, const char* font, float scale,
                               bw::Vec2 anchor, bw::Vec2 at) {
    bw::Label* label = Common::createBMFont(text.c_str(), font);
    if (!label) return nullptr;
    label->setScale(scale);
    label->setAnchorPoint(anchor);
    label->setPosition(at);
    addChild(label, 2);
    return label;
}

// Meant to run once for each popup: it appends to rows_ and adds labels without clearing earlier
// ones.
void PopupBoard::fill(KeptGameService::Board board, const std::string& leaderboardId) {
    board_ = board;
    const bw::Size size = Common::getScreenSize();
    const float left = size.width * 0.16f, right = size.width * 0.84f;
    const auto rowY = [&](std::size_t i) {
        return size.height * (kFirstRowY - kRowStep * static_cast<float>(i));
    };
    if (board == KeptGameService::Board::Leaderboard) {
        if (title_) title_->setString("LEADERBOARD");
        const std::vector<KeptGameService::Score> scores = KeptGameService::scores(leaderboardId);
        // This loop has no limit of its own and relies on the service to return no more rows than
        // the board holds; ten reach down to 0.29 of the height.
        for (std::size_t i = 0; i < scores.size(); ++i) {
            const char* font = i == 0 ? "font_yellow.fnt" : "font_default.fnt";
            const float y = rowY(i);
            // The rank ends at 0.22 of the width and the text starts at 0.25, so "9." and "10."
            // line up at their dots. The date ends at the right margin, 0.84, whatever its length.
            rows_.push_back(
                {addText(std::to_string(i + 1) + ".", font, 0.6f, bw::Vec2(1, 0.5f),
                         bw::Vec2(left + size.width * 0.06f, y)),
                 addText("Level " + Common::getScoreWithFormat(static_cast<int>(scores[i].value)),
                         font, 0.6f, bw::Vec2(0, 0.5f), bw::Vec2(left + size.width * 0.09f, y)),
                 addText(dateText(scores[i].seconds), font, 0.5f, bw::Vec2(1, 0.5f),
                         bw::Vec2(right, y))});
        }
        if (scores.empty())
            emptyNote_ = addText("No scores yet:\nfinish a game to set one", "font_default.fnt",
                                 0.6f, bw::Vec2(0.5f, 0.5f),
                                 bw::Vec2(size.width * 0.5f, size.height * 0.55f));
    } else {
        if (title_) title_->setString("ACHIEVEMENTS");
        const std::vector<KeptGameService::Achievement> all = KeptGameService::achievements();
        // Ten rows at most: an eleventh would stand at 0.24 of the height, crowding the back
        // button. Further achievements are left out without a sign.
        for (std::size_t i = 0; i < all.size() && i < 10; ++i) {
            const float y = rowY(i);
            rows_.push_back({addText(all[i].id, "font_default.fnt", 0.55f, bw::Vec2(0, 0.5f),
                                     bw::Vec2(left, y)),
                             addText(std::to_string(all[i].percent) + "%",
                                     all[i].percent >= 100 ? "font_yellow.fnt" : "font_default.fnt",
                                     0.6f, bw::Vec2(1, 0.5f), bw::Vec2(right, y))});
        }
        if (all.empty())
            emptyNote_ = addText("No achievements yet", "font_default.fnt", 0.6f,
                                 bw::Vec2(0.5f, 0.5f),
                                 bw::Vec2(size.width * 0.5f, size.height * 0.55f));
    }
    // The leaderboard note has two lines of unequal length. The anchor centres the block as a
    // whole, and this centres each line within it.
    if (emptyNote_) emptyNote_->setHorizontalAlignment(bw::TextHAlignment::Center);
}
