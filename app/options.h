// The options that a command tail may begin with, before the message: the
// format of the file written and its name.
#pragma once

#include <string>

#include "include_file.h"

struct Options {
    SymbolFormat format = SymbolFormat::de;
    std::string output;        // --output's file name; empty for the format's own
    std::string message_tail;  // the rest of the tail, which holds the message
    std::string fault;         // why the command line cannot be used; empty when it can
};

// Takes the options from the front of a tail, each followed by its value as
// the next word (in double quotes when it holds blanks) or after '='. The
// first word that is no option starts the message.
Options read_options(const std::string& tail);

// The file that a run writes: --output's, else the format's own.
std::string output_file(const Options& options);
