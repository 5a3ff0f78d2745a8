// XML property lists, as the sprite-frame packs and particle files are written.
// Owns: parsing one document into a tree of values (dict, array, string, integer, real, bool)
// and the small text forms packs use inside strings ("{x,y}", "{{x,y},{w,h}}").
// Does not own: what the keys mean (the sprite-frame cache and the particle system read them).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace bw {

class PlistValue {
  public:
    enum class Type { String, Integer, Real, Bool, Dict, Array };

    Type type() const { return type_; }
    bool isDict() const { return type_ == Type::Dict; }

    // Numbers read as numbers whether written <integer>, <real> or <string>; bools as 0 or 1.
    std::optional<double> asNumber() const;
    std::optional<bool> asBool() const;
    // The text of a <string> (numbers are not turned into text).
    std::optional<std::string> asString() const;

    // Dict access; null when this is no dict or the key is absent.
    const PlistValue* find(const std::string& key) const;
    const std::map<std::string, PlistValue>& entries() const { return dict_; }
    // Dict keys in the order the file lists them.
    const std::vector<std::string>& keys() const { return order_; }
    const std::vector<PlistValue>& items() const { return array_; }

    double numberOr(const std::string& key, double fallback) const;
    std::string stringOr(const std::string& key, const std::string& fallback) const;

  private:
    friend class PlistParser;
    Type type_ = Type::String;
    std::string text_;
    double number_ = 0;
    bool flag_ = false;
    std::map<std::string, PlistValue> dict_;
    std::vector<std::string> order_;
    std::vector<PlistValue> array_;
};

// Parses a property list held in memory. On failure returns nullopt and sets *error to a
// message naming `sourceName` and what is wrong.
std::optional<PlistValue> parsePropertyList(const std::string& text, const std::string& sourceName,
                                            std::string* error);

// "{x,y}" (spaces allowed); nullopt when malformed or when a number is not a finite float.
std::optional<Vec2> parsePlistPoint(const std::string& text);
std::optional<Size> parsePlistSize(const std::string& text);
// "{{x,y},{w,h}}".
std::optional<Rect> parsePlistRect(const std::string& text);

}  // namespace bw
