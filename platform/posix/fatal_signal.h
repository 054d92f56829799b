// The one place where other POSIX services join in when a signal ends the
// program: the console has given the terminal back by then, and calls this
// hook before the signal's default action ends the process. It runs inside
// a signal handler, so it may use only async-signal-safe calls.
#pragma once

inline void (*volatile on_fatal_signal)(int signal_number) = nullptr;
