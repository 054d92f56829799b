// What will really be sent: the text that the encoder itself says it packed,
// compared with what the user gave, so that a message the encoder changed
// never goes on the air unnoticed.
#pragma once

#include <string>
#include <vector>

// The encoder's own account of a message, from the message line of its
// listing or from the built-in encoder.
struct SentMessage {
    bool known = false;  // false: the listing has no message line we can read
    std::string text;  // what will be sent, trailing blanks removed
    bool changed = false;  // the encoder's own "*" flag
    std::string type;  // "i3.n3" and its name, as the encoder wrote them
    std::string note;  // why the encoder sends it in another form, if it says so
};

// Reads the message line of an outside encoder's listing: the line after
// the column titles "Message", "Decoded" and "Err" and the rule below them,
// cut at the columns that the titles stand over. Any other layout returns a
// message that is not known; it is never a failure.
SentMessage read_message_line(const std::vector<std::string>& listing_lines);

// The row that tells the user what will be sent when it differs from what
// they gave (upper-cased, before the cut and before intake made blanks of
// characters the encoder cannot take; trailing blanks do not count), with
// the reasons: empty when nothing differs or nothing is known. argument is
// what the encoder was given.
std::string sending_notice(const std::string& given, const std::string& argument,
                           const SentMessage& sent);

// The text in rows for a screen this many cells wide, broken at blanks (a
// word longer than a row is cut): each row at most width - 1 cells, as a
// row that fills the width would leave an empty row after it. Width 0: one
// row.
std::vector<std::string> word_rows(const std::string& text, std::size_t width);
