// The key/value store's file, read as the desktop store reads it at start-up. A file is either
// refused with a reason, or read into values that the writer writes back into a file that reads
// as the same values. A refused file is then recovered as far as it goes: that never takes
// more values than the file has lines, and a sound file recovers to what it reads as.
#include <cstdint>
#include <map>
#include <string>

#include "FuzzCheck.h"
#include "engine/FileStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, bw::MemoryStore::Value> values;
    std::string error;
    const bw::FileStore::Salvage salvaged = bw::FileStore::salvage(text);
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    BW_FUZZ_CHECK(salvaged.values.size() <= lines, "more values recovered than there are lines");
    if (!bw::FileStore::parse(text, values, &error)) {
        BW_FUZZ_CHECK(!error.empty(), "a refused file gives no reason");
        BW_FUZZ_CHECK(values.empty(), "a refused file left values behind");
        return 0;
    }
    BW_FUZZ_CHECK(salvaged.values == values, "a sound file does not recover to what it reads as");
    const std::string written = bw::FileStore::serialize(values);
    std::map<std::string, bw::MemoryStore::Value> again;
    BW_FUZZ_CHECK(bw::FileStore::parse(written, again, &error), "the writer's file is refused");
    BW_FUZZ_CHECK(again == values, "the values do not survive a write and a read");
    BW_FUZZ_CHECK(bw::FileStore::serialize(again) == written, "writing is not deterministic");
    return 0;
}
