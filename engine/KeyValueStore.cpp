/*
 * Decides which store callers get and implements the typed reads of the in-memory one. One static
 * pointer holds the installed store, and lookups go to a static MemoryStore while it is null. The
 * three getters share one template, and parseStoredInt works apart from them on plain text.
 */
#include "engine/KeyValueStore.h"

#include <charconv>

namespace bw {

namespace {
KeyValueStore*& installed() {
    static KeyValueStore* store = nullptr;
    return store;
}

MemoryStore& fallback() {
    static MemoryStore store;
    return store;
}

template <typename T>
T read(const std::map<std::string, MemoryStore::Value>& values, const std::string& key,
       const T& defaultValue) {
    const auto it = values.find(key);
    if (it == values.end()) return defaultValue;
    // The type must match exactly: 1 written by setInt and read by getBool gives the default.
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : defaultValue;
}
}  // namespace

KeyValueStore* KeyValueStore::getInstance() {
    KeyValueStore* store = installed();
    return store ? store : &fallback();
}

// Only the pointer changes. Values written to the previous store stay there and are not carried
// over.
void KeyValueStore::setInstance(KeyValueStore* store) {
    installed() = store;
}

bool MemoryStore::getBool(const std::string& key, bool defaultValue) const {
    return read(values_, key, defaultValue);
}

int MemoryStore::getInt(const std::string& key, int defaultValue) const {
    return read(values_, key, defaultValue);
}

std::string MemoryStore::getString(const std::string& key, const std::string& defaultValue) const {
    return read(values_, key, defaultValue);
}

bool parseStoredInt(std::string_view text, int& out) {
    const std::size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (text.size() == digits) return false;
    // With only digits let through, from_chars can fail below only on range. `out` stays untouched
    // on failure.
    for (std::size_t i = digits; i < text.size(); ++i)
        if (text[i] < '0' || text[i] > '9') return false;
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace bw
