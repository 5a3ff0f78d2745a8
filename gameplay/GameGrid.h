// GameGrid: a match base tied to a parent node, for a screen that would show a match on a
// grid. The game never creates one; it adds nothing to GameMultiplayer but the parent.
#pragma once

#include "gameplay/GameMultiplayer.h"

class GameGrid : public GameMultiplayer {
  public:
    // Autoreleased; `parent` is not owned (nor retained).
    static GameGrid* create(bw::Node* parent);

    bw::Node* getParentNode() const { return parentNode; }

  protected:
    explicit GameGrid(bw::Node* parent) : parentNode(parent) {}

    bw::Node* parentNode = nullptr;  // not owned
};
