// Process, environment and file-system services. Names (of files and
// programs, from the command line and the environment) are as the system
// holds them: on POSIX the bytes themselves, passed on unchanged; on Windows
// 8-bit text in the ANSI code page. They are matched without regard to
// letter case. A reason that names one shows it as sys_shown_text does. An
// operation that fails returns empty text or that it failed and, where it
// takes a reason, why in the user's words.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Platform test and process set-up, before anything else. On a platform the
// tool does not support it shows why and ends the process with code 255.
void sys_start(int argc, char** argv);

// The command line after the program's name. On POSIX the shell has split
// it: words holds the arguments, each as the bytes it gave (a file name
// stays the user's), and tail them joined by single blanks. On Windows the
// program gets one text and splits it itself: tail is the command tail as
// typed, words is empty. Empty when there is nothing after the name.
struct CommandArguments {
    bool split_by_shell = false;
    std::vector<std::string> words;
    std::string tail;
};
const CommandArguments& sys_command_arguments();

// The kind of system, for the few rules and texts that differ: the command
// line's options, the names of the encoder, the characters a message keeps.
enum class SystemFamily { windows, posix };
SystemFamily sys_family();

// The value of an environment variable, as the system holds it; empty when
// it is not set.
std::string sys_environment(const std::string& name);

// The command line's words as the message's text in the code page: on
// POSIX each UTF-8 character becomes one byte, a character the code page
// lacks one of the bytes it leaves undefined and a malformed byte '?'; on
// Windows they are that text already.
std::string sys_message_text(const std::string& words);

// A name or word as the system holds it, as text to show on the console
// and the standard streams: on POSIX its UTF-8 characters, on Windows its
// code-page text; either way a control character, and on POSIX a byte that
// forms no character, shows as '?', so that nothing reaches a terminal as
// a command.
std::string sys_shown_text(const std::string& name);

// Looks for a program the tool depends on, given its Windows file name
// ("NAME.EXE"): on Windows a plain file of that name in the current
// directory; on POSIX a file NAME or NAME.EXE in any letter case in the
// current directory, then NAME on the search path. Returns what
// sys_run_and_wait needs to start it, or empty text when it is not there.
// On POSIX a program is run only on its owner's say: one that another user
// could have put or changed there (the directory or the file writable by
// others), and one in the directory that cannot run (not executable, a link
// to nothing), is refused: empty text, and in reason why and what to do.
std::string sys_find_program(const std::string& file_name, std::string& reason);

enum class RunOutcome { ran, output_not_created, not_started, output_too_large, timed_out,
                        interrupted };

// How long a child may run, and what is shown while it does.
struct ChildLimits {
    int time_limit_ms = 0;  // ended after this long; 0: no limit
    int notice_after_ms = 0;  // notice() is called once after this long
    std::function<void()> notice;
    long long output_limit = 0;  // bytes its output may have; 0: no limit
};

// Runs a program found by sys_find_program with exactly one argument, in the
// same console, environment and directory, its standard output going into
// output_file and its error output into error_file, and waits for its end;
// when it ran, reason may hold a note on why its output could be incomplete
// (a full disk). Neither file may exist (file_remove makes room): on POSIX
// they are created here, new and exclusively; on Windows the command
// interpreter's redirection creates them. Each holds at most output_limit
// bytes: error output past it stops the program and is cut there (on
// Windows within a twentieth of a second), and error_file is removed again
// when the program wrote nothing there. When the program cannot be started,
// nothing it would have written is left. Its exit code is not returned: what it wrote
// tells more (sys_last_program_end tells it, for a listing that is refused).
// On POSIX the program runs in a process group of its own, with no
// standard input, and that group is ended with it: when it ran past the
// time limit (timed_out), when Ctrl+C, SIGTERM or SIGHUP came meanwhile
// (interrupted: the caller says so and ends with sys_end_interrupted), and
// when this program ends by any other signal or is killed outright
// (SIGKILL: a watcher process ends it then). After timed_out or interrupted
// both files are gone. They are removed too if this program ends by a
// signal before sys_release_directory.
RunOutcome sys_run_and_wait(const std::string& program, const std::string& argument,
                            const std::string& output_file, const std::string& error_file,
                            const ChildLimits& limits, std::string& reason);

// How the program that sys_run_and_wait ran last ended, in words ("exit
// status 3", "signal 11"); empty when it did not run.
std::string sys_last_program_end();

// Ends the process after an interruption of sys_run_and_wait, with exit
// code 128 + the signal's number (130 for Ctrl+C).
[[noreturn]] void sys_end_interrupted();

// The name, as stored on disk, of the first plain file matching name; empty
// when there is none. Hidden and system files and directories do not count.
std::string file_find(const std::string& name);

// The bytes that a program started by sys_run_and_wait receives for this
// argument (UTF-8 on POSIX, the ANSI code page on Windows), and the text of
// such bytes again.
std::string sys_argument_bytes(const std::string& argument);
std::string sys_argument_text(const std::string& bytes);

// Removes whatever stands under name in any letter case, so that a file can
// be created there new: a file of any kind, or a link (never what it points
// to). A directory stays. True when nothing of that name is left.
bool file_remove(const std::string& name, std::string& reason);

// One run at a time per directory: an exclusive hold on the current
// directory, kept until sys_release_directory or the end of the process.
// in_use when another run still holds it after wait_ms milliseconds; then
// reason names the process that holds it, where the system can tell.
// interrupted when Ctrl+C, SIGTERM or SIGHUP came while it waited (on
// POSIX): the caller says so and ends with sys_end_interrupted.
enum class DirectoryHold { held, in_use, failed, interrupted };
DirectoryHold sys_hold_directory(int wait_ms, std::string& reason);
void sys_release_directory();

// Releases what the services hold and ends the process at once.
[[noreturn]] void sys_end(uint32_t exit_code);
