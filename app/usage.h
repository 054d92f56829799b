// What the program answers, instead of running, to a command tail that
// asks for help or for its version.
#pragma once

#include <string>

// The usage text for a tail of exactly "-h", "--help" or "/?", the version
// for "--version"; empty text for every other tail, which is the message.
std::string command_line_answer(const std::string& tail);
