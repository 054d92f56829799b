// What a run leaves behind if it ends now: files that exist only while the
// run makes them, and the process group of a child it waits for. Every
// signal handler that ends the process calls remove_temporary_files_now()
// first.
#pragma once

#include <sys/types.h>

#include <string>

// A name beside path that no one else can have chosen: eight letters and
// digits of randomness, mixed with the attempt's count; the exclusive
// create settles any clash.
std::string temporary_name(const std::string& path, unsigned attempt);

// Whether entry is a name that temporary_name gives beside base, base in
// any letter case.
bool is_temporary_name_of(const std::string& entry, const std::string& base);

// The randomness: the clock and the process id. Only a test puts in its own,
// to know the names a store will try; nothing from outside the process can.
extern unsigned long (*temporary_name_randomness)();

// Remembers a file (its name copied, in the directory open as directory, or
// AT_FDCWD) until forget_temporary_file; false when no slot is free. Called
// with the ending signals blocked.
bool remember_temporary_file(int directory, const char* name);
void forget_temporary_file(int directory, const char* name);
// The same for a path relative to the current directory.
bool remember_temporary_file(const char* path);
void forget_temporary_file(const char* path);

// The process group of the child being waited for; 0 when there is none.
void remember_child_group(pid_t group);

// Ends the remembered child group and removes every remembered file.
// Async-signal-safe.
void remove_temporary_files_now();

// Installs the handlers of every signal whose default action ends the
// process (once): each hands the terminal back and removes what is
// remembered here before the process ends. A run without a terminal needs
// them only from the first file it leaves outside a blocked window.
void catch_ending_signals();
