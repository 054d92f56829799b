#include "platform/portable/key_decoder.h"

namespace {

constexpr unsigned char esc = 0x1B;

KeyEvent character(char32_t c)
{
    return {KeyEvent::typed, c};
}

KeyEvent extended()
{
    return {KeyEvent::extended, 0};
}

}  // namespace

KeyEvent key_decoder_feed(KeyDecoder& d, unsigned char byte)
{
    switch (d.state) {
    case KeyDecoder::ground:
        if (d.utf8.remaining == 0) {
            if (byte == esc) {
                d.state = KeyDecoder::escape;
                return {};
            }
            if (byte == 0x7F)  // DEL, what most terminals send for Backspace
                return character(8);
        }
        break;
    case KeyDecoder::escape:
        if (byte == '[') {
            d.state = KeyDecoder::csi;
            d.report_form = true;
            d.separators = 0;
            return {};
        }
        if (byte == 'O') {
            d.state = KeyDecoder::ss3;
            return {};
        }
        if (byte >= 0xC0) {  // Alt with a character of several bytes
            d.state = KeyDecoder::alt_utf8;
            char32_t ignored[2];
            d.utf8 = {};
            utf8_feed(d.utf8, byte, ignored);
            return {};
        }
        d.state = KeyDecoder::ground;
        return extended();  // Alt+key
    case KeyDecoder::csi:
        // Parameters and intermediates until the final byte.
        if (byte >= 0x40 && byte <= 0x7E) {
            d.state = KeyDecoder::ground;
            if (byte == 'R' && d.report_form && d.separators == 1)
                return {KeyEvent::report, 0};
            return extended();
        }
        if (byte == ';')
            ++d.separators;
        else if (byte < '0' || byte > '9')
            d.report_form = false;
        if (byte < 0x20 || byte > 0x7E) {
            // Not a sequence after all: drop it and start again here.
            d.state = KeyDecoder::ground;
            return key_decoder_feed(d, byte);
        }
        return {};
    case KeyDecoder::ss3: d.state = KeyDecoder::ground; return extended();
    case KeyDecoder::alt_utf8: {
        char32_t got[2];
        int count = utf8_feed(d.utf8, byte, got);
        if (d.utf8.remaining == 0 || count > 0) {
            d.utf8 = {};
            d.state = KeyDecoder::ground;
            return extended();
        }
        return {};
    }
    }

    char32_t got[2];
    int count = utf8_feed(d.utf8, byte, got);
    if (count == 0)
        return {};
    // A cut-short sequence followed by a plain byte yields two characters;
    // keep the plain one, the broken one was never a key.
    return character(got[count - 1]);
}

KeyEvent key_decoder_pause(KeyDecoder& d)
{
    if (d.state == KeyDecoder::escape) {
        d.state = KeyDecoder::ground;
        return character(27);
    }
    return {};
}

bool key_decoder_busy(const KeyDecoder& d)
{
    return d.state != KeyDecoder::ground || d.utf8.remaining > 0;
}
