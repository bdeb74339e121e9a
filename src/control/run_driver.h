// The program's run: parameters, then every listed spectrum in turn.
#pragma once

namespace control {

// Runs the whole job and returns the process exit status (0 after the plain
// stop, 1 after a failure stop or a run-time report).
int run_program(int argc, char** argv);

}  // namespace control
