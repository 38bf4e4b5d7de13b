// Where vestrel-host's UTF-8 goes: the bytes unchanged into a pipe or a file,
// and as characters onto a Windows console.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Once, before anything is written.
void PrepareTerminal();
void WriteText(std::FILE* stream, std::string_view utf8);
// The standard input to its end, its bytes unchanged; false when it fails.
// Once a run: a second reading throws UsageError.
bool ReadStandardInput(std::string& bytes);
