// StoreNotice: the store's message to the player (a save that failed, a damaged store that was
// recovered), shown over whatever screen is up, across scene changes, for a few seconds. It
// owns only the one notice on screen; a new message replaces it. The host decides when there
// is something to say.
#pragma once

#include <string>

namespace bw {
class Node;
}

class StoreNotice {
  public:
    static constexpr float kSeconds = 6.0f;  // shown in full, then faded over half a second
    static constexpr const char* kName = "store_notice";

    // Shows `text` (lines split at '\n') near the top of the screen.
    static void show(const std::string& text);
    // The notice on screen, null when there is none.
    static bw::Node* current();
};
