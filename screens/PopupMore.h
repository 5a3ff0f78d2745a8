// PopupMore: the more-games gallery, one promotional page per table cell, paged sideways, with
// arrows that dim at either end; a tap on a page's picture opens that game in the store. Unlike
// the other popups it does not pause its owner: it holds every touch itself instead.
//
// Paging: when a drag ends the gallery glides to the nearest page, or, after a short quick
// flick, to the next page in the flick's direction; a tap on an arrow turns one page.
#pragma once

#include <cstdint>

#include "engine/Menu.h"
#include "engine/TableView.h"
#include "screens/PopupParent.h"

namespace bw {
class Sprite;
}

class PopupMore : public PopupParent, public bw::TableViewDataSource, public bw::TableViewDelegate {
  public:
    static PopupMore* create();
    static PopupMore* create(bw::Node* owner);

    bool isCloseOnBack() override { return true; }
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(bw::Touch* touch, bw::Event* event) override;
    void onTouchEnded(bw::Touch* touch, bw::Event* event) override;

    // A drag shorter than this many seconds and at least kFlickPoints long turns one page.
    static constexpr float kFlickSeconds = 0.3f;
    static constexpr float kFlickPoints = 30.0f;
    // The tint of the pages where the host opens no links.
    static constexpr bw::Color3B kUnopenedPage{110, 110, 110};
    // The page (0-based) nearest to the current offset, and a glide to page `page` (clamped).
    int currentPage() const;
    void turnToPage(int page);

    long numberOfCellsInTableView(bw::TableView* table) override;
    bw::Size tableCellSizeForIndex(bw::TableView* table, long idx) override;
    bw::TableViewCell* tableCellAtIndex(bw::TableView* table, long idx) override;
    void tableCellTouched(bw::TableView* table, bw::TableViewCell* cell) override;
    void scrollViewDidScroll(bw::TableView* table) override;

    // Opens promoted game `index` (1 ... 7) in the store.
    void _openAdsByIndex(int index);
    // The store package id of promoted game `index`; out-of-range indexes give game 6's.
    static const char* promotedPackage(int index);

    bw::TableView* getTable() const { return table_; }
    bw::Sprite* getLeftArrow() const { return arrowLeft_; }
    bw::Sprite* getRightArrow() const { return arrowRight_; }
    bw::MenuItemSprite* getCloseButton() const { return closeButton_; }

  protected:
    friend class PopupParent;
    PopupMore() = default;

    void _initData() override;
    void _initBg() override {}
    void _initView() override;
    bool _canMagnify() const override { return true; }
    void _onFitted() override;
    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 200); }
    std::string _getName() override { return "More"; }

  private:
    // Where the gallery stood, and the frame, when the touch began: a flick turns from there.
    int pageAtBegin_ = 0;
    std::uint64_t frameAtBegin_ = 0;
    bw::Vec2 touchBegin_;
    int imageTag_ = 99;
    int pageCount_ = 7;
    float viewWidth_ = 0;
    float viewHeight_ = 600;
    float cellWidth_ = 768;
    float cellHeight_ = 598;
    bw::Sprite* arrowLeft_ = nullptr;   // child
    bw::Sprite* arrowRight_ = nullptr;  // child
    bw::TableView* table_ = nullptr;    // child
    bw::MenuItemSprite* closeButton_ = nullptr;
};

// PopupPromo: the one-time invitation to try one promoted game. Either answer sets the promo
// flag, so it is never shown again.
class PopupPromo : public PopupParent {
  public:
    static PopupPromo* create(bw::Node* owner);

    bool isCloseOnBack() override { return true; }
    void onEventNoClick() override { _cbNo(); }
    void _cbYes();
    void _cbNo();
    bw::MenuItemSprite* getNoButton() const { return noButton_; }

  protected:
    friend class PopupParent;
    PopupPromo() = default;

    void _initBg() override {}
    void _initView() override;
    bw::Color4B _bgColor() override { return bw::Color4B(0, 0, 0, 200); }
    std::string _getName() override { return "Promo"; }

  private:
    bw::MenuItemSprite* noButton_ = nullptr;
};
