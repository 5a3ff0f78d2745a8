/*
 * Parses decimal text in strict steps (sign, digit count, characters, conversion, range) and gives
 * nullopt at the first that fails; wholeNumberError words the refusal for a caller to show.
 */
#include "engine/WholeNumber.h"

#include <charconv>

namespace bw {

std::optional<long long> parseWholeNumber(std::string_view text, long long min, long long max) {
    std::size_t digits = text.size();
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        // With min at 0 or above, even "-0" is refused.
        if (min >= 0) return std::nullopt;
        --digits;
    }
    // Nineteen digits hold any long long; more (leading zeros included) is no number we take.
    if (digits == 0 || digits > 19) return std::nullopt;
    for (char c : text.substr(negative ? 1 : 0))
        if (c < '0' || c > '9') return std::nullopt;
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Nineteen digits can still overflow: 9999999999999999999 is above 9223372036854775807, and
    // from_chars then reports it in ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < min || value > max) return std::nullopt;
    return value;
}

std::string wholeNumberError(std::string_view what, std::string_view text, long long min,
                             long long max) {
    return std::string(what) + " wants a whole number from " + std::to_string(min) + " to " +
           std::to_string(max) + ", not '" + std::string(text) + "'";
}

}  // namespace bw
