#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_directory.h"

namespace {

namespace fs = std::filesystem;

class TextFiles : public TestDirectory {
  protected:
    void TearDown() override
    {
        for (int16_t n = 0; n < 4; ++n)
            file_close(n);
        TestDirectory::TearDown();
    }
    std::string name(const char* file) const { return (dir / file).string(); }
    void put(const char* file, const std::string& bytes) const
    {
        TestDirectory::put(dir / file, bytes);
    }
    std::string get(const char* file) const { return TestDirectory::get(dir / file); }
};

TEST_F(TextFiles, OutputEmptiesAtOnceAndEndsWhereWritingEnded)
{
    put("out.inc", std::string(1000, 'x'));
    ASSERT_TRUE(file_open_output(2, name("out.inc")));
    EXPECT_EQ(fs::file_size(dir / "out.inc"), 0u);
    EXPECT_TRUE(file_write(2, "abc"));
    EXPECT_TRUE(file_write(2, ""));
    EXPECT_TRUE(file_new_line(2));
    EXPECT_TRUE(file_new_line(2));
    EXPECT_TRUE(file_close(2));
    EXPECT_EQ(get("out.inc"), "abc\r\n\r\n");
}

TEST_F(TextFiles, WritesReachTheFileAtOnce)
{
    ASSERT_TRUE(file_open_output(2, name("now.inc")));
    file_write(2, "seen");
#ifdef _WIN32
    // Nobody else may open it meanwhile; its size shows the bytes are there.
    EXPECT_EQ(fs::file_size(dir / "now.inc"), 4u);  // before the close
#else
    EXPECT_EQ(get("now.inc"), "seen");  // before the close
#endif
}

TEST_F(TextFiles, ReadsLinesThenTheEndOfTheDataForever)
{
    put("in.txt", "AB\r\n\r\nCD");
    ASSERT_TRUE(file_open_input(1, name("in.txt")));
    EXPECT_EQ(file_read_line(1).text, "AB");
    LineRead empty = file_read_line(1);
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.outcome, ReadOutcome::line);
    EXPECT_EQ(file_read_line(1).text, "CD");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file_read_line(1).outcome, ReadOutcome::end_of_data);
}

TEST_F(TextFiles, RefusedOpensLeaveTheNumberFree)
{
    put("in.txt", "x\r\n");
    EXPECT_FALSE(file_open_input(1, name("missing.txt")));
    EXPECT_EQ(file_read_line(1).outcome, ReadOutcome::failure);
    EXPECT_FALSE(file_open_input(1, ""));
    EXPECT_FALSE(file_open_input(1, name("in.*")));
    EXPECT_FALSE(file_open_output(1, name("o?.txt")));
    EXPECT_FALSE(file_open_input(-1, name("in.txt")));
    EXPECT_FALSE(fs::exists(dir / "o?.txt"));
    // Still free: a proper open works.
    EXPECT_TRUE(file_open_input(1, name("in.txt")));
    EXPECT_EQ(file_read_line(1).text, "x");
}

TEST_F(TextFiles, AnOpenNumberStaysOpenAndUsable)
{
    put("a.txt", "first\r\n");
    put("b.txt", "second\r\n");
    ASSERT_TRUE(file_open_input(1, name("a.txt")));
    EXPECT_FALSE(file_open_input(1, name("b.txt")));
    EXPECT_EQ(file_read_line(1).text, "first");
}

TEST_F(TextFiles, WrongDirectionAndClosedNumbersDoNothing)
{
    put("in.txt", "x\r\n");
    ASSERT_TRUE(file_open_input(1, name("in.txt")));
    EXPECT_FALSE(file_write(1, "y"));
    EXPECT_FALSE(file_new_line(1));
    ASSERT_TRUE(file_open_output(2, name("out.txt")));
    EXPECT_EQ(file_read_line(2).outcome, ReadOutcome::failure);
    EXPECT_TRUE(file_close(1));
    EXPECT_FALSE(file_close(1));  // closing twice does nothing
    EXPECT_FALSE(file_write(3, "z"));
    EXPECT_EQ(get("in.txt"), "x\r\n");
}

TEST_F(TextFiles, AFileInUseCannotBeOpenedInEitherMode)
{
    put("held.txt", "keep\r\n");
    ASSERT_TRUE(file_open_input(1, name("held.txt")));
    EXPECT_FALSE(file_open_input(2, name("held.txt")));
    EXPECT_FALSE(file_open_output(3, name("held.txt")));
    file_close(1);
    EXPECT_EQ(get("held.txt"), "keep\r\n");  // not emptied by the refused open
}

TEST_F(TextFiles, NamesMatchWithoutRegardToLetterCase)
{
    put("msk144symbs.inc", "old");
    ASSERT_TRUE(file_open_output(2, name("MSK144SYMBS.INC")));
    file_write(2, "new");
    file_close(2);
    EXPECT_EQ(get("msk144symbs.inc"), "new");
    std::size_t entries = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);  // replaced, not a second file
}

}  // namespace
