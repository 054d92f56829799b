// Code pages: Windows-1252 stands for the ANSI code page where the platform
// has none (POSIX, whose terminal text and file names are UTF-8), and the
// glyphs that a console cell shows for control codes, on both builds.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character of a Windows-1252 byte. The five bytes that the code
// page leaves undefined map to the C1 controls of the same number, as
// Windows does.
char32_t cp1252_to_unicode(unsigned char byte);

// The Windows-1252 byte of a Unicode character; missing when it has none.
unsigned char unicode_to_cp1252(char32_t character, unsigned char missing = '?');

// What the POSIX backend makes of a character of the user's message that
// Windows-1252 lacks (an emoji, a CJK character): one of the five bytes that
// the code page leaves undefined, so that the run can tell it from a '?'
// typed as such and never sends it as one. A cell shows it as '?'.
inline constexpr unsigned char cp1252_no_character = 0x8D;

std::string cp1252_to_utf8(const std::string& text);

// Each character of the UTF-8 text becomes one byte; malformed bytes become
// '?', characters outside the code page missing.
std::string utf8_to_cp1252(const std::string& text, unsigned char missing = '?');

void append_utf8(std::string& out, char32_t character);

// Bytes that the system holds as UTF-8 (a file name, a command-line word, an
// environment value on POSIX) as text that is safe to show on a terminal:
// each character as it is, a control character (0x00-0x1F, 0x7F and the C1
// controls) and a byte that forms no character as '?'.
std::string utf8_shown(const std::string& bytes);

// Windows-1252 text as safe to show: its control codes and the five bytes
// the code page leaves undefined (C1 controls on a terminal) as '?'.
std::string cp1252_shown(const std::string& text);

// The characters of text written to a POSIX console: code-page text in
// which the system's names and reasons stand as UTF-8 (utf8_shown). A
// well-formed UTF-8 sequence of two to four bytes is its character; every
// other byte is a Windows-1252 one.
std::u32string console_characters(const std::string& text);

// What one cell shows for a character: control codes (0x00-0x1F, 0x7F) get
// the glyphs of code page 437, as the console's fonts draw them; the C1
// controls get '?', so that a terminal never acts on them.
char32_t cell_glyph(char32_t character);

// Incremental UTF-8 decoding, one byte at a time. Puts the characters that
// this byte completes into out and returns their count (0 while a sequence
// goes on; 2 when a cut-short sequence, shown as '?', is followed by a
// character of one byte). Bytes that form no character become '?'.
struct Utf8Decoder {
    char32_t partial = 0;
    int remaining = 0;
};
int utf8_feed(Utf8Decoder& decoder, unsigned char byte, char32_t out[2]);
