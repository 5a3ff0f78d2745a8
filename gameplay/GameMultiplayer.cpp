// GameMultiplayer: see the header. The match operations are filled in with the platform bridge.
#include "gameplay/GameMultiplayer.h"

GameMultiplayer::GameMultiplayer() = default;
GameMultiplayer::~GameMultiplayer() = default;
