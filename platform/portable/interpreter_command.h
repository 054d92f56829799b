// The command line that has the command interpreter run a program with one
// quoted argument and its standard output and error output redirected into
// files:
//   <interpreter> /C <command word> "<argument>" > <output file> 2> <error file>
// The argument must hold no double quote or percent sign; the caller takes
// them out. Backslashes at its end are doubled, so that the program reads
// them as backslashes and not as an escaped closing quote. The result is cut to the 256 characters
// the platform is given.
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t command_line_limit = 256;

std::string interpreter_command(const std::string& interpreter, const std::string& command_word,
                                const std::string& argument, const std::string& output_file,
                                const std::string& error_file);

// The command word for a program file: its name without the extension
// (the command word of "MSK144CODE.EXE" is "MSK144CODE").
std::string command_word_of(const std::string& file_name);

// The command word that has the interpreter start exactly the program file
// found in the current directory: its whole name, extension included, with
// the directory before it (.\MSK144CODE.EXE), so that the interpreter
// makes no search of its own, neither for MSK144CODE.COM before the .EXE nor
// on the PATH. A name that holds a path already stays as it is.
std::string interpreter_program_of(const std::string& file_name);
