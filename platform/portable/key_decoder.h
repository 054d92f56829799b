// Turns the bytes a terminal sends for key presses into key events like
// those of the Windows console: characters, and extended keys (arrows,
// Home, End, Page Up/Down, Insert, Delete, function keys, Alt+key), which
// terminals send as escape sequences. A lone Esc is told from the start of
// a sequence by the pause after it: the backend calls key_decoder_pause when
// no further byte comes within a short time.
#pragma once

#include "platform/portable/codepage.h"

struct KeyEvent {
    // report: a cursor-position report (ESC [ row ; column R), the answer to
    // a question the program asked; a key only when none was asked.
    enum Kind { none, typed, extended, report } kind = none;
    char32_t character = 0;  // Backspace is 8 and Enter is 13, as on Windows
};

struct KeyDecoder {
    enum State { ground, escape, csi, ss3, alt_utf8 } state = ground;
    Utf8Decoder utf8;
    // Within a CSI sequence: its parameters so far are digits with one ';'.
    bool report_form = false;
    int separators = 0;
};

// Feeds one byte; returns the key event it completes, or none.
KeyEvent key_decoder_feed(KeyDecoder& decoder, unsigned char byte);

// No byte came after the last one: a pending Esc was a key of its own.
KeyEvent key_decoder_pause(KeyDecoder& decoder);

// True while the decoder is in the middle of a sequence.
bool key_decoder_busy(const KeyDecoder& decoder);
