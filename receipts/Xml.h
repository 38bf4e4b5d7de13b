// A small XML reader of our own: the one every build of vestrel-host uses to
// read the documents an application passed to the register. It keeps elements
// and attributes; character data is checked but not kept, since the documents
// carry everything in attributes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct XmlAttribute {
    std::string name;
    std::string value;  // references resolved, white space normalised as XML says
};

struct XmlElement {
    std::string name;
    std::vector<XmlAttribute> attributes;  // in document order
    std::vector<XmlElement> children;

    // Null when there is no such attribute.
    const std::string* Attribute(std::string_view attributeName) const;
};

// What one document may hold, elements and attributes together, so that
// reading it takes bounded memory; past it the document is not read.
inline constexpr size_t kXmlNodeBound = 16384;

struct XmlDocument {
    bool wellFormed = false;
    bool beyondBound = false;  // not read: more than kXmlNodeBound nodes
    std::string error;  // why not, with the byte offset where reading stopped
    XmlElement root;
};

XmlDocument ParseXml(std::string_view text);
