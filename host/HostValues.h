// Variants as the host builds them for a call and reads them afterwards.
// Text buffers come from the host's memory manager, as the platform's do.
#pragma once

#include <string>
#include <string_view>

#include "HostMemory.h"

V8Variant HostEmpty();
V8Variant HostInt(int32_t value);
V8Variant HostBool(bool value);
V8Variant HostDouble(double value);
V8Variant HostAnsiText(HostMemory& memory, std::string_view bytes);
V8Variant HostWideText(HostMemory& memory, std::u16string_view text);

// The 8-bit bytes of a VTYPE_PSTR variant, the UTF-16 text of a VTYPE_PWSTR.
std::string AnsiOf(const V8Variant& value);
std::u16string WideOf(const V8Variant& value);
