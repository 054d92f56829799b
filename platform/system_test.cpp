#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/test_directory.h"

#ifndef _WIN32
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// The services take plain names, relative to the current directory.
using SystemServices = InTestDirectory;

TEST_F(SystemServices, FindGivesPlainFilesOnlyAsStoredOnDisk)
{
    put("msk144temp.txt", "x");
    EXPECT_EQ(file_find("MSK144TEMP.TXT"), "msk144temp.txt");
    fs::create_directory("MSK144CODE.EXE");
    EXPECT_EQ(file_find("MSK144CODE.EXE"), "");
    EXPECT_EQ(file_find("ABSENT.TXT"), "");
    put("readonly.txt", "r");
    fs::permissions("readonly.txt", fs::perms::owner_read);
    EXPECT_EQ(file_find("READONLY.TXT"), "readonly.txt");
#ifndef _WIN32
    put(".hidden", "h");  // hidden the POSIX way
    EXPECT_EQ(file_find(".hidden"), "");
#endif
}

TEST_F(SystemServices, DeleteRemovesPlainFilesAndReportsWhatIsLeft)
{
    put("Msk144Temp.txt", "x");
    EXPECT_TRUE(file_delete("MSK144TEMP.TXT"));
    EXPECT_FALSE(fs::exists("Msk144Temp.txt"));
    EXPECT_TRUE(file_delete("MSK144TEMP.TXT"));  // nothing there: nothing happens
    fs::create_directory("KEEP.DIR");
    EXPECT_TRUE(file_delete("KEEP.DIR"));
    EXPECT_TRUE(fs::is_directory("KEEP.DIR"));
}

TEST_F(SystemServices, ReplaceMovesOverTheStoredNameAndLeavesNoTemporary)
{
    put("msk144symbs.inc", "old");
    put("MSK144SYMBS.INC.tmp", "new");
    EXPECT_TRUE(file_replace("MSK144SYMBS.INC.tmp", "MSK144SYMBS.INC"));
    EXPECT_EQ(get("msk144symbs.inc"), "new");
    EXPECT_FALSE(fs::exists("MSK144SYMBS.INC.tmp"));
    put("NEW.TMP", "fresh");
    EXPECT_TRUE(file_replace("NEW.TMP", "FRESH.INC"));
    EXPECT_EQ(get("FRESH.INC"), "fresh");
}

TEST_F(SystemServices, ReplaceKeepsAReadOnlyTarget)
{
    put("TARGET.INC", "old");
    fs::permissions("TARGET.INC", fs::perms::owner_read | fs::perms::group_read);
    put("NEW.TMP", "new");
    EXPECT_FALSE(file_replace("NEW.TMP", "TARGET.INC"));
    EXPECT_EQ(get("TARGET.INC"), "old");
    EXPECT_EQ(get("NEW.TMP"), "new");
}

#ifndef _WIN32
TEST_F(SystemServices, ReplaceKeepsATargetHeldOpenElsewhere)
{
    put("TARGET.INC", "old");
    put("NEW.TMP", "new");
    int holder = open("TARGET.INC", O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(flock(holder, LOCK_EX), 0);
    EXPECT_FALSE(file_replace("NEW.TMP", "TARGET.INC"));
    close(holder);
    EXPECT_EQ(get("TARGET.INC"), "old");
    EXPECT_TRUE(file_replace("NEW.TMP", "TARGET.INC"));
    EXPECT_EQ(get("TARGET.INC"), "new");
}

TEST_F(SystemServices, EnvironmentExactNameFirstThenCaseBlind)
{
    setenv("SYMPACKER_TEST_VAR", "upper", 1);
    EXPECT_EQ(sys_environment("SYMPACKER_TEST_VAR"), "upper");
    EXPECT_EQ(sys_environment("sympacker_test_var"), "upper");
    setenv("sympacker_test_var", "lower", 1);
    EXPECT_EQ(sys_environment("sympacker_test_var"), "lower");
    EXPECT_EQ(sys_environment("SYMPACKER_UNSET_VAR"), "");
    EXPECT_EQ(sys_environment(""), "");
    unsetenv("SYMPACKER_TEST_VAR");
    unsetenv("sympacker_test_var");
}

TEST_F(SystemServices, CommandTailIsTheArgumentsJoinedByBlanks)
{
    char program[] = "sympacker", a[] = "cq", b[] = "", c[] = "\"dx\"", d[] = "caf\xC3\xA9";
    char* argv[] = {program, a, b, c, d, nullptr};
    sys_start(5, argv);
    EXPECT_EQ(sys_command_tail(), "cq  \"dx\" caf\xE9");
    char* alone[] = {program, nullptr};
    sys_start(1, alone);
    EXPECT_EQ(sys_command_tail(), "");
}

void make_program(const std::string& path, const std::string& script)
{
    std::ofstream(path) << "#!/bin/sh\n" << script;
    fs::permissions(path, fs::perms::owner_all);
}

TEST_F(SystemServices, ProgramIsFoundInTheDirectoryInAnyCaseThenOnThePath)
{
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir / "bin").c_str(), 1);
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE"), "");

    fs::create_directory("bin");
    make_program("bin/msk144code", "");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE"), (dir / "bin/msk144code").string());

    put("MSK144CODE.EXE", "not executable");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE"), (dir / "bin/msk144code").string());
    make_program("Msk144Code.exe", "");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE"), "./Msk144Code.exe");
    make_program("MSK144code", "");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE"), "./MSK144code");
    setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(SystemServices, RunGivesOneArgumentAndSendsStandardOutputToTheFile)
{
    make_program("echoer", "printf '%s|' \"$#\" \"$1\"; exit 3\n");
    put("out.txt", std::string(500, 'o'));
    EXPECT_EQ(sys_run_and_wait("./echoer", "a $(touch x) \"b\" ;c", "OUT.TXT"), 3);
    EXPECT_EQ(get("out.txt"), "1|a $(touch x) \"b\" ;c|");
    EXPECT_FALSE(fs::exists("x"));
}

TEST_F(SystemServices, RunOfNothingStartsNothingAndCreatesNothing)
{
    EXPECT_EQ(sys_run_and_wait("", "a", "OUT.TXT"), sys_not_started);
    EXPECT_EQ(sys_run_and_wait("./absent", "a", "OUT.TXT"), sys_not_started);
    EXPECT_FALSE(fs::exists("OUT.TXT"));
}

TEST_F(SystemServices, RunWaitsForTheChildsEnd)
{
    make_program("slow", "sleep 1; echo done\n");
    EXPECT_EQ(sys_run_and_wait("./slow", "", "OUT.TXT"), 0);
    EXPECT_EQ(get("OUT.TXT"), "done\n");
}
#endif

}  // namespace
