#include "sent_message.h"

#include <gtest/gtest.h>

#include <ostream>

#include "tests/support/case_names.h"

namespace {

// The first lines of a listing in the outside encoder's layout, with the
// message line as given.
std::vector<std::string> listing_with(const std::string& message_line)
{
    return {
        "    Message                               Decoded                             Err i3.n3",
        std::string(100, '-'), message_line, "", "Channel symbols"};
}

TEST(MessageLine, IsReadByTheColumnsOfItsTitles)
{
    SentMessage changed = read_message_line(listing_with(
        " 1. HELLO@WORLD                           HELLO WORLD                         "
        "  *  0.0 Free text         "));
    EXPECT_TRUE(changed.known);
    EXPECT_EQ(changed.text, "HELLO WORLD");
    EXPECT_TRUE(changed.changed);
    EXPECT_EQ(changed.type, "0.0 Free text");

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
};

void PrintTo(const NoticeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Notice : public testing::TestWithParam<NoticeCase> {};

TEST_P(Notice, TellsWhatWillBeSentAndWhy)
{
    const NoticeCase& c = GetParam();
    SentMessage sent{true, c.sent, false, "0.0 Free text"};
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
        NoticeCase{"cut_to_13", "K1ABC W9XYZ -15", "K1ABC W9XYZ -", "K1ABC W9XYZ -",
                   "Will be sent as \"K1ABC W9XYZ -\" (cut to 13 characters)"},
        NoticeCase{"unsendable_characters", "HELLO@WORLD", "HELLO@WORLD", "HELLO WORLD",
                   "Will be sent as \"HELLO WORLD\" (characters the encoder cannot send became "
                   "blanks)"},
        NoticeCase{"quote_removed", "A\"B", "AB", "AB",
                   "Will be sent as \"AB\" (quotes and percent signs removed)"},
        NoticeCase{"leading_blanks", "  LEADING", "  LEADING", "LEADING",
                   "Will be sent as \"LEADING\" (leading blanks dropped)"},
        NoticeCase{"several_reasons", "  A_B%CDEFGHIJKL", "  A_BCDEFGHIJ", "A BCDEFGHIJ",
                   "Will be sent as \"A BCDEFGHIJ\" (cut to 13 characters; quotes and percent "
                   "signs removed; leading blanks dropped; characters the encoder cannot send "
                   "became blanks)"},
        NoticeCase{"no_reason_that_can_be_told", "0123456789ABC", "0123456789ABC", "123456789ABC",
                   "Will be sent as \"123456789ABC\""},
        // Only a character that free text lacks counts as one it cannot send.
        NoticeCase{"a_sendable_character_sent_as_a_blank", "CQ K1ABC/P", "CQ K1ABC/P",
                   "CQ K1ABC P", "Will be sent as \"CQ K1ABC P\""},
        NoticeCase{"an_unsendable_character_sent_as_another", "HELLO@WORLD", "HELLO@WORLD",
                   "HELLO?WORLD", "Will be sent as \"HELLO?WORLD\""}),
    NamedByTheRow());

TEST(Notice, IsNeverShownWhenNothingIsKnown)
{
    EXPECT_EQ(sending_notice("HELLO@WORLD", "HELLO@WORLD", SentMessage{}), "");
}

}  // namespace
