// Failures on demand, for the store's tests: in the test build of this layer
// (VESTREL_IO_FAULTS defined) a step of a file replacement fails, as the
// system would refuse it, while VESTREL_IO_FAULT names it: "write", "flush",
// "rename" or "folder-flush". In every other build no step ever fails here.
#pragma once

enum class IoStep { Write, Flush, Rename, FolderFlush };

#if defined(VESTREL_IO_FAULTS)
bool IoFaultAt(IoStep step);
#else
constexpr bool IoFaultAt(IoStep) { return false; }
#endif
