// Text placed in the markup the tool writes: the HTML page and JUnit's XML.
#pragma once

#include <string>
#include <string_view>

// With &, <, > and " written as references, fit for an element or a quoted
// attribute.
std::string MarkupEscaped(std::string_view text);
void AppendMarkupEscaped(std::string& out, std::string_view text);
