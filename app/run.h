// The generation run: banner, message, encoder, listing, include file,
// closing lines and the final key wait. Returns the process's exit code.
#pragma once

#include "command_line.h"
#include "services.h"

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;

// command: the command line's options and message, read by read_command.
// io: the machine it runs on (platform_services(), or a test's).
int run(const Command& command, RunServices& io);
