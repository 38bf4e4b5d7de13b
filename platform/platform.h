// The few operating-system services the library needs, one implementation per
// system (platform_win*.cpp, platform_posix*.cpp). Paths and names are UTF-16.
#pragma once

#include <string>
#include <string_view>

// Text.
bool PlatformSameTextIgnoreCase(std::u16string_view a, std::u16string_view b);
// 16-bit text in the system's ANSI code page; unmappable characters become the
// code page's default character.
std::string PlatformToAnsi(std::u16string_view text);

// Environment: the variable's value, empty when it is not set.
std::u16string PlatformGetEnv(std::u16string_view name);
