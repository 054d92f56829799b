// What the command line answers before any run: the help, the version, and
// the refusal of a command line the program does not take.
#pragma once

#include <string>

enum class UsageAnswer { help, version };

// The text for standard output.
std::string usage_answer(UsageAnswer answer);

// The one line of the usage, without its line end.
std::string usage_line();

// The text for standard error: why, the usage line, and how to send the
// whole tail as the message instead. Both come as the system shows what was
// typed (RunServices::shown_text), so that no control character reaches the
// terminal.
std::string usage_refusal(const std::string& shown_why, const std::string& shown_tail);
