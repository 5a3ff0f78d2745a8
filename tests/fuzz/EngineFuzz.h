// What the fuzz targets of the engine's readers share: the engine's log silenced for the whole
// run (a reader logs what it refuses), and a check that nothing an input made outlives it.
#pragma once

#include <string_view>

#include "FuzzCheck.h"
#include "engine/Log.h"
#include "engine/Ref.h"

namespace bwfuzz {

inline void silenceEngineLog() {
    static const bool quiet = [] {
        bw::setLogSink([](std::string_view) {});
        return true;
    }();
    (void)quiet;
}

// Counts the engine objects alive when made; when it goes, the frame's pool drained, as many
// must be alive again.
class NothingOutlives {
  public:
    NothingOutlives() : live_(bw::Ref::liveCount()) {}
    ~NothingOutlives() {
        bw::AutoreleasePool::current().drain();
        BW_FUZZ_CHECK(bw::Ref::liveCount() == live_, "engine objects outlived the input");
    }
    NothingOutlives(const NothingOutlives&) = delete;
    NothingOutlives& operator=(const NothingOutlives&) = delete;

  private:
    long live_;
};

}  // namespace bwfuzz
