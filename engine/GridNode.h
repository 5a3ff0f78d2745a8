// A node that can hold a grid effect over its children. No screen runs a grid effect yet; the
// grid object only records that one is set so that it can be cleared again.
#pragma once

#include "engine/Node.h"

namespace bw {

class Grid : public Ref {
  public:
    static Grid* create(int columns, int rows);
    int getColumns() const { return columns_; }
    int getRows() const { return rows_; }
    bool isActive() const { return active_; }
    void setActive(bool active) { active_ = active; }

  private:
    Grid(int columns, int rows) : columns_(columns), rows_(rows) {}
    int columns_;
    int rows_;
    bool active_ = true;
};

class GridNode : public Node {
  public:
    BW_CREATE_FUNC(GridNode)

    // Retained; null clears it.
    void setGrid(Grid* grid) { grid_ = grid; }
    Grid* getGrid() const { return grid_.get(); }

  protected:
    GridNode() = default;

  private:
    RefPtr<Grid> grid_;
};

inline Grid* Grid::create(int columns, int rows) {
    auto* g = new Grid(columns, rows);
    g->autorelease();
    return g;
}

}  // namespace bw
