// MessageData's text form: see the header.
#include "platform/MessageData.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/Common.h"

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A piece read as a decimal integer: leading blanks skipped, an optional sign, then digits up
// to the first other character; no digits reads as 0. nullopt when the value does not fit 32
// bits (the peer's text is not one our encoder made).
std::optional<std::int32_t> readInt(std::string_view piece) {
    std::size_t i = 0;
    while (i < piece.size() && isBlank(piece[i])) ++i;
    bool negative = false;
    if (i < piece.size() && (piece[i] == '+' || piece[i] == '-')) negative = piece[i++] == '-';
    // Accumulated as a magnitude in 64 bits, checked against the limit at every digit, so any
    // number of digits is read without overflow.
    const std::int64_t limit = negative ? -static_cast<std::int64_t>(INT32_MIN) : INT32_MAX;
    std::int64_t magnitude = 0;
    for (; i < piece.size() && piece[i] >= '0' && piece[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (piece[i] - '0');
        if (magnitude > limit) return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace

MessageData Common::getDefaultMessageData() {
    return MessageData{};
}

std::string Common::encodeMessageData(MessageData data) {
    const std::string sep = bwplatform::kMessageSeparator;
    return std::to_string(data.messageType) + sep + std::to_string(data.randomNumber) + sep +
           std::to_string(data.gameOverFlag ? 1 : 0) + sep + std::to_string(data.currentScore);
}

MessageData Common::decodeMessageData(std::string text) {
    if (!isAndroid()) return getDefaultMessageData();
    const std::vector<std::string> pieces =
        splitString(std::move(text), bwplatform::kMessageSeparator);
    if (pieces.size() < 4) return getDefaultMessageData();
    const auto type = readInt(pieces[0]);
    const auto number = readInt(pieces[1]);
    const auto flag = readInt(pieces[2]);
    const auto score = readInt(pieces[3]);
    if (!type || !number || !flag || !score) return getDefaultMessageData();
    MessageData data;
    data.messageType = *type;
    data.randomNumber = *number;
    data.gameOverFlag = *flag == 1;
    data.currentScore = *score;
    return data;
}
