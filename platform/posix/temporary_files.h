// Files that exist only while the run makes them, removed when a signal ends
// the run. Every signal handler that ends the process calls
// remove_temporary_files_now() first.
#pragma once

#include <string>

// A name beside path that no one else can have chosen: eight letters and
// digits of randomness, mixed with the attempt's count; the exclusive
// create settles any clash.
std::string temporary_name(const std::string& path, unsigned attempt);

// The randomness: the clock and the process id. Only a test puts in its own,
// to know the names a store will try; nothing from outside the process can.
extern unsigned long (*temporary_name_randomness)();

// Remembers a path (copied) until forget_temporary_file; false when no slot
// is free. Called with the ending signals blocked.
bool remember_temporary_file(const char* path);
void forget_temporary_file(const char* path);

// Removes every remembered file. Async-signal-safe.
void remove_temporary_files_now();
