// The key/value store of the browser build: values live in localStorage under "brightwick."
// keys, typed by a one-letter prefix, all read at start-up; flush() writes what changed since
// the last flush and removes what was removed, in the order the changes were made.
//
// When localStorage cannot be used at all, when another tab owns it (page.js decides), or
// once the browser refuses a write (a full storage), the store keeps its values in memory only
// from then on: flush() answers false and the page says once that progress is not kept (for
// another tab, the page has said so itself). Stopping at the first refusal means a record
// written in several steps (a saved game: elements, values, then the flag that says there is
// one) never has its later steps land after an earlier one was lost.
//   "b:0" / "b:1"   a bool
//   "i:-42"         an int, read with the desktop store's rule (parseStoredInt)
//   "s:text"        a string that is valid UTF-8 without a NUL, as it is
//   "e:a%00b%FF"    any other string: '%', NUL and every byte outside a valid UTF-8 sequence
//                   as %XX, the rest as it is; so any bytes survive, as on the desktop
// A value of another form is ignored with a logged line (the key reads as absent).
#pragma once

#include <string>
#include <vector>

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

    // From now on flush() writes nothing and answers false (a tab that does not own the store).
    void keepInMemory();
    bool writable() const { return writable_; }
    // Keys changed since the last flush, in the order they will be written.
    const std::vector<std::string>& pending() const { return dirty_; }

  protected:
    // One localStorage write (a null text removes the key); false when the browser refuses it.
    virtual bool writeItem(const std::string& key, const std::string* text);
    // Told once, the first time progress cannot be kept: the page says so.
    virtual void onUnsaved();

  private:
    void touch(const std::string& key);
    void sayUnsaved();

    std::vector<std::string> dirty_;
    bool writable_ = true;
    bool unsavedSaid_ = false;
};

}  // namespace bwhost
