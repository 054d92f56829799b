/*
 * Runs the line reader over byte strings held in memory and checks the lines, the end of the data
 * and the failures it reports. from_bytes plays the block source, with a Bytes as its context, and
 * read_all collects the results of one reader into a list that a table row can be compared with.
 * The tests after the table cover what depends on block reads: a line end split between two
 * blocks, lines longer than a block, and reads that fail.
 */
#include "platform/portable/line_reader.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_names.h"

namespace {

// Hands out a byte string in blocks of at most the size asked for; fails
// from a chosen offset on when fail_at is set.
struct Bytes {
    std::string data;
    std::size_t at = 0;
    // Compared with the offset where a read starts, so a read that begins before it may still hand
    // out bytes beyond it. A negative value means that no read fails.
    long fail_at = -1;
};

long from_bytes(void* context, char* buffer, std::size_t size)
{
    Bytes& bytes = *static_cast<Bytes*>(context);
    if (bytes.fail_at >= 0 && bytes.at >= static_cast<std::size_t>(bytes.fail_at))
        return -1;
    // Once the data is used up the count is 0, which the reader takes as the end of the file.
    std::size_t count = std::min(size, bytes.data.size() - bytes.at);
    bytes.data.copy(buffer, count, bytes.at);
    bytes.at += count;
    return static_cast<long>(count);
}

struct Read {
    std::string text;
    ReadOutcome outcome;
    // Lets EXPECT_EQ compare whole vectors of reads.
    bool operator==(const Read&) const = default;
};

void PrintTo(const Read& r, std::ostream* out)
{
    switch (r.outcome) {
    case ReadOutcome::line: *out << "line " << testing::PrintToString(r.text); return;
    case ReadOutcome::end_of_data: *out << "end of data"; break;
    case ReadOutcome::failure: *out << "failure"; break;
    }
    // A text beside an end or a failure is printed too, because it alone can make two reads
    // unequal.
    if (!r.text.empty())
        *out << " with the text " << testing::PrintToString(r.text);
}

// Keeps reading after the first result that is not a line, to show that the end stays the end. The
// default of 2 extra reads puts three end-of-data entries at the back of the list; 0 leaves one.
std::vector<Read> read_all(const std::string& data, bool lone_lf_ends_line, int extra_reads = 2)
{
    Bytes bytes{data};
    LineReader reader;
    line_reader_start(reader, from_bytes, &bytes, lone_lf_ends_line);
    std::vector<Read> reads;
    for (;;) {
        LineRead r = line_reader_next(reader);
        reads.push_back({r.text, r.outcome});
        // The order matters: extra_reads is counted down only when the result is not a line.
        if (r.outcome != ReadOutcome::line && --extra_reads < 0)
            break;
    }
    return reads;
}

constexpr auto line = ReadOutcome::line;
constexpr auto end = ReadOutcome::end_of_data;

struct Case {
    const char* name;
    std::string data;
    bool lone_lf_ends_line;
    std::vector<Read> expected;  // up to and including three end-of-data reads
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << "bytes " << testing::PrintToString(c.data)
         << (c.lone_lf_ends_line ? ", a lone LF ending a line," : ", a lone LF as data,")
         << " read as " << testing::PrintToString(c.expected);
}

class LineRules : public testing::TestWithParam<Case> {};

TEST_P(LineRules, SplitsAsTheTextFileRulesSay)
{
    const Case& c = GetParam();
    EXPECT_EQ(read_all(c.data, c.lone_lf_ends_line), c.expected);
}

const Read at_end{"", end};

// The literals with \x1A are split because a hex escape would otherwise take the C and D after it
// as further digits. The row with a NUL gives its length, 5, since a string built from a plain
// literal would stop at the NUL. In the first row two line ends in a row give an empty line, while
// the rows that finish with a line end get no empty line after it.
INSTANTIATE_TEST_SUITE_P(
    TextFileData, LineRules,
    testing::Values(Case{"crlf_empty_line_and_unterminated_last",
                         "AB\r\n\r\nCD",
                         false,
                         {{"AB", line}, {"", line}, {"CD", line}, at_end, at_end, at_end}},
                    Case{"empty_file", "", false, {at_end, at_end, at_end}},
                    Case{"lone_lf_is_data_on_windows",
                         "A\nB\r\n",
                         false,
                         {{"A\nB", line}, at_end, at_end, at_end}},
                    Case{"lone_lf_ends_line_on_posix",
                         "A\nB\r\n",
                         true,
                         {{"A", line}, {"B", line}, at_end, at_end, at_end}},
                    Case{"cr_alone_ends_lines",
                         "A\rB\r",
                         false,
                         {{"A", line}, {"B", line}, at_end, at_end, at_end}},
                    Case{"ctrl_z_ends_data_for_good",
                         std::string("AB\x1A"
                                     "CD\r\nEF\r\n"),
                         false,
                         {{"AB", line}, at_end, at_end, at_end}},
                    Case{"ctrl_z_at_line_start",
                         std::string("AB\r\n\x1A"
                                     "CD"),
                         true,
                         {{"AB", line}, at_end, at_end, at_end}},
                    Case{"nul_is_data",
                         std::string("A\0B\r\n", 5),
                         false,
                         {{std::string("A\0B", 3), line}, at_end, at_end, at_end}}),
    NamedByTheRow());

TEST(LineReader, CrLfSplitAcrossTheBlockEdgeIsOneLineEnd)
{
    // CR as the 128th byte, LF as the 129th: the next line starts at the 130th.
    std::string data(127, 'x');
    // The CR fills the first block to its last byte, so the reader must fetch the second block
    // before it can see that an LF follows.
    data += "\r\nNEXT\r\n";
    auto reads = read_all(data, false, 0);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0], (Read{std::string(127, 'x'), line}));
    EXPECT_EQ(reads[1], (Read{"NEXT", line}));
    EXPECT_EQ(reads[2], at_end);
}

TEST(LineReader, LinesLongerThanABlockComeBackWhole)
{
    // 1000 characters need eight blocks of 128, so the line has to be gathered over several reads.
    std::string long_line(1000, 'q');
    auto reads = read_all(long_line + "\r\nz", false, 0);
    ASSERT_EQ(reads.size(), 3u);
    EXPECT_EQ(reads[0].text, long_line);
    EXPECT_EQ(reads[1].text, "z");
}

TEST(LineReader, FailureDropsThePartLineAndSticks)
{
    // The first block holds the 128 a's and no line end, so the start succeeds and the failure
    // comes while the first line is still being gathered.
    Bytes bytes{std::string(128, 'a') + std::string(50, 'b') + "\r\n"};
    bytes.fail_at = 128;  // the second block cannot be read
    LineReader reader;
    ASSERT_TRUE(line_reader_start(reader, from_bytes, &bytes, false));
    // The reader remembers the failure: later calls give it again, without the a's that were
    // already read.
    for (int i = 0; i < 3; ++i) {
        LineRead r = line_reader_next(reader);
        EXPECT_EQ(r.outcome, ReadOutcome::failure);
        EXPECT_EQ(r.text, "");
    }
}

TEST(LineReader, FirstBlockFailureFailsTheStart)
{
    Bytes bytes{"abc"};
    // Even the read at offset 0 fails, and the start makes that read itself, so the error shows
    // before a line is asked for.
    bytes.fail_at = 0;
    LineReader reader;
    EXPECT_FALSE(line_reader_start(reader, from_bytes, &bytes, false));
}

}  // namespace
