// Process, environment and file-system services. Names are 8-bit text in the
// ANSI code page and are matched without regard to letter case. Failures give
// a neutral result (empty text, nothing started, nothing deleted).
#pragma once

#include <cstdint>
#include <string>

// Platform test and process set-up, before anything else. On a platform the
// tool does not support it shows why and ends the process with code 255.
void sys_start(int argc, char** argv);

// The text after the program's name on its command line; empty when none.
std::string sys_command_tail();

// The value of an environment variable; empty when it is not set.
std::string sys_environment(const std::string& name);

// Looks for a program the tool depends on, given its Windows file name
// ("NAME.EXE"): on Windows a plain file of that name in the current
// directory; on POSIX a plain executable file NAME or NAME.EXE in any letter
// case in the current directory, then NAME on the search path. Gives what
// sys_run_and_wait needs to start it, or empty text when it is not there.
std::string sys_find_program(const std::string& file_name);

// Runs a program found by sys_find_program with exactly one argument, in the
// same console, environment and directory, its standard output going into
// output_file (created or emptied) and its error output left on the console.
// Waits for its end without a time limit. Gives its exit code, or
// sys_not_started when nothing could be started.
inline constexpr int sys_not_started = -1;
int sys_run_and_wait(const std::string& program, const std::string& argument,
                     const std::string& output_file);

// The name, as stored on disk, of the first plain file matching name; empty
// when there is none. Hidden and system files and directories do not count.
std::string file_find(const std::string& name);

// Deletes every plain file matching name, stopping at the first that cannot
// be deleted. True when no plain file of that name is left.
bool file_delete(const std::string& name);

// Moves the finished file from over to, replacing a file of that name in
// whatever letter case it is stored. False, with both files left as they
// were, when that cannot be done (for instance while "to" is held open).
bool file_replace(const std::string& from, const std::string& to);

// Gives back what the services hold and ends the process at once.
[[noreturn]] void sys_end(uint32_t exit_code);
