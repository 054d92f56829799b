// What the command line asks for before any run: help, the version, or a
// refusal of an option that the program does not know.
#pragma once

#include <string>

inline constexpr int exit_usage = 2;  // a command line the program refuses

enum class CommandAction {
    run,  // the command tail is the message
    answer,  // print text on standard output; exit 0
    refuse,  // print text on standard error; exit_usage
    read_back  // --read: what a beacon's file sends (read_back.h)
};

struct CommandLine {
    CommandAction action = CommandAction::run;
    std::string text;
};

// Reads the command tail. A known option alone is answered; "--" first
// makes the rest the message. With refuse_unknown (POSIX), a first word that
// looks like an option ("--word", "-" and a letter) and is none of the known
// ones, or a known one with more words after it, is refused; elsewhere such a
// tail is the message, as it always was. "-12" and "+5" are messages.
CommandLine read_command_line(const std::string& tail, bool refuse_unknown);
