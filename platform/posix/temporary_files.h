// Files that exist only while the run makes them, removed when a signal ends
// the run. Every signal handler that ends the process calls
// remove_temporary_files_now() first.
#pragma once

// Remembers a path (copied) until forget_temporary_file; false when no slot
// is free. Called with the ending signals blocked.
bool remember_temporary_file(const char* path);
void forget_temporary_file(const char* path);

// Removes every remembered file. Async-signal-safe.
void remove_temporary_files_now();
