#include "platform/textfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/system.h"
#include "tests/support/test_directory.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Gives each test bare file names inside dir and keeps track of the inputs it opened, so that a
// test stopped by a failed ASSERT still gives its files back.
class TextFiles : public TestDirectory {
  protected:
    void TearDown() override
    {
        // A number the test has already closed is still in the list; that is harmless because
        // closing a file that is not open does nothing.
        for (TextInput file : opened)
            file_close(file);
        // Comes after the closing, since on Windows a file opened with no sharing cannot be
        // deleted while it is open.
        TestDirectory::TearDown();
    }
    std::string name(const char* file) const { return (dir / file).string(); }
    void put(const char* file, const std::string& bytes) const
    {
        TestDirectory::put(dir / file, bytes);
    }
    std::string get(const char* file) const { return TestDirectory::get(dir / file); }
    TextInput open(const char* file)
    {
        // Emptied first, so that a later check of reason sees the words of this open and not those
        // of an earlier refusal.
        reason.clear();
        TextInput input = file_open_input(name(file), reason);
        if (input != no_text_input)
            opened.push_back(input);
        return input;
    }
    // Counts files, links and directories directly in dir, without going into subdirectories.
    std::size_t entries() const
    {
        std::size_t count = 0;
        for (auto& e : fs::directory_iterator(dir)) {
            (void)e;
            ++count;
        }
        return count;
    }
    std::vector<TextInput> opened;
    std::string reason;
};

TEST_F(TextFiles, StoreReplacesTheWholeFileAndLeavesNothingElse)
{
    // The earlier file is longer than the 7 bytes stored over it, so a store that wrote in place
    // without cutting the file would leave 993 x's behind.
    put("out.inc", std::string(1000, 'x'));
    EXPECT_TRUE(file_store(name("out.inc"), "abc\r\n\r\n", reason)) << reason;
    EXPECT_EQ(get("out.inc"), "abc\r\n\r\n");
    EXPECT_TRUE(file_store(name("new.inc"), "", reason)) << reason;
    EXPECT_EQ(get("new.inc"), "");
    EXPECT_EQ(entries(), 2u);
}

TEST_F(TextFiles, ReadsLinesThenTheEndOfTheDataForever)
{
    put("in.txt", "AB\r\n\r\nCD");
    TextInput in = open("in.txt");
    ASSERT_NE(in, no_text_input) << reason;
    EXPECT_EQ(file_read_line(in).text, "AB");
    // An empty line and the end of the data can both have empty text; only the outcome tells them
    // apart.
    LineRead empty = file_read_line(in);
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(empty.outcome, ReadOutcome::line);
    // The last line has no CR after it and is still handed out before the end is reported.
    EXPECT_EQ(file_read_line(in).text, "CD");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file_read_line(in).outcome, ReadOutcome::end_of_data);
}

TEST_F(TextFiles, RefusedOpensSayWhyAndHandOutNoNumber)
{
    put("in.txt", "x\r\n");
    EXPECT_EQ(open("missing.txt"), no_text_input);
    EXPECT_NE(reason.find("missing.txt"), std::string::npos) << reason;
    // As a pattern this would match in.txt; it has to be taken as a plain name and refused.
    EXPECT_EQ(open("in.*"), no_text_input);
    EXPECT_FALSE(reason.empty());
    fs::create_directory(dir / "sub.txt");
    EXPECT_EQ(open("sub.txt"), no_text_input);
    EXPECT_FALSE(reason.empty());
    // Reading by the number of a refused open is a failure, not an end of data, so a caller cannot
    // mistake it for an empty file.
    EXPECT_EQ(file_read_line(no_text_input).outcome, ReadOutcome::failure);
    TextInput in = open("in.txt");
    ASSERT_NE(in, no_text_input);
    EXPECT_EQ(file_read_line(in).text, "x");
}

