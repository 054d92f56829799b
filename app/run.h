// The generation run: banner, message, encoder, listing, include file,
// closing lines and the final key wait. Returns the process's exit code.
#pragma once

#include "command_line.h"

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;

// command: the command line's options and message, read by read_command.
int run(const Command& command);
