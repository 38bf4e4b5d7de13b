// The tape as one page for the browser: each document a paper slip, its
// findings in red beside it, a summary per shift. No script and nothing from
// outside, so that it reads offline and prints.
#pragma once

#include <string>

#include "Archive.h"

std::string TapeHtml(const Archive& archive, const std::string& title);
