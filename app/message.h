// Message intake: the text to encode, from the command tail or the prompt,
// upper-cased by a fixed table, cut to the characters the encoder reads,
// never empty.
#pragma once

#include <cstddef>
#include <string>

#include "msk144/msk144.h"
#include "services.h"

inline const std::string default_message = "MSK144 TEST  ";
inline const std::string message_prompt = "Message" + std::string(27, ' ');

// The fixed upper-case table: a-z and the seven small letters of code page
// 437 that have capitals there; every other byte stays as it is.
char upper_case_byte(char byte);

// Every byte upper-cased by the table.
std::string upper_case(std::string text);

// The text without the blanks at either end.
std::string without_blanks_around(const std::string& text);

// What a character the encoder cannot take as one byte of its own becomes
// on POSIX: there the encoder's argument and the include file are UTF-8, in
// which every character outside printable ASCII is several bytes (or a
// control). Each such character becomes one blank, before the cut, so that
// the screen, the encoder's argument (outside or built-in) and the include
// file's header hold the same characters. Elsewhere the text stays.
std::string sendable_text(const std::string& raw, bool ascii_only);

// The rule above, upper-cased and cut to the limit; empty stays empty.
std::string normalise_message(const std::string& raw, bool ascii_only);

struct TakenMessage {
    std::string message;  // what is encoded and shown: 1 to msk144_message_limit characters
    std::string given;  // what the user gave, upper-cased, before the rule and the cut
    std::string reason;  // not empty: there is no message, and why
    std::string system_reason;  // what the system said of it, when it said something
    bool typed = false;  // it came from the prompt, typed at a keyboard
};

// Takes the message that the command line gave (read_command), or prompts
// for a line when it gave none; falls back to the default message,
// echoed, when the result is empty (given is then the default too). No line
// at all (the input ended, or cannot be read) is a failure.
TakenMessage take_message(RunServices& io, const std::string& given);
