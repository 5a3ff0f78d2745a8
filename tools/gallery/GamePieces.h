// The gallery's page of live game pieces: elements of every colour falling through their
// stages, a boss and a veteran with their glow, a poisoned element, hits with their floating
// numbers, deaths with vapour and smoke, weapons flying straight and with Curve & Rotate.
#pragma once

#include "engine/Node.h"

namespace bwgallery {

// Fills `root` with the page; everything it starts stops with it.
void addGamePiecesPage(bw::Node* root);

}  // namespace bwgallery
