// A register's archive as the tests read it back.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The archive's whole lines, each with its time checked and then shown as T;
// a line left unfinished at the end is not among them.
std::vector<std::string> ArchiveLines(const std::filesystem::path& archive);
