#pragma once

#include "state.hpp"

namespace vantrel {

// The exit sweep, run by the shell once when the program quits or restarts: logs the shut-down,
// ends every running probe, stops every running download as the stop button does and waits
// (bounded) for their drivers to end them, then ends the process tree of every download still
// registered (entries without a pid are skipped). Each download's driver removes its own entry.
// A null state only logs.
void run_exit_sweep(AppState* state);

}  // namespace vantrel
