/*
 * Scrolls a strip of cells by moving a container node and keeps just the cells that overlap the
 * view as its children. reloadData turns the cell widths into a sorted list of start positions,
 * which layoutCells and the touch code search to get from an x to an index. Drags, glides and
 * direct calls all pass through applyOffset, which clamps, lays out the cells and then tells the
 * delegate. Cells leaving the view wait in a reuse queue that the data source draws on through
 * dequeueCell. Touches arrive through a listener that is registered while the table is in a
 * running scene.
 */
#include "engine/TableView.h"

#include <algorithm>

#include "engine/ActionInterval.h"
#include "engine/Director.h"
#include "engine/EventDispatcher.h"
#include "engine/Renderer.h"
#include "engine/Touch.h"

namespace bw {

namespace {
// Marks the glide among the table's actions, so that a new offset or a touch can stop it and leave
// other actions running.
constexpr int kOffsetActionTag = 0x7AB1E;
}  // namespace

// Glides the content offset; every step is reported as a scroll.
class TableOffsetAction : public ActionInterval {
  public:
    static TableOffsetAction* create(float duration, Vec2 to) {
        auto* a = new TableOffsetAction(duration, to);
        a->autorelease();
        return a;
    }
    TableOffsetAction* clone() const override { return create(duration_, to_); }
    // The start is read when the action begins to run, not when it is created, so a clone glides
    // from wherever its table stands then. The target must be a TableView, since the cast is
    // unchecked.
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        from_ = static_cast<TableView*>(target)->getContentOffset();
    }
    // The target offset is not clamped beforehand; applyOffset does that at each step. Gliding
    // from 0 to -500 with a minimum of -100 reaches the edge at t = 0.2 and stays there.
    void update(float t) override {
        if (target_) static_cast<TableView*>(target_)->applyOffset(from_ + (to_ - from_) * t);
    }

  private:
    TableOffsetAction(float duration, Vec2 to) : ActionInterval(duration), to_(to) {}
    Vec2 from_;
    Vec2 to_;
};

TableViewCell* TableViewCell::create() {
    auto* cell = new TableViewCell();
    cell->autorelease();
    return cell;
}

TableView* TableView::create(TableViewDataSource* dataSource, Size viewSize) {
    auto* table = new TableView();
    if (!table->initWithDataSource(dataSource, viewSize)) {
        delete table;
        return nullptr;
    }
    table->autorelease();
    return table;
}

bool TableView::initWithDataSource(TableViewDataSource* source, Size viewSize) {
    dataSource_ = source;
    viewSize_ = viewSize;
    // cellStarts_ holds one entry more than there are cells, so back() is valid even for an empty
    // table and gives the total width.
    cellStarts_.assign(1, 0.0f);  // no cells until reloadData
    setContentSize(viewSize);
    container_ = Node::create();
    addChild(container_);

    listener_ = EventListenerTouchOneByOne::create();
    listener_->setSwallowTouches(false);
    // The callbacks capture a bare `this`, so the listener must be out of the dispatcher before
    // the table dies; onExit and the destructor both remove it.
    listener_->onTouchBegan = [this](Touch* t, Event*) { return touchBegan(t); };
    listener_->onTouchMoved = [this](Touch* t, Event*) { touchMoved(t); };
    listener_->onTouchEnded = [this](Touch* t, Event*) { touchEnded(t); };
    listener_->onTouchCancelled = [this](Touch* t, Event*) { touchCancelled(t); };
    return true;
}

TableView::~TableView() {
    if (listener_)
        Director::getInstance()->getEventDispatcher().removeEventListener(listener_.get());
}

void TableView::onEnter() {
    Node::onEnter();
    if (listener_ && !listener_->isRegistered())
        Director::getInstance()->getEventDispatcher().addEventListenerWithSceneGraphPriority(
            listener_.get(), this);
}

// The touch state is dropped here because the end of a touch in progress will not arrive once the
// listener is removed.
void TableView::onExit() {
    tracked_ = nullptr;
    dragging_ = false;
    if (listener_)
        Director::getInstance()->getEventDispatcher().removeEventListener(listener_.get());
    Node::onExit();
}

// --- data ------------------------------------------------------------------------------------

