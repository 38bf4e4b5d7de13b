// Failures on demand, for the store's tests: in the test build of this layer
// (VESTREL_IO_FAULTS defined) a step of a file replacement fails, as the
// system would refuse it, while VESTREL_IO_FAULT names it: "write", "flush",
// "rename", "folder-flush" or "cut" (of a locked file: the archive as a kill
// between a trim's rename and its cut leaves it), or only for the files whose
// path ends in SUFFIX while it names "STEP@SUFFIX". In every other build no
// step ever fails here.
#pragma once

#include <string_view>

enum class IoStep { Write, Flush, Rename, FolderFlush, Cut };

#if defined(VESTREL_IO_FAULTS)
bool IoFaultAt(IoStep step, std::u16string_view file);
#else
constexpr bool IoFaultAt(IoStep, std::u16string_view) { return false; }
#endif
