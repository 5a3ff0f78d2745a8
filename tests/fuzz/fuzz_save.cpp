// The saved-game texts read back from the store (a damaged store or another version may hold
// anything). Both decoders finish on any text; every element record they accept writes back
// into a record they accept again, the same to the written digit; accepted game values write
// back into the same values. The input is split at its first NUL: the element list before,
// the game values after (the whole input is also tried as each).
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "EngineFuzz.h"
#include "engine/Log.h"
#include "gameplay/GameSaveCodec.h"

namespace {

std::size_t countOf(std::string_view text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string_view::npos;
         at = text.find(what, at + what.size()))
        ++n;
    return n;
}

void elements(std::string_view text) {
    int dropped = 0;
    const std::vector<SavedElement> records = GameSaveCodec::decodeElements(text, &dropped);
    BW_FUZZ_CHECK(dropped >= 0, "a negative count of dropped records");
    const std::size_t ends = countOf(text, "|====|");
    BW_FUZZ_CHECK(records.size() <= ends, "more records than record ends");
    BW_FUZZ_CHECK(records.size() + static_cast<std::size_t>(dropped) <= ends + 1,
                  "more records kept and dropped than the text holds");
    for (const SavedElement& r : records) {
        const std::string written = GameSaveCodec::encodeElement(r);
        int droppedAgain = 0;
        const std::vector<SavedElement> again =
            GameSaveCodec::decodeElements(written, &droppedAgain);
        BW_FUZZ_CHECK(again.size() == 1 && droppedAgain == 0,
                      "an accepted record, written back, is refused");
        BW_FUZZ_CHECK(GameSaveCodec::encodeElement(again.front()) == written,
                      "a record does not survive a write and a read");
    }
}

void others(std::string_view text) {
    const std::optional<SavedGame> game = GameSaveCodec::decodeOthers(text);
    if (!game) return;
    const std::string written = GameSaveCodec::encodeOthers(*game);
    const std::optional<SavedGame> again = GameSaveCodec::decodeOthers(written);
    BW_FUZZ_CHECK(again.has_value(), "accepted game values, written back, are refused");
    BW_FUZZ_CHECK(GameSaveCodec::encodeOthers(*again) == written,
                  "game values do not survive a write and a read");
    BW_FUZZ_CHECK(std::memcmp(&*again, &*game, sizeof(SavedGame)) == 0,
                  "game values change through a write and a read");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bwfuzz::silenceEngineLog();
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = all.find('\0');
    if (nul == std::string_view::npos) {
        elements(all);
        others(all);
    } else {
        elements(all.substr(0, nul));
        others(all.substr(nul + 1));
    }
    return 0;
}