TEST_F(TextFiles, LoadGivesEveryByteUpToTheLimitAndNoMore)
{
    std::string bytes;
    // The length is given because the bytes contain a NUL, at which the string would otherwise
    // end. The 10 bytes mix CR, LF, Ctrl-Z and NUL, which a load must pass through unchanged.
    std::string data("a\rb\nc\r\n\x1a\0d", 10);
    data += std::string(70000, 'e');  // more than one block
    put("whole.bin", data);
    ASSERT_EQ(file_load(name("whole.bin"), data.size(), bytes, reason), LoadOutcome::loaded)
        << reason;
    EXPECT_EQ(bytes, data);
    // The limit is inclusive: 70010 bytes load with a limit of 70010, while 70009 gives too_large
    // and leaves bytes empty instead of partly filled.
    EXPECT_EQ(file_load(name("whole.bin"), data.size() - 1, bytes, reason),
              LoadOutcome::too_large);
    EXPECT_EQ(bytes, "");
    put("empty.bin", "");
    EXPECT_EQ(file_load(name("empty.bin"), 10, bytes, reason), LoadOutcome::loaded);
    EXPECT_EQ(bytes, "");
    // Refused as an open for input is, and the file is not kept open.
    EXPECT_EQ(file_load(name("missing.bin"), 10, bytes, reason), LoadOutcome::failure);
    EXPECT_NE(reason.find("missing.bin"), std::string::npos) << reason;
    fs::create_directory(dir / "sub.bin");
    EXPECT_EQ(file_load(name("sub.bin"), 10, bytes, reason), LoadOutcome::failure);
    TextInput held = open("empty.bin");
    ASSERT_NE(held, no_text_input);
    EXPECT_EQ(file_load(name("empty.bin"), 10, bytes, reason), LoadOutcome::failure);
    EXPECT_NE(reason.find("held open by another program"), std::string::npos) << reason;
    // Succeeds only if both loads of this file above, the complete one and the one cut short, have
    // let go of it.
    EXPECT_NE(open("whole.bin"), no_text_input);
}

TEST_F(TextFiles, TwoOpenFilesHaveNumbersOfTheirOwn)
{
    put("a.txt", "first\r\n");
    put("b.txt", "second\r\n");
    TextInput a = open("a.txt");
    TextInput b = open("b.txt");
    ASSERT_NE(a, no_text_input);
    ASSERT_NE(b, no_text_input);
    EXPECT_NE(a, b);
    // The second file is read first, to show that each number has its own reader and position.
    EXPECT_EQ(file_read_line(b).text, "second");
    EXPECT_EQ(file_read_line(a).text, "first");
    file_close(a);
    file_close(a);  // closing twice does nothing
    EXPECT_EQ(file_read_line(a).outcome, ReadOutcome::failure);
}

TEST_F(TextFiles, AFileInUseCannotBeOpenedNorReplaced)
{
    put("held.txt", "keep\r\n");
    // The holder is this same process: exclusive access also holds between two opens of one
    // program, although the message speaks of another.
    TextInput held = open("held.txt");
    ASSERT_NE(held, no_text_input);
    EXPECT_EQ(open("held.txt"), no_text_input);
    EXPECT_NE(reason.find("held open by another program"), std::string::npos) << reason;
    EXPECT_FALSE(file_store(name("held.txt"), "new", reason));
    EXPECT_NE(reason.find("held open by another program"), std::string::npos) << reason;
    // Has to come before the contents are compared, as on Windows the test's own read would be
    // shut out too.
    file_close(held);
    EXPECT_EQ(get("held.txt"), "keep\r\n");
    EXPECT_EQ(entries(), 1u);  // no temporary file left
}

