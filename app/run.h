// The generation run: banner, message, encoder, listing, include file,
// closing lines and the final key wait. Returns the process's exit code.
#pragma once

inline constexpr int exit_success = 0;
inline constexpr int exit_failure = 1;

int run();
