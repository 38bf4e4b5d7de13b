// The environment a host gives the library it loads.
#pragma once

#include <string>

// Sets APPDATA of this process, for the library and the programs it starts;
// null unsets it. It has to be set from inside: wine gives a Windows program
// its own APPDATA whatever the Unix environment holds.
void SetAppData(const std::u16string* folder);
