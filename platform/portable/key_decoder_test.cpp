/*
 * Feeds byte strings to the key decoder and compares the events, written out as short text, with
 * the keys expected. A table row goes through keys_of, which gathers the events, and describe,
 * which turns them into that text. The last test feeds a decoder byte by byte instead, to see its
 * busy state between the bytes.
 */
#include "platform/portable/key_decoder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

// Feeds bytes; a '|' in the input stands for a pause with no byte.
std::vector<KeyEvent> keys_of(const std::string& bytes)
{
    // One decoder serves the whole string, because its state spans bytes: a letter after a
    // sequence comes out as typed only if the sequence left the decoder in its ground state.
    KeyDecoder decoder;
    std::vector<KeyEvent> keys;
    for (unsigned char b : bytes) {
        KeyEvent k = b == '|' ? key_decoder_pause(decoder) : key_decoder_feed(decoder, b);
        // Bytes inside a sequence complete no key and are left out, so the three bytes of ESC [ A
        // add one event.
        if (k.kind != KeyEvent::none)
            keys.push_back(k);
    }
    return keys;
}

std::string describe(const std::vector<KeyEvent>& keys)
{
    std::string out;
    for (const KeyEvent& k : keys) {
        if (k.kind == KeyEvent::extended) {
            out += "[X]";
        } else if (k.kind == KeyEvent::report) {
            out += "[R]";
        } else {
            out += '[';
            // The decimal code is written, so that Enter shows as [13]. An extended key is just
            // [X], since its event does not tell which key it was.
            out += std::to_string(static_cast<unsigned long>(k.character));
            out += ']';
        }
    }
    return out;
}

struct Case {
    const char* name;
    std::string bytes;
    std::string keys;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << "bytes " << testing::PrintToString(c.bytes) << " give the keys " << c.keys;
}

class KeyDecoding : public testing::TestWithParam<Case> {};

TEST_P(KeyDecoding, GivesTheKeysOfTheBytes)
{
    EXPECT_EQ(describe(keys_of(GetParam().bytes)), GetParam().keys);
}

// A cursor report needs digits only and exactly one semicolon. The last row breaks this in three
// ways: 1;2;3 has two semicolons, ?1;2 holds another character, and 5 has no semicolon.
INSTANTIATE_TEST_SUITE_P(
    TerminalInput, KeyDecoding,
    testing::Values(Case{"plain_text", "ab", "[97][98]"},
                    Case{"enter_and_backspaces", "\r\x7f\x08", "[13][8][8]"},
                    Case{"ctrl_c_is_a_character", "\x03", "[3]"},
                    Case{"arrows_home_end", "\x1b[A\x1b[D\x1b[H\x1b[F\x1bOH", "[X][X][X][X][X]"},
                    Case{"page_insert_delete", "\x1b[5~\x1b[6~\x1b[2~\x1b[3~", "[X][X][X][X]"},
                    Case{"function_keys", "\x1bOP\x1b[15~\x1b[24~", "[X][X][X]"},
                    Case{"modified_arrow", "\x1b[1;5C", "[X]"}, Case{"alt_letter", "\x1bx", "[X]"},
                    Case{"alt_accented_letter", "\x1b\xc3\xa9z", "[X][122]"},
                    Case{"lone_escape_after_a_pause", "\x1b|a", "[27][97]"},
                    Case{"utf8_character", "\xc3\xa9\xe2\x82\xac", "[233][8364]"},
                    Case{"text_after_a_sequence", "\x1b[Bq", "[X][113]"},
                    Case{"cursor_report", "\x1b[12;40Rz", "[R][122]"},
                    Case{"f3_with_modifiers_is_no_report", "\x1b[1;2;3R\x1b[?1;2R\x1b[5R",
                         "[X][X][X]"}),
    NamedByTheRow());

TEST(KeyDecoder, IsBusyOnlyInsideASequence)
{
    KeyDecoder d;
    EXPECT_FALSE(key_decoder_busy(d));
    key_decoder_feed(d, 0x1b);
    EXPECT_TRUE(key_decoder_busy(d));
    key_decoder_feed(d, '[');
    EXPECT_TRUE(key_decoder_busy(d));
    key_decoder_feed(d, 'A');
    EXPECT_FALSE(key_decoder_busy(d));
    // The first byte of a two-byte UTF-8 character: the state stays ground, and the decoder is
    // busy only because a byte is still due.
    key_decoder_feed(d, 0xc3);
    EXPECT_TRUE(key_decoder_busy(d));
}

}  // namespace