void TableView::reloadData() {
    for (TableViewCell* cell : shown_) {
        // The queue takes its reference before removeChild drops the container's, which keeps the
        // cell alive in between.
        reusable_.emplace_back(cell);
        cell->reset();
        container_->removeChild(cell, true);
    }
    shown_.clear();
    cellStarts_.assign(1, 0.0f);
    const long count = dataSource_ ? std::max(0L, dataSource_->numberOfCellsInTableView(this)) : 0;
    for (long i = 0; i < count; ++i) {
        const Size s = dataSource_->tableCellSizeForIndex(this, i);
        // Widths 100, -5 and 50 give starts 0, 100, 100, 150. Raising negative widths to zero
        // keeps the list sorted, as the binary search in indexAtContentX requires.
        cellStarts_.push_back(cellStarts_.back() + std::max(0.0f, s.width));
    }
    // Must come before the clamp below, because minContainerOffset reads the container's width.
    container_->setContentSize(Size(cellStarts_.back(), viewSize_.height));
    const Vec2 before = getContentOffset();
    const Vec2 clamped(std::clamp(before.x, minContainerOffset().x, 0.0f), 0.0f);
    container_->setPosition(clamped);
    layoutCells();
    // A reload counts as a scroll just when the clamp moved the strip. For example, at offset -400
    // with the content now 300 wide in a 200 wide view, it moves to -100.
    if (!(clamped == before) && delegate_) delegate_->scrollViewDidScroll(this);
}

TableViewCell* TableView::cellAtIndex(long idx) const {
    for (TableViewCell* cell : shown_)
        if (cell->getIdx() == idx) return cell;
    return nullptr;
}

// Hands out the cell that has waited longest. The retain and autorelease pair keeps it alive after
// the local reference ends, until the data source's result has been added to the container.
TableViewCell* TableView::dequeueCell() {
    if (reusable_.empty()) return nullptr;
    RefPtr<TableViewCell> cell = std::move(reusable_.front());
    reusable_.erase(reusable_.begin());
    cell->retain();
    cell->autorelease();
    return cell.get();
}

Size TableView::getContainerSize() const {
    return container_->getContentSize();
}

// --- offset ----------------------------------------------------------------------------------

Vec2 TableView::getContentOffset() const {
    return container_->getPosition();
}

// Content 300 wide in a 200 wide view gives -100. Content narrower than the view gives 0, which
// pins the strip to the left edge.
Vec2 TableView::minContainerOffset() const {
    return {std::min(0.0f, viewSize_.width - container_->getContentSize().width), 0.0f};
}

void TableView::setContentOffset(Vec2 offset, bool animated) {
    // A glide still running would overwrite the new offset at its next step.
    stopActionByTag(kOffsetActionTag);
    if (animated) {
        Action* glide = TableOffsetAction::create(kScrollAnimationTime, offset);
        glide->setTag(kOffsetActionTag);
        runAction(glide);
        return;
    }
    applyOffset(offset);
}

// The cells are laid out before the delegate is told, so it can look up the newly visible ones. It
// is called even if clamping left the offset unchanged.
void TableView::applyOffset(Vec2 offset) {
    // Horizontal only: y stays 0.
    container_->setPosition(Vec2(std::clamp(offset.x, minContainerOffset().x, 0.0f), 0.0f));
    layoutCells();
    if (delegate_) {
        // Keeps the table alive through the call in case the delegate releases it.
        RefPtr<TableView> hold(this);
        delegate_->scrollViewDidScroll(this);
    }
}

// Returns -1 for an empty table and otherwise clamps to a real cell. With starts 0, 100, 200, 300,
// an x of 150 gives 1 and an x of 300 gives 2, the last cell. Callers that must tell a point
// outside the content apart have to check that themselves.
long TableView::indexAtContentX(float x) const {
    const long count = static_cast<long>(cellStarts_.size()) - 1;
    if (count <= 0) return -1;
    auto it = std::upper_bound(cellStarts_.begin(), cellStarts_.end(), x);
    const long idx = static_cast<long>(it - cellStarts_.begin()) - 1;
    return std::clamp(idx, 0L, count - 1);
}

void TableView::layoutCells() {
    const long count = static_cast<long>(cellStarts_.size()) - 1;
    // With no cells this range stays empty, so the first loop retires whatever is shown and the
    // second does nothing.
    long first = 0, last = -1;
    if (count > 0) {
        const float left = -container_->getPositionX();
        const float right = left + viewSize_.width;
        first = indexAtContentX(left);
        // With three cells 100 wide and a view 200 wide, offset -50 spans 50 to 250 and shows
        // cells 0 to 2. Offset 0 spans 0 to 200, where the search finds cell 2 and the check below
        // drops it.
        last = indexAtContentX(right);
        // A cell starting exactly at the right edge is not visible yet.
        if (last > first && cellStarts_[static_cast<std::size_t>(last)] >= right) --last;
    }
    // Cells that left the view go to the reuse queue.
    for (std::size_t i = 0; i < shown_.size();) {
        TableViewCell* cell = shown_[i];
        if (cell->getIdx() >= first && cell->getIdx() <= last) {
            ++i;
            continue;
        }
        // Queued before the new cells are requested, so the data source can reuse it in this same
        // pass. Its index has to be compared before reset, which sets it to -1.
        reusable_.emplace_back(cell);
        shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(i));
        cell->reset();
        container_->removeChild(cell, true);
    }
    if (!dataSource_) return;
    for (long idx = first; idx <= last; ++idx) {
        if (cellAtIndex(idx)) continue;
        TableViewCell* cell = dataSource_->tableCellAtIndex(this, idx);
        // The index stays empty on screen and is asked for again at the next layout.
        if (!cell) continue;
        cell->setIdx(idx);
        cell->setPosition(Vec2(cellStarts_[static_cast<std::size_t>(idx)], 0));
        if (cell->getParent() != container_) {
            if (cell->getParent()) cell->removeFromParentAndCleanup(false);
            container_->addChild(cell);
        }
        // A cell handed back from the reuse queue without dequeueCell leaves it now.
        auto queued = std::find(reusable_.begin(), reusable_.end(), cell);
        if (queued != reusable_.end()) reusable_.erase(queued);
        shown_.push_back(cell);
    }
}

