// PopupBoard: the leaderboard and the achievements the game keeps itself (KeptGameService),
// shown where no leaderboard service is connected. The leaderboard lists its ten best with the
// date each was first reached (this game's leaderboard ranks best levels); the achievements
// list each with its percent. Back closes it, as does the back key. Opened over the main menu it
// sits on the scene; opened from the pause or game-over popup it is nested in that popup.
#pragma once

#include <string>
#include <vector>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "platform/KeptGameService.h"
#include "screens/PopupParent.h"

class PopupBoard : public PopupParent {
  public:
    static PopupBoard* create(bw::Node* owner, KeptGameService::Board board,
                              const std::string& leaderboardId);
    // Opens the board over whatever the running scene shows (the hook KeptGameService calls).
    static void show(KeptGameService::Board board, const std::string& leaderboardId);

    bool isCloseOnBack() override { return true; }

    // A date as the rows show it: "25 Dec 2026", in local time.
    static std::string dateText(std::int64_t seconds);

    KeptGameService::Board getBoard() const { return board_; }
    bw::Label* getTitle() const { return title_; }
    // Each row's texts, left to right.
    const std::vector<std::vector<bw::Label*>>& getRows() const { return rows_; }
    bw::Label* getEmptyNote() const { return emptyNote_; }
    bw::MenuItemSprite* getBackButton() const { return backButton_; }

  protected:
    friend class PopupParent;
    PopupBoard() = default;

    void _initBg() override;
    void _initView() override;
    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 160); }
    std::string _getName() override { return "Board"; }
    bool _canMagnify() const override { return true; }

  private:
    void fill(KeptGameService::Board board, const std::string& leaderboardId);
    bw::Label* addText(const std::string& text, const char* font, float scale, bw::Vec2 anchor,
                       bw::Vec2 at);

    KeptGameService::Board board_ = KeptGameService::Board::Leaderboard;
    bw::Label* title_ = nullptr;
    bw::Label* emptyNote_ = nullptr;
    std::vector<std::vector<bw::Label*>> rows_;
    bw::MenuItemSprite* backButton_ = nullptr;
};
