// Message intake: the text to encode, from the command tail or the prompt,
// upper-cased by a fixed table, cut to 13 characters, never empty.
#pragma once

#include <cstddef>
#include <string>

inline constexpr std::size_t message_limit = 13;
inline const std::string default_message = "MSK144 TEST  ";
inline const std::string message_prompt = "Message" + std::string(27, ' ');

// The fixed upper-case table: a-z and the seven small letters of code page
// 437 that have capitals there; every other byte stays as it is.
char upper_case_byte(char byte);

// Every byte upper-cased by the table.
std::string upper_case(std::string text);

// Upper-cased and cut to the limit; an empty text stays empty.
std::string normalise_message(const std::string& raw);

// The message part of a command tail: what follows a first word "--",
// else the whole tail.
std::string message_of_tail(const std::string& tail);

// Takes the message from the tail (the command tail after its options), or
// prompts for a line when it is empty; falls back to the default message,
// echoed, when the result is empty. given receives what the user gave,
// upper-cased but not cut (the default when empty).
std::string take_message(const std::string& tail, std::string* given);
