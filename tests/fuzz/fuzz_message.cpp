// The match message text a peer sends, decoded as the host hands it over. Any text decodes to
// a record without fault; a text the encoder made decodes to the record it was made from, and
// a decoded record encodes and decodes to itself.
#include <cstdint>
#include <string>

#include "FuzzCheck.h"
#include "game/Common.h"
#include "platform/MessageData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const MessageData decoded = Common::decodeMessageData(text);
    const std::string encoded = Common::encodeMessageData(decoded);
    BW_FUZZ_CHECK(Common::decodeMessageData(encoded) == decoded,
                  "a decoded record does not survive its own encoding");
    // The input's first 13 bytes as a record, so every field value comes up, then round trip.
    if (size >= 13) {
        MessageData made;
        const auto word = [&](std::size_t at) {
            return static_cast<std::int32_t>(
                std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 |
                std::uint32_t{data[at + 2]} << 16 | std::uint32_t{data[at + 3]} << 24);
        };
        made.messageType = word(0);
        made.randomNumber = word(4);
        made.gameOverFlag = (data[8] & 1) != 0;
        made.currentScore = word(9);
        BW_FUZZ_CHECK(Common::decodeMessageData(Common::encodeMessageData(made)) == made,
                      "a record does not survive encoding and decoding");
    }
    return 0;
}
