// The persistent key/value store: typed bool, int and string values under string keys, read
// with a default for absent keys. Setters change the store's copy; flush() makes it durable.
// One process-wide instance, installed by the host at start-up (a file on the desktop,
// localStorage on the web); until then an in-memory store stands in, as tests use.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace bw {

class KeyValueStore {
  public:
    virtual ~KeyValueStore() = default;

    virtual bool getBool(const std::string& key, bool defaultValue) const = 0;
    virtual int getInt(const std::string& key, int defaultValue) const = 0;
    virtual std::string getString(const std::string& key,
                                  const std::string& defaultValue) const = 0;
    virtual void setBool(const std::string& key, bool value) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual bool has(const std::string& key) const = 0;
    virtual void remove(const std::string& key) = 0;
    // Writes every change through to the backing medium; returns false when it could not.
    virtual bool flush() = 0;

    // The process-wide store. Never null: an in-memory store until a host installs its own.
    static KeyValueStore* getInstance();
    // Installs the store the game uses from now on (not owned; it must outlive its use).
    // Null goes back to the in-memory store.
    static void setInstance(KeyValueStore* store);
};

// Values kept in memory only; a value read as another type than it was written gives the
// default. The base of the file and browser stores, which add loading and flushing.
class MemoryStore : public KeyValueStore {
  public:
    using Value = std::variant<bool, int, std::string>;

    bool getBool(const std::string& key, bool defaultValue) const override;
    int getInt(const std::string& key, int defaultValue) const override;
    std::string getString(const std::string& key, const std::string& defaultValue) const override;
    void setBool(const std::string& key, bool value) override { values_[key] = value; }
    void setInt(const std::string& key, int value) override { values_[key] = value; }
    void setString(const std::string& key, const std::string& value) override {
        values_[key] = value;
    }
    bool has(const std::string& key) const override { return values_.count(key) != 0; }
    void remove(const std::string& key) override { values_.erase(key); }
    bool flush() override { return true; }

    void clear() { values_.clear(); }
    const std::map<std::string, Value>& values() const { return values_; }

  protected:
    std::map<std::string, Value> values_;
};

// The text of a stored int, as every backing medium keeps it: an optional '-' and decimal
// digits, nothing before or after, within 32 bits. False for anything else (a '+', spaces,
// 2147483648), so every store refuses the same texts whatever the size of `long`.
bool parseStoredInt(std::string_view text, int& out);

}  // namespace bw
