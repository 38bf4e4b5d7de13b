// The documents a 3.x or 4.x class refuses whatever the rules say: one given
// that is not well-formed XML, and a receipt that has no position to print.
#pragma once

#include <string>
#include <string_view>

#include "../bridge/v8abi.h"

struct Receipt;

// A document as UTF-8, whichever text the host passed it in.
std::string DocumentText(const V8Variant& document);

// Throws RuleRefused with code 13 when the document named `name` is given but
// not well-formed XML; an empty one is not given.
void RefuseUnreadable(const V8Variant& document, std::string_view name);
void RefuseUnprintable(const Receipt& receipt);
