// Whole numbers as every command line, page address and file of the game takes them: decimal
// digits, with a '-' in front only where the range goes below zero, and nothing else (no '+',
// spaces, hexadecimal, exponent or text after), within a range the caller names. The error
// says the range, so every "wants a whole number" reads the same.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bw {

std::optional<long long> parseWholeNumber(std::string_view text, long long min, long long max);

// "<what> wants a whole number from <min> to <max>, not '<text>'"
std::string wholeNumberError(std::string_view what, std::string_view text, long long min,
                             long long max);

}  // namespace bw
