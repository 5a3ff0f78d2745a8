// Wall-clock time for the game's millisecond ids and timers. Frame timing is the Director's
// business, not this file's.
#pragma once

namespace bw {

// Seconds since the Unix epoch, with microsecond resolution.
double wallClockSeconds();

}  // namespace bw
