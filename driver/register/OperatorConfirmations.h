// The register reaching the fiscal data operator again: each document that
// waits in its archive receives the operator's confirmation, a record of its
// own, and the backlog is emptied. vestrel-host's operator online does this.
#pragma once

#include <cstdint>

class StateFile;

// Under the register's lock (the state opened for update), before the state
// is saved: the confirmations go into the archive first, so that a failure
// between leaves nothing confirmed twice. Gives how many were confirmed;
// throws StateRefused when the archive cannot be read or a confirmation kept.
int64_t GoOnline(StateFile& state, int32_t number);
