#include "sent_message.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/case_names.h"

namespace {

// The first lines of a listing in the outside encoder's layout, with the
// message line as given.
std::vector<std::string> listing_with(const std::string& message_line)
{
    // The titles set the columns at which the message line is cut, so a message line passed in
    // must keep its padding. The rule needs at least ten characters, all dashes, to be accepted.
    return {
        "    Message                               Decoded                             Err i3.n3",
        std::string(100, '-'), message_line, "", "Channel symbols"};
}

TEST(MessageLine, IsReadByTheColumnsOfItsTitles)
{
    // The text comes from under "Decoded", not "Message", which is why the @ is already a blank
    // here. A * anywhere from the start of "Err" up to the type's title sets changed.
    SentMessage changed = read_message_line(listing_with(
        " 1. HELLO@WORLD                           HELLO WORLD                         "
        "  *  0.0 Free text         "));
    EXPECT_TRUE(changed.known);
    EXPECT_EQ(changed.text, "HELLO WORLD");
    EXPECT_TRUE(changed.changed);
    EXPECT_EQ(changed.type, "0.0 Free text");

    // With no * in the flag field changed stays false. Only the ends of the type are trimmed, so
    // the two blanks inside "1.  Standard msg" remain.
    SentMessage standard = read_message_line(listing_with(
        " 1. CQ K1ABC FN42                         CQ K1ABC FN42                       "
        "     1.  Standard msg      "));
    EXPECT_TRUE(standard.known);
    EXPECT_EQ(standard.text, "CQ K1ABC FN42");
    EXPECT_FALSE(standard.changed);
    EXPECT_EQ(standard.type, "1.  Standard msg");
}

TEST(MessageLine, InAnUnknownLayoutIsNotKnownAndNoFailure)
{
    // The first three listings have fewer than three lines, so the search for titles ends before
    // it starts. The last two have titles and rule, but their message line ends before the "Err"
    // column.
    const std::vector<std::string> listings[] = {
        {},
        {"Channel symbols", std::string(72, '1')},
        // Titles without the rule below them.
        {"    Message      Decoded     Err i3.n3", " 1. A      A             0.0"},
        // A message line cut short before the flag column.
        listing_with(" 1. CQ K1ABC FN42      CQ"),
        // Something other than the first message under the rule.
        listing_with("garbage"),
    };
    for (const auto& lines : listings)
        EXPECT_FALSE(read_message_line(lines).known) << (lines.empty() ? "" : lines[0]);
}

struct NoticeCase {
    const char* name;
    std::string given;  // upper-cased, before the cut
    std::string argument;  // what the encoder got
    std::string sent;  // what it says it sends
    std::string notice;  // expected row; empty: none
    // Cases that leave this out count as free text: a type starting with "0.0" selects the
    // free-text reason over the one about another message type.
    std::string type = "0.0 Free text";  // the type the encoder says it sent
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Notice : public testing::TestWithParam<NoticeCase> {};

TEST_P(Notice, TellsWhatWillBeSentAndWhy)
{
    const NoticeCase& c = GetParam();
    // The changed flag can stay false because sending_notice compares the texts and does not read
    // it.
    SentMessage sent{true, c.sent, false, c.type, ""};
    EXPECT_EQ(sending_notice(c.given, c.argument, sent), c.notice);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, Notice,
    testing::Values(
        NoticeCase{"unchanged", "CQ K1ABC FN42", "CQ K1ABC FN42", "CQ K1ABC FN42", ""},
        NoticeCase{"trailing_blanks_do_not_count", "MSK144 TEST  ", "MSK144 TEST  ", "MSK144 TEST",
                   ""},
        NoticeCase{"trailing_blanks_beyond_the_cut_do_not_count", "CQ K1ABC FN42   ",
                   "CQ K1ABC FN42", "CQ K1ABC FN42", ""},
        // The whole message is sent: a structured one longer than free text.
        NoticeCase{"a_long_standard_message_unchanged", "CQ KA1ABC FN42", "CQ KA1ABC FN42",
                   "CQ KA1ABC FN42", "", "1.  Standard msg"},
        NoticeCase{"the_longest_message_unchanged", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM",
                   "<PA3XYZ/P> <DL1ABC> 570012 JO62QM", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM", "",
                   "5.  EU VHF Contest"},
        NoticeCase{"cut_to_37", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM    EXTRA",
                   "<PA3XYZ/P> <DL1ABC> 570012 JO62QM    ", "<PA3XYZ/P> <DL1ABC> 570012 JO62QM",
                   "Will be sent as \"<PA3XYZ/P> <DL1ABC> 570012 JO62QM\" (cut to 37 characters)",
                   "5.  EU VHF Contest"},
        NoticeCase{"free_text_carries_13", "HELLO WORLD THIS IS A LONG TEXT",
                   "HELLO WORLD THIS IS A LONG TEXT", "HELLO WORLD T",
                   "Will be sent as \"HELLO WORLD T\" (free text carries 13 characters: the first "
                   "13 are sent)"},
        NoticeCase{"free_text_of_exactly_13_whole", "HELLO WORLD 1", "HELLO WORLD 1",
                   "HELLO WORLD 1", ""},
        // The blanks in a row become one before the cut, the characters it
        // cannot send blanks after it (measured with msk144code).
        NoticeCase{"free_text_cut_after_its_blanks_became_one", "HELLO  WORLD THIS IS",
                   "HELLO  WORLD THIS IS", "HELLO WORLD T",
                   "Will be sent as \"HELLO WORLD T\" (blanks in a row became one; free text "
                   "carries 13 characters: the first 13 are sent)"},
        NoticeCase{"free_text_cut_with_characters_it_cannot_send", "A@ B CDEFGHIJKLMNOP",
                   "A@ B CDEFGHIJKLMNOP", "A  B CDEFGHIJ",
                   "Will be sent as \"A  B CDEFGHIJ\" (free text carries 13 characters: the first "
                   "13 are sent; characters the encoder cannot send became blanks)"},
        NoticeCase{"free_text_cut_after_its_leading_blanks", "  HELLO WORLD THIS IS A",
                   "  HELLO WORLD THIS IS A", "HELLO WORLD T",
                   "Will be sent as \"HELLO WORLD T\" (leading blanks dropped; free text carries "
                   "13 characters: the first 13 are sent)"},
        NoticeCase{"a_message_that_became_free_text_cut", "CQ KA1ABC FN42 HELLO THERE",
                   "CQ KA1ABC FN42 HELLO THERE", "CQ KA1ABC FN4",
                   "Will be sent as \"CQ KA1ABC FN4\" (free text carries 13 characters: the "
                   "first 13 are sent)"},
        NoticeCase{"unsendable_characters", "HELLO@WORLD", "HELLO@WORLD", "HELLO WORLD",
                   "Will be sent as \"HELLO WORLD\" (characters the encoder cannot send became "
                   "blanks)"},
        NoticeCase{"quote_removed", "A\"B", "AB", "AB",
                   "Will be sent as \"AB\" (quotes and percent signs removed)"},
        NoticeCase{"leading_blanks", "  LEADING", "  LEADING", "LEADING",
                   "Will be sent as \"LEADING\" (leading blanks dropped)"},
        NoticeCase{"several_reasons",
                   "  A_B%CDEFGHIJKLMNOPQRSTUVWXYZ0123456789", "  A_BCDEFGHIJKLMNOPQRSTUVWXYZ01234",
                   "A BCDEFGHIJKL",
                   "Will be sent as \"A BCDEFGHIJKL\" (cut to 37 characters; quotes and percent "
                   "signs removed; leading blanks dropped; free text carries 13 characters: the "
                   "first 13 are sent; characters the encoder cannot send became blanks)"},
        NoticeCase{"read_as_another_type", "0123456789ABC", "0123456789ABC", "123456789ABC",
                   "Will be sent as \"123456789ABC\" (the encoder read it as another message "
                   "type)",
                   "0.5 Telemetry"},
        NoticeCase{"words_it_could_not_place", "CQ K1ABC FN4", "CQ K1ABC FN4", "CQ K1ABC",
                   "Will be sent as \"CQ K1ABC\" (the encoder read it as another message type "
                   "and dropped words it could not place)",
                   "4. Nonstandard calls"},
        NoticeCase{"blanks_in_a_row", "A  B", "A  B", "A B",
                   "Will be sent as \"A B\" (blanks in a row became one)"},
        // Intake made blanks of what the encoder cannot take (POSIX): the
        // characters typed are no longer in the argument.
        NoticeCase{"blanks_made_at_intake", "K1ABC \x8B\xC9\xC9\xC9\xC9\xC9>", "K1ABC       >",
                   "K1ABC >",
                   "Will be sent as \"K1ABC >\" (characters the encoder cannot send became "
                   "blanks; blanks in a row became one)"},
        NoticeCase{"an_emoji_made_a_blank_at_intake", "HI\x8D", "HI ", "HI",
                   "Will be sent as \"HI\" (characters the encoder cannot send became blanks)"},
        // Only a character that free text lacks counts as one it cannot send;
        // any other change still gets a reason.
        NoticeCase{"a_sendable_character_sent_as_a_blank", "CQ K1ABC/P", "CQ K1ABC/P",
                   "CQ K1ABC P",
                   "Will be sent as \"CQ K1ABC P\" (the encoder changed it in its free text)"},
        NoticeCase{"an_unsendable_character_sent_as_another", "HELLO@WORLD", "HELLO@WORLD",
                   "HELLO?WORLD",
                   "Will be sent as \"HELLO?WORLD\" (the encoder changed it in its free text)"}),
    NamedByTheRow());

TEST(WordRows, BreakBetweenWordsAndStayNarrowerThanTheScreen)
{
    const std::string row = "Will be sent as \"K1ABC W9XYZ\" (cut to 37 characters; quotes and "
                            "percent signs removed; leading blanks dropped)";
    for (std::size_t width : {20u, 40u, 80u}) {
        std::vector<std::string> rows = word_rows(row, width);
        std::string joined;
        for (const std::string& r : rows) {
            EXPECT_LT(r.size(), width) << r;
            EXPECT_NE(r.front(), ' ') << r;
            EXPECT_NE(r.back(), ' ') << r;
            joined += (joined.empty() ? "" : " ") + r;
        }
        EXPECT_EQ(joined, row) << width;  // no word broken, none lost
    }
    EXPECT_EQ(word_rows(row, 0), std::vector<std::string>{row});
    EXPECT_EQ(word_rows("short", 80), std::vector<std::string>{"short"});
    // A word longer than a row is cut.
    EXPECT_EQ(word_rows("abcdefghij", 5), (std::vector<std::string>{"abcd", "efgh", "ij"}));
}

TEST(Notice, GivesTheEncodersOwnNoteEvenForTheSameText)
{
    // Equal texts normally give no row, but a note that is not empty prevents that early return.
    // No other reason applies here, so the note stands alone in the brackets.
    std::string note = "as free text: msk144code's packing of it is not defined";
    SentMessage same{true, "K1A W9X R AA", false, "0.0 Free text", note};
    EXPECT_EQ(sending_notice("K1A W9X R AA", "K1A W9X R AA", same),
              "Will be sent as \"K1A W9X R AA\" (" + note + ")");
}

TEST(Notice, IsNeverShownWhenNothingIsKnown)
{
    // A default SentMessage has known false and an empty text; without the test of known, the row
    // would claim that an empty message will be sent.
    EXPECT_EQ(sending_notice("HELLO@WORLD", "HELLO@WORLD", SentMessage{}), "");
}

}  // namespace
