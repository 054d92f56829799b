// Rules of the Windows backend that POSIX has no counterpart for: file
// attributes, share modes, the environment's own case rules, the command
// interpreter, and the lone line feed that ends no line.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system.h"
#include "platform/textfile.h"
#include "tests/support/test_directory.h"

namespace {

namespace fs = std::filesystem;

class WindowsRules : public testing::Test {
  protected:
    void SetUp() override
    {
        previous = fs::current_path();
        dir = make_fresh_directory(current_test_name());
        ASSERT_FALSE(dir.empty());
        fs::current_path(dir);
    }
    void TearDown() override
    {
        for (TextInput n = 0; n < 4; ++n)
            file_close(n);
        fs::current_path(previous);
        if (!dir.empty())
            clear(dir);
    }
    static void clear(const fs::path& root)
    {
        std::error_code ignored;
        if (fs::exists(root, ignored))
            for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
                SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
        fs::remove_all(root, ignored);
    }
    static void put(const std::string& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string get(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void mark(const std::string& file, DWORD attribute)
    {
        std::wstring name(file.begin(), file.end());
        ASSERT_TRUE(SetFileAttributesW(name.c_str(), attribute));
        ASSERT_EQ(GetFileAttributesW(name.c_str()) & attribute, attribute)
            << "the file system does not keep the attribute";
    }
    static HANDLE hold(const std::string& file)
    {
        std::wstring name(file.begin(), file.end());
        return CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    }
    fs::path previous, dir;
};

TEST_F(WindowsRules, HiddenAndSystemFilesAreNotPlainFiles)
{
    struct Case {
        const char* name;
        DWORD attribute;
    };
    for (Case c :
         {Case{"HIDDEN.EXE", FILE_ATTRIBUTE_HIDDEN}, Case{"SYSTEM.EXE", FILE_ATTRIBUTE_SYSTEM}}) {
        SCOPED_TRACE(c.name);
        put(c.name, "x");
        mark(c.name, c.attribute);
        EXPECT_EQ(file_find(c.name), "");
        std::string reason;
        EXPECT_EQ(sys_find_program(c.name, reason), "");
        // Removed all the same to make room for a new file of that name.
        EXPECT_TRUE(file_remove(c.name, reason)) << reason;
        EXPECT_FALSE(fs::exists(c.name));
    }
}

TEST_F(WindowsRules, AReadOnlyFileIsFoundButNeitherRemovedNorReplaced)
{
    put("msk144code.exe", "x");
    mark("msk144code.exe", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(file_find("MSK144CODE.EXE"), "msk144code.exe");
    std::string reason;
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "msk144code.exe");
    EXPECT_FALSE(file_remove("MSK144CODE.EXE", reason));
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    EXPECT_FALSE(file_store("MSK144CODE.EXE", "new", reason));
    EXPECT_NE(reason.find("read-only"), std::string::npos) << reason;
    EXPECT_EQ(get("msk144code.exe"), "x");
}

TEST_F(WindowsRules, DeleteNamesEachEntryByTheGivenDirectory)
{
    fs::create_directory("sub");
    put("sub/msk144temp.txt", "x");
    // A file of the same name in the current directory. If the deletion used the found entry's
    // name without its directory, this one would go instead.
    put("msk144temp.txt", "stays");
    std::string reason;
    EXPECT_TRUE(file_remove("sub\\MSK144TEMP.TXT", reason)) << reason;
    EXPECT_FALSE(fs::exists("sub/msk144temp.txt"));
    EXPECT_EQ(get("msk144temp.txt"), "stays");
}

TEST_F(WindowsRules, AFileHeldOpenIsNeitherOpenedNorDeletedNorReplaced)
{
    put("MSK144SYMBS.INC", "old");
    // Opened outside the backend, so the refusals below come from Windows' share modes and not
    // from the backend's own table of open files.
    HANDLE holder = hold("MSK144SYMBS.INC");
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    std::string reason;
    EXPECT_EQ(file_open_input("MSK144SYMBS.INC", reason), no_text_input);
    EXPECT_NE(reason.find("held open by another program"), std::string::npos) << reason;
    reason.clear();
    EXPECT_FALSE(file_store("msk144symbs.inc", "new", reason));
    EXPECT_NE(reason.find("held open by another program"), std::string::npos) << reason;
    EXPECT_FALSE(file_remove("MSK144SYMBS.INC", reason));
    // Released before the contents are read, as the holder shuts out the test's own read as well.
    CloseHandle(holder);
    EXPECT_EQ(get("MSK144SYMBS.INC"), "old");
    // One entry means that the refused store took its temporary file away again.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
    // The same store now succeeds, which shows that the holder alone was the obstacle.
    EXPECT_TRUE(file_store("MSK144SYMBS.INC", "new", reason)) << reason;
    EXPECT_EQ(get("MSK144SYMBS.INC"), "new");
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1);
}

TEST_F(WindowsRules, ADirectoryUnderTheNamesStaysAndIsReported)
{
    // The directories are spelled as the files of those names would be, so the lookup finds them
    // and the refusal has to come from their kind.
    fs::create_directory("MSK144SYMBS.INC");
    fs::create_directory("msk144temp.txt");
    std::string reason;
    EXPECT_FALSE(file_store("MSK144SYMBS.INC", "new", reason));
    EXPECT_FALSE(reason.empty());
    EXPECT_FALSE(file_remove("MSK144TEMP.TXT", reason));
    EXPECT_NE(reason.find("directory"), std::string::npos) << reason;
    EXPECT_EQ(file_open_input("MSK144TEMP.TXT", reason), no_text_input);
    EXPECT_TRUE(fs::is_directory("MSK144SYMBS.INC"));
    EXPECT_TRUE(fs::is_directory("msk144temp.txt"));
    // Both directories are still there and no temporary file has joined them.
    EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
}

TEST_F(WindowsRules, OneRunAtATimeByALockFileHeldOpenAndSharedWithNoOne)
{
    std::string reason;
    ASSERT_EQ(sys_hold_directory(0, reason), DirectoryHold::held) << reason;
    // Another process's open of the lock file fails while it is held.
    HANDLE other = CreateFileW(L"SYMPACKER.LCK", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(other, INVALID_HANDLE_VALUE);
    sys_release_directory();
    EXPECT_FALSE(fs::exists("SYMPACKER.LCK"));
    // A lock file that another run holds open makes a run wait, then give up.
    put("SYMPACKER.LCK", "");
    HANDLE holder = hold("SYMPACKER.LCK");
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_EQ(sys_hold_directory(100, reason), DirectoryHold::in_use);
    CloseHandle(holder);
    // One that no run holds open (its run went down with the system) is
    // taken over.
    EXPECT_EQ(sys_hold_directory(0, reason), DirectoryHold::held) << reason;
    sys_release_directory();
    EXPECT_FALSE(fs::exists("SYMPACKER.LCK"));
}

TEST_F(WindowsRules, EnvironmentIsCaseBlindAndValuesMayBeLong)
{
    // Far beyond 7915 characters, within Windows' own limit of 32767.
    std::wstring long_value(20000, L'v');
    ASSERT_TRUE(SetEnvironmentVariableW(L"SYMPACKER_TEST_VAR", L"upper"));
    // Set in upper case and asked for in lower case.
    EXPECT_EQ(sys_environment("sympacker_test_var"), "upper");
    ASSERT_TRUE(SetEnvironmentVariableW(L"SYMPACKER_LONG_VAR", long_value.c_str()));
    std::string value = sys_environment("SYMPACKER_LONG_VAR");
    EXPECT_EQ(value.size(), 20000u);
    // Compared inside EXPECT_TRUE so that a failure does not print two strings of 20000
    // characters.
    EXPECT_TRUE(value == std::string(20000, 'v'));
    // A null value deletes the variable, which would otherwise stay in the process for later
    // tests.
    SetEnvironmentVariableW(L"SYMPACKER_TEST_VAR", nullptr);
    SetEnvironmentVariableW(L"SYMPACKER_LONG_VAR", nullptr);
    // An unset variable and an empty name both give an empty string, so a caller cannot tell unset
    // from empty by the result.
    EXPECT_EQ(sys_environment("SYMPACKER_TEST_VAR"), "");
    EXPECT_EQ(sys_environment(""), "");
}

// Keeps "comspec" for the test's length and puts it back afterwards.
class Interpreter : public WindowsRules {
  protected:
    void SetUp() override
    {
        // The base class goes first, so the directory is ready even if the check below fails and
        // the test body is skipped.
        WindowsRules::SetUp();
        saved = sys_environment("comspec");
        ASSERT_FALSE(saved.empty()) << "no command interpreter to test with";
    }
    void TearDown() override
    {
        // The variable belongs to the process, and the tests below unset it or point it elsewhere;
        // without this, later tests would find no interpreter.
        SetEnvironmentVariableA("COMSPEC", saved.c_str());
        WindowsRules::TearDown();
    }
    std::string saved;
};

TEST_F(Interpreter, RunsTheProgramThroughItWithOneQuotedArgument)
{
    put("ECHOER.BAT", "@echo [%~1]\r\n@exit /b 3\r\n");
    std::string reason;
    EXPECT_EQ(sys_run_and_wait("echoer.bat", "cq dx  ", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::ran);
    EXPECT_EQ(get("OUT.TXT"), "[cq dx  ]\r\n");
    // It wrote no error output: no file of it is left.
    EXPECT_FALSE(fs::exists("ERR.TXT"));
}

TEST_F(Interpreter, ErrorOutputGoesIntoAFileOfItsOwn)
{
    put("COMPLAIN.BAT", "@echo listed\r\n@echo it went wrong 1>&2\r\n@exit /b 2\r\n");
    std::string reason;
    EXPECT_EQ(sys_run_and_wait("complain.bat", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::ran);
    EXPECT_EQ(get("OUT.TXT"), "listed\r\n");
    EXPECT_EQ(get("ERR.TXT"), "it went wrong \r\n");
}

TEST_F(Interpreter, AnInterpreterThatIsUnsetOrNamesNothingStartsNothing)
{
    put("ECHOER.BAT", "@echo ran\r\n");
    std::string reason;
    SetEnvironmentVariableA("COMSPEC", nullptr);
    EXPECT_EQ(sys_run_and_wait("ECHOER.BAT", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::not_started);
    SetEnvironmentVariableA("COMSPEC", "");
    EXPECT_EQ(sys_run_and_wait("ECHOER.BAT", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::not_started);
    SetEnvironmentVariableA("COMSPEC", "C:\\nowhere\\cmd.exe");
    EXPECT_EQ(sys_run_and_wait("ECHOER.BAT", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::not_started);
    EXPECT_FALSE(fs::exists("OUT.TXT"));
}

TEST_F(Interpreter, AnExeThatIsNoProgramIsNotStarted)
{
    put("MSK144CODE.EXE", "echo not a program\r\n");
    std::string reason;
    EXPECT_EQ(sys_run_and_wait("MSK144CODE.EXE", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::not_started);
    EXPECT_NE(reason.find("not a program this system can run"), std::string::npos) << reason;
    EXPECT_FALSE(fs::exists("OUT.TXT"));
}

TEST_F(WindowsRules, ALoneLineFeedIsDataAndACarriageReturnAloneEndsALine)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    // In the last case the first LF is data and the CR LF after it ends line one, leaving "\n".
    // The final LF is data again, and the end of the file ends line two, also "\n".
    const Case cases[] = {
        {"A\nB\r\n", {"A\nB"}},
        {"A\rB\r", {"A", "B"}},
        {"noise\nChannel symbols\n0101\n", {"noise\nChannel symbols\n0101\n"}},
        {"\n\r\n\n", {"\n", "\n"}},
    };
    for (const Case& c : cases) {
        // Prints the bytes with CR and LF as escapes, so a failure shows which case it was.
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        put("LISTING.TXT", c.bytes);
        std::string reason;
        TextInput in = file_open_input("LISTING.TXT", reason);
        ASSERT_NE(in, no_text_input) << reason;
        for (const std::string& line : c.lines) {
            LineRead read = file_read_line(in);
            EXPECT_EQ(read.outcome, ReadOutcome::line);
            EXPECT_EQ(read.text, line);
        }
        // Checked after the expected lines, so a reader that splits at a lone LF and yields extra
        // lines fails here as well.
        EXPECT_EQ(file_read_line(in).outcome, ReadOutcome::end_of_data);
        // The next round writes the same file again, which the exclusive hold would prevent.
        file_close(in);
    }
}

}  // namespace