// --- touches ---------------------------------------------------------------------------------

namespace {
// Compares addresses and does not read the touch, so it can be asked about a tracked touch that
// may no longer exist.
bool isClaimed(const EventListenerTouchOneByOne& listener, const Touch* touch) {
    const auto& claimed = listener.getClaimedTouches();
    return std::find(claimed.begin(), claimed.end(), touch) != claimed.end();
}
}  // namespace

bool TableView::touchInView(const Touch* touch) const {
    const Vec2 local = convertToNodeSpace(touch->getLocation());
    return Rect(0, 0, viewSize_.width, viewSize_.height).containsPoint(local);
}

bool TableView::touchBegan(Touch* touch) {
    // A touch whose end never reached us (hidden or paused meanwhile) is not followed any more.
    if (tracked_ && !isClaimed(*listener_, tracked_)) tracked_ = nullptr;
    // One touch is followed at a time; a second finger is refused while the first is still
    // claimed.
    if (!visible_ || tracked_ || !touchInView(touch)) return false;
    // A finger put down during a glide stops the strip where it is.
    stopActionByTag(kOffsetActionTag);
    tracked_ = touch;
    trackStart_ = touch->getLocation();
    dragging_ = false;
    const float x = container_->convertToNodeSpace(touch->getLocation()).x;
    // The range check is needed because indexAtContentX clamps: without it, a tap on the empty
    // space after a short strip would count as a tap on the last cell.
    tapIndex_ = (x >= 0 && x < cellStarts_.back()) ? indexAtContentX(x) : -1;
    return true;
}

void TableView::touchMoved(Touch* touch) {
    if (touch != tracked_) return;
    Vec2 from = touch->getPreviousLocation();
    if (!dragging_) {
        if (touch->getLocation().distance(trackStart_) <= kDragThreshold) return;
        dragging_ = true;
        // The first drag step takes the whole way from where the finger went down.
        from = trackStart_;
    }
    // Both points are converted before subtracting, so the distance is in the table's own units
    // even if the table or a parent is scaled.
    const float dx = convertToNodeSpace(touch->getLocation()).x - convertToNodeSpace(from).x;
    applyOffset(Vec2(getContentOffset().x + dx, 0));
}

void TableView::touchEnded(Touch* touch) {
    if (touch != tracked_) return;
    // The touch state is cleared before the delegate runs, so a delegate that calls back into the
    // table finds no touch in progress.
    tracked_ = nullptr;
    const bool wasDrag = dragging_;
    dragging_ = false;
    if (wasDrag || tapIndex_ < 0 || !touchInView(touch) || !delegate_) return;
    // The cell may have left the view since the touch began, for instance through a glide started
    // meanwhile; then no tap is reported.
    if (TableViewCell* cell = cellAtIndex(tapIndex_)) {
        RefPtr<TableView> hold(this);
        // The delegate may reload or remove the table, so both objects are held until it returns.
        RefPtr<TableViewCell> holdCell(cell);
        delegate_->tableCellTouched(this, cell);
    }
}

// Ends the tracking without reporting a tap; an offset already dragged stays as it is.
void TableView::touchCancelled(Touch* touch) {
    if (touch != tracked_) return;
    tracked_ = nullptr;
    dragging_ = false;
}

// --- drawing ---------------------------------------------------------------------------------

void TableView::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!visible_) return;
    const AffineTransform world = parentTransform * getNodeToParentTransform();
    // The clip is set in world space and covers the table's whole subtree, so cells half outside
    // are cut at the view's edge. The push and pop must stay paired around the visit.
    renderer.pushClip(world.apply(Rect(0, 0, viewSize_.width, viewSize_.height)));
    Node::visit(renderer, parentTransform);
    renderer.popClip();
}

}  // namespace bw
