// The key/value store of the browser build: values live in localStorage under "brightwick."
// keys, typed by a one-letter prefix ("b:1", "i:42", "s:text"), all read at start-up; flush()
// writes what changed since the last flush and removes what was removed.
#pragma once

#include <set>
#include <string>

#include "engine/KeyValueStore.h"

namespace bwhost {

class WebStore : public bw::MemoryStore {
  public:
    WebStore();  // loads every brightwick.* entry

    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, int value) override;
    void setString(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    bool flush() override;

    // The stored form of a value, and back; false for text that is not one.
    static std::string encode(const Value& value);
    static bool decode(const std::string& text, Value& value);

  private:
    std::set<std::string> dirty_;
};

}  // namespace bwhost
