// The command line, read once: whether it asks for help, the version or a
// beacon read back, or is refused; else the run's options (the format of the
// file written and its name) and the message that follows them.
#pragma once

#include <string>

#include "audio/audio.h"
#include "platform/system.h"
#include "formats/formats.h"
#include "services.h"

inline constexpr int exit_usage = 2;  // a command line the program refuses

enum class CommandAction {
    run,  // write the file: the options and the message below
    answer,  // print text on standard output; exit 0
    refuse,  // print text on standard error; exit_usage
    read_back  // --read: what a beacon's file sends (read_back.h)
};

struct Command {
    CommandAction action = CommandAction::run;
    std::string text;  // answer's or refusal's text
    std::string read_file;  // read_back: the file to read
    SymbolFormat format = SymbolFormat::de;
    std::string output;  // --output's file name; empty for the format's own
    AudioSignal signal;  // --centre, --period, --ppm: the sound's (--format wav)
    std::string reason;  // why the options cannot be used; empty when they can
    std::string message;  // what follows the options; empty: the prompt asks
};

// Options come first, each followed by its value as the next word (or after
// '='); the first word that is no option starts the message, and a first
// word "--" of its own makes the rest the message whatever it holds. A known
// option of an action alone is answered. Where the shell split the words
// (POSIX), a value is one argument as it split it, the message the remaining
// arguments joined by blanks, and a first word that looks like an option
// ("--word", "-" and a letter) and is none, or an answered one with more
// words after it, is refused; on Windows the words are split at blanks here
// (a value with blanks in double quotes), the message is the rest of the
// tail as typed, and such a tail is the message, as it always was. "-12" and
// "+5" are messages. The system's words become text through services
// (message_text for the message, shown_text for a refusal's).
Command read_command(const CommandArguments& arguments, RunServices& services);

// The file that a run writes: --output's, else the format's own.
std::string output_file(const Command& command);
