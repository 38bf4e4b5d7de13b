// The library file that --lib names: its full path, and why it cannot be the
// add-in of this build, told before the system's loader gives its own answer.
#pragma once

#include <string>

// Against the current folder, never through the system's library search, so
// that the library named is the library that runs.
std::string FullLibraryPath(const std::string& typed);

// Empty when the file is a library of this build's system and width; else a
// sentence: no such file, a folder, the other width, another system.
std::string WhyNotThisBuildsLibrary(const std::string& fullPath);
