// Our XML reader against pugixml on one document: where pugixml refuses it,
// ours must too; where both read it, the same elements with the same
// attributes in the same order. Ours may refuse more: pugixml leaves some
// faults unchecked (unknown entities, repeated attributes, text after the root).
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>

#include "Xml.h"

namespace xml_against_pugixml {

inline std::string Path(const std::string& parent, const std::string& name) {
    return parent + "/" + name;
}

inline std::string Compare(const XmlElement& ours, pugi::xml_node theirs, const std::string& at) {
    std::string here = Path(at, ours.name);
    if (ours.name != theirs.name()) return here + ": pugixml names it " + theirs.name();
    auto attribute = theirs.attributes_begin();
    for (const XmlAttribute& mine : ours.attributes) {
        if (attribute == theirs.attributes_end()) return here + ": pugixml lacks " + mine.name;
        if (mine.name != attribute->name() || mine.value != attribute->value())
            return here + ": " + mine.name + "=\"" + mine.value + "\", pugixml " +
                   attribute->name() + "=\"" + attribute->value() + "\"";
        ++attribute;
    }
    if (attribute != theirs.attributes_end()) return here + ": pugixml has " + attribute->name();
    auto child = theirs.children().begin();
    for (const XmlElement& mine : ours.children) {
        while (child != theirs.children().end() && child->type() != pugi::node_element) ++child;
        if (child == theirs.children().end()) return here + ": pugixml lacks " + mine.name;
        std::string difference = Compare(mine, *child, here);
        if (!difference.empty()) return difference;
        ++child;
    }
    while (child != theirs.children().end() && child->type() != pugi::node_element) ++child;
    if (child != theirs.children().end()) return here + ": pugixml has " + child->name();
    return "";
}

}  // namespace xml_against_pugixml

// Empty when the two agree.
inline std::string XmlAgainstPugixml(std::string_view text) {
    XmlDocument ours = ParseXml(text);
    pugi::xml_document theirs;
    bool theirsRead =
        theirs.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!theirsRead) return ours.wellFormed ? "only ours reads it" : "";
    if (!ours.wellFormed) return "";
    return xml_against_pugixml::Compare(ours.root, theirs.document_element(), "");
}
