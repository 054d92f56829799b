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

namespace {

namespace fs = std::filesystem;

class WindowsRules : public testing::Test {
  protected:
    void SetUp() override
    {
        previous = fs::current_path();
        dir = fs::temp_directory_path() /
              ("sympacker-win32-" +
               std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        clear(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    void TearDown() override
    {
        for (int16_t n = 0; n < 4; ++n)
            file_close(n);
        fs::current_path(previous);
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
        EXPECT_EQ(sys_find_program(c.name), "");
        EXPECT_TRUE(file_delete(c.name));  // no plain file of that name is there
        EXPECT_TRUE(fs::exists(c.name));  // and the entry is left alone
    }
}

TEST_F(WindowsRules, AReadOnlyFileIsFoundButNotDeleted)
{
    put("msk144code.exe", "x");
    mark("msk144code.exe", FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(file_find("MSK144CODE.EXE"), "msk144code.exe");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE"), "msk144code.exe");
    EXPECT_FALSE(file_delete("MSK144CODE.EXE"));
    EXPECT_EQ(get("msk144code.exe"), "x");
}

TEST_F(WindowsRules, DeleteNamesEachEntryByTheGivenDirectory)
{
    fs::create_directory("sub");
    put("sub/msk144temp.txt", "x");
    put("msk144temp.txt", "stays");
    EXPECT_TRUE(file_delete("sub\\MSK144TEMP.TXT"));
    EXPECT_FALSE(fs::exists("sub/msk144temp.txt"));
    EXPECT_EQ(get("msk144temp.txt"), "stays");
}

TEST_F(WindowsRules, AFileHeldOpenIsNeitherOpenedNorDeletedNorReplaced)
{
    put("MSK144SYMBS.INC", "old");
    put("NEW.TMP", "new");
    HANDLE holder = hold("MSK144SYMBS.INC");
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(file_open_input(1, "MSK144SYMBS.INC"));
    EXPECT_FALSE(file_open_output(2, "msk144symbs.inc"));
    EXPECT_FALSE(file_replace("NEW.TMP", "MSK144SYMBS.INC"));
    EXPECT_FALSE(file_delete("MSK144SYMBS.INC"));
    CloseHandle(holder);
    EXPECT_EQ(get("MSK144SYMBS.INC"), "old");
    EXPECT_EQ(get("NEW.TMP"), "new");
    EXPECT_TRUE(file_replace("NEW.TMP", "MSK144SYMBS.INC"));
    EXPECT_EQ(get("MSK144SYMBS.INC"), "new");
    EXPECT_FALSE(fs::exists("NEW.TMP"));
}

TEST_F(WindowsRules, EnvironmentIsCaseBlindAndValuesMayBeLong)
{
    // Far beyond 7915 characters, within Windows' own limit of 32767.
    std::wstring long_value(20000, L'v');
    ASSERT_TRUE(SetEnvironmentVariableW(L"SYMPACKER_TEST_VAR", L"upper"));
    EXPECT_EQ(sys_environment("sympacker_test_var"), "upper");
    ASSERT_TRUE(SetEnvironmentVariableW(L"SYMPACKER_LONG_VAR", long_value.c_str()));
    std::string value = sys_environment("SYMPACKER_LONG_VAR");
    EXPECT_EQ(value.size(), 20000u);
    EXPECT_TRUE(value == std::string(20000, 'v'));
    SetEnvironmentVariableW(L"SYMPACKER_TEST_VAR", nullptr);
    SetEnvironmentVariableW(L"SYMPACKER_LONG_VAR", nullptr);
    EXPECT_EQ(sys_environment("SYMPACKER_TEST_VAR"), "");
    EXPECT_EQ(sys_environment(""), "");
}

// Keeps "comspec" for the test's length and puts it back afterwards.
class Interpreter : public WindowsRules {
  protected:
    void SetUp() override
    {
        WindowsRules::SetUp();
        saved = sys_environment("comspec");
        ASSERT_FALSE(saved.empty()) << "no command interpreter to test with";
    }
    void TearDown() override
    {
        SetEnvironmentVariableA("COMSPEC", saved.c_str());
        WindowsRules::TearDown();
    }
    std::string saved;
};

TEST_F(Interpreter, RunsTheProgramThroughItWithOneQuotedArgument)
{
    put("ECHOER.BAT", "@echo [%~1]\r\n@exit /b 3\r\n");
    put("OUT.TXT", std::string(500, 'o'));
    EXPECT_EQ(sys_run_and_wait("echoer.bat", "cq dx  ", "OUT.TXT"), 3);
    EXPECT_EQ(get("OUT.TXT"), "[cq dx  ]\r\n");
}

TEST_F(Interpreter, AnInterpreterThatIsUnsetOrNamesNothingStartsNothing)
{
    put("ECHOER.BAT", "@echo ran\r\n");
    SetEnvironmentVariableA("COMSPEC", nullptr);
    EXPECT_EQ(sys_run_and_wait("ECHOER.BAT", "a", "OUT.TXT"), sys_not_started);
    SetEnvironmentVariableA("COMSPEC", "");
    EXPECT_EQ(sys_run_and_wait("ECHOER.BAT", "a", "OUT.TXT"), sys_not_started);
    SetEnvironmentVariableA("COMSPEC", "C:\\nowhere\\cmd.exe");
    EXPECT_EQ(sys_run_and_wait("ECHOER.BAT", "a", "OUT.TXT"), sys_not_started);
    EXPECT_FALSE(fs::exists("OUT.TXT"));
}

TEST_F(WindowsRules, ALoneLineFeedIsDataAndACarriageReturnAloneEndsALine)
{
    struct Case {
        std::string bytes;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"A\nB\r\n", {"A\nB"}},
        {"A\rB\r", {"A", "B"}},
        {"noise\nChannel symbols\n0101\n", {"noise\nChannel symbols\n0101\n"}},
        {"\n\r\n\n", {"\n", "\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        put("LISTING.TXT", c.bytes);
        ASSERT_TRUE(file_open_input(1, "LISTING.TXT"));
        for (const std::string& line : c.lines) {
            LineRead read = file_read_line(1);
            EXPECT_EQ(read.outcome, ReadOutcome::line);
            EXPECT_EQ(read.text, line);
        }
        EXPECT_EQ(file_read_line(1).outcome, ReadOutcome::end_of_data);
        file_close(1);
    }
}

}  // namespace
