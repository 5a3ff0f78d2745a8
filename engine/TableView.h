// A horizontal table view: a strip of cells that scrolls sideways inside a clipped rectangle.
// Owns: the cells on screen (children of its content node), the reusable cells, the content
// offset and the drag. Does not own its data source or delegate (plain pointers; the owner
// outlives the view, usually by being its parent).
//
// Touches: a touch that begins inside the view is followed but never swallowed, so the
// listeners behind it see it too. It becomes a drag once it has moved more than
// kDragThreshold points; a drag scrolls (clamped to the content) and never counts as a tap.
// A touch that ends without dragging and inside the view tells the delegate which cell it
// began on. Every change of the offset is reported as a scroll.
#pragma once

#include <vector>

#include "engine/Node.h"

namespace bw {

class EventListenerTouchOneByOne;
class TableView;
class Touch;

class TableViewCell : public Node {
  public:
    static TableViewCell* create();
    // Index in the table; -1 while the cell is not in use.
    long getIdx() const { return idx_; }
    void setIdx(long idx) { idx_ = idx; }
    // Called when the cell goes back to the reuse queue.
    virtual void reset() { idx_ = -1; }

  protected:
    TableViewCell() = default;

  private:
    long idx_ = -1;
};

class TableViewDataSource {
  public:
    virtual ~TableViewDataSource() = default;
    virtual long numberOfCellsInTableView(TableView* table) = 0;
    virtual Size tableCellSizeForIndex(TableView* table, long idx) = 0;
    // An autoreleased cell (new, or one from dequeueCell) for the index.
    virtual TableViewCell* tableCellAtIndex(TableView* table, long idx) = 0;
};

class TableViewDelegate {
  public:
    virtual ~TableViewDelegate() = default;
    // A tap (not a drag) on a cell.
    virtual void tableCellTouched(TableView* table, TableViewCell* cell) = 0;
    virtual void scrollViewDidScroll(TableView* table) { (void)table; }
    virtual void scrollViewDidZoom(TableView* table) { (void)table; }
};

class TableView : public Node {
  public:
    // Points a touch may wander before it counts as a drag.
    static constexpr float kDragThreshold = 7.0f;
    // Seconds an animated offset change takes.
    static constexpr float kScrollAnimationTime = 0.15f;

    static TableView* create(TableViewDataSource* dataSource, Size viewSize);
    ~TableView() override;

    void setDataSource(TableViewDataSource* source) { dataSource_ = source; }
    TableViewDataSource* getDataSource() const { return dataSource_; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    TableViewDelegate* getDelegate() const { return delegate_; }

    // Asks the data source again for the count, the sizes and the visible cells.
    void reloadData();
    // The cell shown for the index, or null when it is not on screen.
    TableViewCell* cellAtIndex(long idx) const;
    // A cell that left the screen, ready for reuse (autoreleased), or null.
    TableViewCell* dequeueCell();

    // The content's position relative to the view: x is 0 at the first cell and negative once
    // scrolled. Kept between minContainerOffset() and 0.
    void setContentOffset(Vec2 offset, bool animated = false);
    Vec2 getContentOffset() const;
    Vec2 minContainerOffset() const;
    Size getViewSize() const { return viewSize_; }
    Size getContainerSize() const;
    Node* getContainer() const { return container_; }
    bool isDragging() const { return dragging_; }

    void onEnter() override;
    void onExit() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

  protected:
    TableView() = default;

  private:
    friend class TableOffsetAction;
    bool initWithDataSource(TableViewDataSource* source, Size viewSize);
    void applyOffset(Vec2 offset);
    void layoutCells();
    long indexAtContentX(float x) const;
    bool touchInView(const Touch* touch) const;

    bool touchBegan(Touch* touch);
    void touchMoved(Touch* touch);
    void touchEnded(Touch* touch);
    void touchCancelled(Touch* touch);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    Size viewSize_;
    Node* container_ = nullptr;          // child
    std::vector<float> cellStarts_;      // x of each cell, plus the end of the last
    std::vector<TableViewCell*> shown_;  // children of the container
    std::vector<RefPtr<TableViewCell>> reusable_;
    RefPtr<EventListenerTouchOneByOne> listener_;
    Touch* tracked_ = nullptr;
    Vec2 trackStart_;
    long tapIndex_ = -1;
    bool dragging_ = false;
};

}  // namespace bw
