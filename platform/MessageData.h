// MessageData: the four-field record two devices exchange during a match, and its text form.
// The text is the four fields as decimal integers joined by "==###==", the flag as 1 or 0:
// the default record is "-1==###==0==###==0==###==0". Encoding and decoding are the static
// helpers Common::getDefaultMessageData / encodeMessageData / decodeMessageData (defined in
// MessageData.cpp). It does not send or receive anything (CommonPlatform::sendMessageData does).
//
// A received text is whatever the peer made, so decoding never trusts it: a text of fewer than
// four pieces, or a number that does not fit 32 bits, decodes as the default record; a piece
// without digits reads as 0; pieces after the fourth are ignored.
#pragma once

#include <cstdint>

struct MessageData {
    std::int32_t messageType = -1;  // 0 random number, 1 game begin, 2 score, 3 game over; -1 none
    std::int32_t randomNumber = 0;  // the sender's number (type 0)
    bool gameOverFlag = false;      // the game-over argument (type 3)
    std::int32_t currentScore = 0;  // the sender's score (type 2)

    bool operator==(const MessageData&) const = default;
};

namespace bwplatform {
inline constexpr const char* kMessageSeparator = "==###==";
}  // namespace bwplatform
