// The one place that wires the lower layers to gameplay and effects: the element's sounds,
// particles, smoke puff and the manager's tint and shake; the weapon's launch star splash; the
// save and load of the game in progress; the stroke front end's screen conversion and log.
// Hosts, the playing scene, tools and tests call installGameLinks() once at start-up (calling
// it again is harmless). The scene handler's current-scene source and the level-up popup are
// the screens' to install (Common::setCurrentSceneIdSource, GameManager::setLevelUpPopup).
#pragma once

void installGameLinks();
