// A small XML reader for the content files the engine loads (property lists): elements, their
// character data, comments, processing instructions, a DOCTYPE, CDATA and the five named and
// numeric character references. Attributes are read past and not kept. Not a validating parser:
// it is what the packs and particle files need, on every platform (the browser build has no
// system XML library).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bw {

struct XmlElement {
    std::string name;
    std::string text;  // the element's own character data, in document order
    std::vector<XmlElement> children;

    // The first child element with this name, or null.
    const XmlElement* child(const std::string& childName) const;
};

// The document's root element; nullopt with *error ("at byte N: what") when the text is not
// well-formed.
std::optional<XmlElement> parseXml(const std::string& text, std::string* error);

}  // namespace bw
