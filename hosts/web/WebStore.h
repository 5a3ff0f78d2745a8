// The key/value store of the browser build: values live in localStorage under "brightwick."
// keys, typed by a one-letter prefix, all read at start-up; flush() writes what changed since
// the last flush and removes what was removed.
//   "b:0" / "b:1"   a bool
//   "i:-42"         an int, read with the desktop store's rule (parseStoredInt)
//   "s:text"        a string that is valid UTF-8 without a NUL, as it is
//   "e:a%00b%FF"    any other string: '%', NUL and every byte outside a valid UTF-8 sequence
//                   as %XX, the rest as it is; so any bytes survive, as on the desktop
// A value of another form is ignored with a logged line (the key reads as absent).
#pragma once

#include <set>
#include <string>

#include "engine/KeyValueStore.h"

namespace bwhost {

class WebStore : public bw::MemoryStore {
  public:
    WebStore();  // loads every brightwick.* entry
    ~WebStore() override;

    void setBool(const std::string& key, bool value) override;
    void setInt(const std::string& key, int value) override;
    void setString(const std::string& key, const std::string& value) override;
    void remove(const std::string& key) override;
    bool flush() override;

    // The stored form of a value, and back; false for text that is not one. Every stored form
    // is valid UTF-8 without a NUL, so it crosses into JavaScript and back unchanged.
    static std::string encode(const Value& value);
    static bool decode(const std::string& text, Value& value);

  private:
    std::set<std::string> dirty_;
};

}  // namespace bwhost
