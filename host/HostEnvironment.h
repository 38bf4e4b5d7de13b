// The environment a host gives the library it loads.
#pragma once

#include <string>

// Sets a variable of this process, for the library and the programs it
// starts; null unsets it. It has to be set from inside: wine gives a Windows
// program its own APPDATA whatever the Unix environment holds.
void SetVariable(const char16_t* name, const std::u16string* value);
inline void SetAppData(const std::u16string* folder) { SetVariable(u"APPDATA", folder); }
