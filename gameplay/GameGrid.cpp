// GameGrid: see the header.
#include "gameplay/GameGrid.h"

GameGrid* GameGrid::create(bw::Node* parent) {
    auto* grid = new GameGrid(parent);
    grid->autorelease();
    return grid;
}
