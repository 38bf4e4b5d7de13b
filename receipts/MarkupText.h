// Text placed in markup: the HTML page, JUnit's XML and the driver's XML documents.
#pragma once

#include <string>
#include <string_view>

// With &, <, > and " written as references, fit for an element or a quoted
// attribute.
std::string MarkupEscaped(std::string_view text);
void AppendMarkupEscaped(std::string& out, std::string_view text);