TEST_F(TextFiles, AReadOnlyFileIsKept)
{
    put("ro.inc", "old");
    fs::permissions(dir / "ro.inc", fs::perms::owner_read | fs::perms::group_read);
    // On POSIX, moving a file over another needs write permission on the directory, not on the
    // file replaced, so the refusal cannot be left to the move itself.
    EXPECT_FALSE(file_store(name("ro.inc"), "new", reason));
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    EXPECT_EQ(get("ro.inc"), "old");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(TextFiles, NamesMatchWithoutRegardToLetterCase)
{
    // The letters at both ends of the alphabet, in either case.
    const std::pair<const char*, const char*> same[] = {
        {"msk144symbs.inc", "MSK144SYMBS.INC"}, {"AZ.INC", "az.inc"}, {"za.h", "ZA.H"}};
    for (const auto& [there, asked] : same) {
        put(there, "old");
        EXPECT_TRUE(file_store(name(asked), "new", reason)) << reason;
        EXPECT_EQ(get(there), "new") << asked;
        EXPECT_EQ(entries(), 1u) << asked;  // replaced, not a second file
        fs::remove(dir / there);
    }
    // The characters beside the letters are no letters.
    const std::pair<const char*, const char*> other[] = {{"@.inc", "`.inc"}, {"[.inc", "{.inc"}};
    for (const auto& [there, asked] : other) {
        put(there, "old");
        EXPECT_TRUE(file_store(name(asked), "new", reason)) << reason;
        EXPECT_EQ(get(there), "old") << asked;
        EXPECT_EQ(entries(), 2u) << asked;
        fs::remove(dir / there);
        fs::remove(dir / asked);
    }
}

TEST_F(TextFiles, ADirectoryIsNeitherReadNorReplaced)
{
    fs::create_directory(dir / "X.INC");
    EXPECT_FALSE(file_store(name("X.INC"), "new", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(fs::is_directory(dir / "X.INC"));
    EXPECT_EQ(entries(), 1u);
}

#ifndef _WIN32
// A name is the user's bytes, in a directory of such a name too: stored,
// read, found and removed under exactly those bytes; a reason shows it as
// its characters, or '?' for a byte that is no character.
TEST_F(TextFiles, NamesAreTheBytesAsGivenAndShownAsTheirCharacters)
{
    struct Case {
        const char* directory;  // made first, when not empty
        const char* file;
        const char* shown;  // the file as a reason names it
    };
    const Case cases[] = {
        {"", "\u03A9beacon.inc", "\u03A9beacon.inc"},
        {"\u041C\u0430\u044F\u043A", "\u0444\u0430\u0439\u043B.h", nullptr},
        {"\u65E5\u672C", "\u4FE1\u6807.inc", nullptr},
        {"", "\U0001F4E1\u2603.inc", "\U0001F4E1\u2603.inc"},
        {"", "\xFF.inc", "?.inc"},
        {"\xC3(", "\xE9t\xE9.inc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string relative = *c.directory ? std::string(c.directory) + "/" + c.file : c.file;
        if (*c.directory) {
            ASSERT_EQ(::mkdir(name(c.directory).c_str(), 0755), 0);
        }
        std::string path = name(relative.c_str());
        EXPECT_TRUE(file_store(path, "CQ\r\n", reason)) << reason;
        struct stat info {};
        EXPECT_EQ(::lstat(path.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(get(relative.c_str()), "CQ\r\n");
        EXPECT_EQ(file_find(path), c.file);
        TextInput in = open(relative.c_str());
        ASSERT_NE(in, no_text_input) << reason;
        EXPECT_EQ(file_read_line(in).text, "CQ");
        EXPECT_TRUE(file_remove(path, reason)) << reason;
        EXPECT_NE(::lstat(path.c_str(), &info), 0);
        if (c.shown) {
            EXPECT_EQ(open(relative.c_str()), no_text_input);
            EXPECT_EQ(reason, sys_shown_text(path) + " cannot be opened: it does not exist");
            EXPECT_NE(reason.find(c.shown), std::string::npos) << reason;
        }
    }
    // A directory that is not there is named as such, in its characters.
    EXPECT_FALSE(file_store("\u03A9\u03A9/x.inc", "", reason));
    EXPECT_EQ(reason, "The directory \u03A9\u03A9 does not exist");
    EXPECT_FALSE(file_store(std::string("\x9B") + "2J/x.inc", "", reason));
    EXPECT_EQ(reason, "The directory ?2J does not exist");
}

// Names under which something else than a regular file stands.
TEST_F(TextFiles, NothingIsOpenedThatCouldBlockOrLeadElsewhere)
{
    ASSERT_EQ(mkfifo(name("fifo.txt").c_str(), 0644), 0);
    EXPECT_EQ(open("fifo.txt"), no_text_input);
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    EXPECT_FALSE(file_store(name("fifo.txt"), "new", reason));
    fs::create_symlink(dir / "fifo.txt", dir / "pipe.inc");
    EXPECT_FALSE(file_store(name("pipe.inc"), "new", reason));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.txt"));
    fs::create_symlink(dir / "nowhere", dir / "dangling.inc");
    EXPECT_FALSE(file_store(name("dangling.inc"), "new", reason));
    EXPECT_NE(reason.find("does not exist"), std::string::npos) << reason;
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
    put("target.txt", "Channel symbols\r\n");
    fs::create_symlink(dir / "target.txt", dir / "link.txt");
    EXPECT_EQ(open("link.txt"), no_text_input);
    EXPECT_EQ(entries(), 5u);
    // A file read whole follows the user's own link, as a store does, and
    // no further than a store goes.
    std::string bytes;
    EXPECT_EQ(file_load(name("link.txt"), 100, bytes, reason), LoadOutcome::loaded) << reason;
    EXPECT_EQ(bytes, "Channel symbols\r\n");
    EXPECT_EQ(file_load(name("pipe.inc"), 100, bytes, reason), LoadOutcome::failure);
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    EXPECT_EQ(file_load(name("dangling.inc"), 100, bytes, reason), LoadOutcome::failure);
    EXPECT_NE(reason.find("does not exist"), std::string::npos) << reason;
    EXPECT_TRUE(fs::is_fifo(dir / "fifo.txt"));
}

TEST_F(TextFiles, ALinkStaysALinkAndThePermissionsCarryOver)
{
    fs::create_directory(dir / "firmware");
    put("firmware/symbols.inc", "old");
    // Narrower than the usual mode of a new file, so the comparison below fails if the permissions
    // are not carried over.
    ASSERT_EQ(chmod(name("firmware/symbols.inc").c_str(), 0600), 0);
    fs::create_symlink("firmware/symbols.inc", dir / "MSK144SYMBS.INC");
    EXPECT_TRUE(file_store(name("MSK144SYMBS.INC"), "new", reason)) << reason;
    EXPECT_TRUE(fs::is_symlink(dir / "MSK144SYMBS.INC"));
    EXPECT_EQ(get("firmware/symbols.inc"), "new");
    struct stat info {};
    ASSERT_EQ(stat(name("firmware/symbols.inc").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    // The link and the directory; a temporary file made beside the link instead of beside its
    // target would count here.
    EXPECT_EQ(entries(), 2u);
    std::size_t in_firmware = 0;
    for (auto& e : fs::directory_iterator(dir / "firmware")) {
        (void)e;
        ++in_firmware;
    }
    EXPECT_EQ(in_firmware, 1u);  // the temporary file went over it
}

TEST_F(TextFiles, TheOwnerAndTheGroupCarryOverEachOnItsOwn)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root may give a file away";
    const uid_t me = geteuid();
    const gid_t my_group = getegid();
    const uid_t other = 65534;
    const gid_t other_group = 65534;
    const std::pair<uid_t, gid_t> owners[] = {
        {me, other_group}, {other, my_group}, {other, other_group}, {me, my_group}};
    for (const auto& [uid, gid] : owners) {
        put("owned.inc", "old");
        ASSERT_EQ(chown(name("owned.inc").c_str(), uid, gid), 0);
        EXPECT_TRUE(file_store(name("owned.inc"), "new", reason)) << reason;
        struct stat info {};
        ASSERT_EQ(stat(name("owned.inc").c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, uid);
        EXPECT_EQ(info.st_gid, gid);
    }
}

TEST_F(TextFiles, AFailedWriteLeavesTheEarlierFileAndNoTemporary)
{
    put("big.inc", "earlier");
    // The file size limit is set in a child of its own.
    pid_t child = fork();
    if (child == 0) {
        // Without this the signal for exceeding the limit would end the child; ignored, it lets
        // the write fail with an error that file_store can report.
        signal(SIGXFSZ, SIG_IGN);
        std::string why;
        // Soft and hard limit are both 4 bytes, so the 100 bytes cannot be written in full. A
        // lowered hard limit cannot in general be raised again, hence the separate process.
        struct rlimit limit {
            4, 4
        };
        setrlimit(RLIMIT_FSIZE, &limit);
        bool stored = file_store(name("big.inc"), std::string(100, 'n'), why);
        // Leaves at once, so the child runs neither the fixture's teardown on the shared directory
        // nor the rest of the test program. Status 0 means refused with the expected words.
        _exit(!stored && why.find("too large") != std::string::npos ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(get("big.inc"), "earlier");
    EXPECT_EQ(entries(), 1u);
}
#endif

}  // namespace
