// Hooks the stroke front end to the engine: scene points are turned into screen points with
// the Director's conversion, and the front end's diagnostic lines go to the engine log. The
// launch sequence calls it once; the recognizer itself knows nothing of the engine.
#pragma once

void linkRecognizerToEngine();
