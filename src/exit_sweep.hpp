#pragma once

#include "state.hpp"

namespace vantrel {

// The exit sweep, run by the shell once when the program quits or restarts: logs the shut-down,
// ends every running probe, then ends the process tree of every running download (entries
// without a pid are skipped).
// The map is left as it is: each download's driver removes its own entry. A null state only logs.
void run_exit_sweep(AppState* state);

}  // namespace vantrel
