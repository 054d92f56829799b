#include "platform/system.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/support/test_directory.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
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
    // Without write permission the file is still a plain file and has to be found.
    put("readonly.txt", "r");
    fs::permissions("readonly.txt", fs::perms::owner_read);
    EXPECT_EQ(file_find("READONLY.TXT"), "readonly.txt");
#ifndef _WIN32
    put(".hidden", "h");  // hidden the POSIX way
    EXPECT_EQ(file_find(".hidden"), "");
#endif
}

TEST_F(SystemServices, RemoveTakesAwayWhateverStandsUnderTheNameButADirectory)
{
    std::string reason;
    put("Msk144Temp.txt", "x");
    EXPECT_TRUE(file_remove("MSK144TEMP.TXT", reason)) << reason;
    EXPECT_FALSE(fs::exists("Msk144Temp.txt"));
    EXPECT_TRUE(file_remove("MSK144TEMP.TXT", reason));  // nothing there: nothing happens
    fs::create_directory("KEEP.DIR");
    // Here failure is the right result, and the reason has to tell the user that a directory is in
    // the way.
    EXPECT_FALSE(file_remove("KEEP.DIR", reason));
    EXPECT_NE(reason.find("directory"), std::string::npos) << reason;
    EXPECT_TRUE(fs::is_directory("KEEP.DIR"));
}

#ifndef _WIN32
TEST_F(SystemServices, RemoveTakesAwayLinksAndPipesNotWhatALinkPointsTo)
{
    std::string reason;
    put("outside.txt", "keep");
    // Three spellings of one name are three entries where the file system tells case apart: a link
    // to a real file, a link to nothing and a pipe. One call has to take away all of them.
    fs::create_symlink(dir / "outside.txt", "msk144temp.txt");
    fs::create_symlink(dir / "nowhere", "MSK144TEMP.TXT");
    ASSERT_EQ(mkfifo("MSK144temp.TXT", 0644), 0);
    EXPECT_TRUE(file_remove("MSK144TEMP.TXT", reason)) << reason;
    EXPECT_EQ(get("outside.txt"), "keep");
    std::size_t left = 0;
    for (auto& e : fs::directory_iterator(dir)) {
        (void)e;
        ++left;
    }
    // Four entries were made and three removed, so only outside.txt is left.
    EXPECT_EQ(left, 1u);
}

TEST_F(SystemServices, OneRunAtATimePerDirectory)
{
    std::string reason;
    ASSERT_EQ(sys_hold_directory(0, reason), DirectoryHold::held) << reason;
    // Another process: a hold on the same directory is refused until this
    // one is released.
    pid_t child = fork();
    if (child == 0) {
        sys_release_directory();  // the copy of this process's hold
        std::string why;
        // The parent sits in waitpid and cannot release its hold, so the 100 ms run out and the
        // answer must be in_use.
        DirectoryHold refused = sys_hold_directory(100, why);
        // The verdict travels as the exit status, because a failed expectation in the child would
        // not reach the parent's results. _exit also skips the exit handlers copied by fork.
        _exit(refused == DirectoryHold::in_use ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    sys_release_directory();
    child = fork();
    if (child == 0) {
        std::string why;
        // With no wait allowed, this succeeds only if the parent's release took effect before the
        // fork.
        _exit(sys_hold_directory(0, why) == DirectoryHold::held ? 0 : 1);
    }
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(SystemServices, EnvironmentExactNameFirstThenCaseBlind)
{
    setenv("SYMPACKER_TEST_VAR", "upper", 1);
    EXPECT_EQ(sys_environment("SYMPACKER_TEST_VAR"), "upper");
    EXPECT_EQ(sys_environment("sympacker_test_var"), "upper");
    setenv("sympacker_test_var", "lower", 1);
    EXPECT_EQ(sys_environment("sympacker_test_var"), "lower");
    EXPECT_EQ(sys_environment("SYMPACKER_UNSET_VAR"), "");
    setenv("SYMPACKER_TEST_VAR", "/tmp/\u03A9/\xFF", 1);  // a value is its bytes, a path too
    EXPECT_EQ(sys_environment("SYMPACKER_TEST_VAR"), "/tmp/\u03A9/\xFF");
    EXPECT_EQ(sys_environment(""), "");
    unsetenv("SYMPACKER_TEST_VAR");
    unsetenv("sympacker_test_var");
}

TEST_F(SystemServices, CommandArgumentsAreTheShellsWordsAndTheirTailJoinedByBlanks)
{
    char program[] = "sympacker", a[] = "cq", b[] = "", c[] = "\"dx\"", d[] = "caf\xC3\xA9",
         e[] = "my file.h";
    char* argv[] = {program, a, b, c, d, e, nullptr};
    sys_start(6, argv);
    const CommandArguments& arguments = sys_command_arguments();
    EXPECT_TRUE(arguments.split_by_shell);
    // The bytes as the shell gave them: a word may be a file's name.
    EXPECT_EQ(arguments.words,
              (std::vector<std::string>{"cq", "", "\"dx\"", "caf\xC3\xA9", "my file.h"}));
    EXPECT_EQ(arguments.tail, "cq  \"dx\" caf\xC3\xA9 my file.h");
    char* alone[] = {program, nullptr};
    sys_start(1, alone);
    EXPECT_TRUE(sys_command_arguments().words.empty());
    EXPECT_EQ(sys_command_arguments().tail, "");
}

// Writes a script that the system can start directly through its #! line. The stream is a
// temporary, closed at the end of its statement, so the script is complete before it is run. The
// mode is replaced by owner-only rights, which gives the tests on permissions a known start.
void make_program(const std::string& path, const std::string& script)
{
    std::ofstream(path) << "#!/bin/sh\n" << script;
    fs::permissions(path, fs::perms::owner_all);
}

TEST_F(SystemServices, ProgramIsFoundInTheDirectoryInAnyCaseThenOnThePath)
{
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir / "bin").c_str(), 1);
    std::string reason;
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "");
    EXPECT_EQ(reason, "");

    fs::create_directory("bin");
    make_program("bin/msk144code", "");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), (dir / "bin/msk144code").string());
    fs::create_directory("msk144code");  // a directory of that name does not count
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), (dir / "bin/msk144code").string());
    fs::remove("msk144code");
    make_program("Msk144Code.exe", "");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "./Msk144Code.exe");
    make_program("MSK144code", "");
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "./MSK144code");
    EXPECT_EQ(reason, "");
    setenv("PATH", saved_path.c_str(), 1);
}

// The search path's directories are the system's bytes, and so is the
// program found there when it runs: in Greek, in CJK, in no UTF-8 at all.
TEST_F(SystemServices, ProgramOnAPathOfAnyBytesIsFoundAndRunThere)
{
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    for (const char* name : {"\u03A9bin", "\u65E5\u672C", "b\xFFn\xE9"}) {
        SCOPED_TRACE(name);
        std::string bin = (dir / name).string();
        fs::create_directory(bin);
        make_program(bin + "/msk144code", "printf '%s|' \"$0\" \"$1\"\n");
        setenv("PATH", bin.c_str(), 1);
        std::string reason;
        std::string found = sys_find_program("MSK144CODE.EXE", reason);
        EXPECT_EQ(found, bin + "/msk144code");
        EXPECT_EQ(reason, "");
        EXPECT_EQ(sys_run_and_wait(found, "CQ", "OUT.TXT", "ERR.TXT", {}, reason), RunOutcome::ran)
            << reason;
        EXPECT_EQ(get("OUT.TXT"), bin + "/msk144code|CQ|");
        fs::remove("OUT.TXT");
        fs::remove("ERR.TXT");
    }
    setenv("PATH", saved_path.c_str(), 1);
}

// One in the directory that cannot run, or that someone else could have put
// or changed there, is refused with why; the one on the search path is not
// taken instead.
TEST_F(SystemServices, ProgramInTheDirectoryThatIsNotTheUsersToRunIsRefusedWithWhy)
{
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir / "bin").c_str(), 1);
    fs::create_directory("bin");
    make_program("bin/msk144code", "");
    struct Case {
        const char* what;
        void (*plant)();
        const char* said;
    };
    const Case cases[] = {
        {"not executable", [] { put("msk144code", "#!/bin/sh\n"); }, "is not executable"},
        {"a link to nothing", [] { fs::create_symlink("absent", "MSK144CODE"); },
         "is a link to a file that does not exist"},
        {"others may change it",
         [] {
             make_program("msk144code", "");
             chmod("msk144code", 0757);
         },
         "writable by other users"},
        {"others may write in the directory",
         [] {
             make_program("msk144code", "");
             chmod(".", 01777);
         },
         "other users may write in its directory"},
        {"a fifo", [] { mkfifo("msk144code.exe", 0600); }, "is not a regular file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.plant();
        std::string reason;
        EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "");
        EXPECT_NE(reason.find(c.said), std::string::npos) << reason;
        chmod(".", 0755);
        for (const char* name : {"msk144code", "MSK144CODE", "msk144code.exe"})
            unlink(name);
    }
    if (geteuid() == 0) {
        make_program("msk144code", "");
        ASSERT_EQ(chown("msk144code", 65534, 65534), 0);
        std::string reason;
        EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "");
        EXPECT_NE(reason.find("owned by user 65534"), std::string::npos) << reason;
        // Group-writable: the user's own group counts as the user, another not.
        ASSERT_EQ(chown("msk144code", 0, getegid()), 0);
        ASSERT_EQ(chmod("msk144code", 0775), 0);
        EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "./msk144code") << reason;
        ASSERT_EQ(chown("msk144code", 0, 65534), 0);
        ASSERT_EQ(chmod("msk144code", 0775), 0);
        EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "");
        EXPECT_NE(reason.find("writable by other users"), std::string::npos) << reason;
        unlink("msk144code");
    }
    setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(SystemServices, ProgramOnThePathInADirectoryEveryoneMayWriteMustBeSafeThere)
{
    std::string saved_path = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (dir / "bin").c_str(), 1);
    fs::create_directory("bin");
    make_program("bin/msk144code", "");
    std::string reason;
    chmod("bin", 0777);
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "");
    EXPECT_NE(reason.find("other users may write in its directory"), std::string::npos);
    chmod("bin", 01777);  // sticky: only its owner may replace it
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), (dir / "bin/msk144code").string());
    chmod("bin/msk144code", 0777);
    EXPECT_EQ(sys_find_program("MSK144CODE.EXE", reason), "");
    EXPECT_NE(reason.find("writable by other users"), std::string::npos) << reason;
    chmod("bin", 0755);
    setenv("PATH", saved_path.c_str(), 1);
}

TEST_F(SystemServices, RunGivesOneArgumentAndSendsStandardOutputToANewFile)
{
    std::string reason;
    make_program("echoer", "printf '%s|' \"$#\" \"$1\"; exit 3\n");
    EXPECT_EQ(
        sys_run_and_wait("./echoer", "a $(touch x) \"b\" ;c", "OUT.TXT", "ERR.TXT", {}, reason),
        RunOutcome::ran);
    EXPECT_EQ(get("OUT.TXT"), "1|a $(touch x) \"b\" ;c|");
    EXPECT_EQ(sys_last_program_end(), "exit status 3");
    EXPECT_FALSE(fs::exists("x"));
    // It wrote no error output: no file of it is left.
    EXPECT_FALSE(fs::exists("ERR.TXT"));
    // What stands under either name is never written through, and leaves nothing.
    fs::create_symlink(dir / "elsewhere", "LINK.TXT");
    EXPECT_EQ(sys_run_and_wait("./echoer", "a", "LINK.TXT", "ERR.TXT", {}, reason),
              RunOutcome::output_not_created);
    EXPECT_EQ(sys_run_and_wait("./echoer", "a", "NEW.TXT", "LINK.TXT", {}, reason),
              RunOutcome::output_not_created);
    EXPECT_FALSE(fs::exists("elsewhere"));
    EXPECT_FALSE(fs::exists("NEW.TXT"));
    EXPECT_FALSE(fs::exists("ERR.TXT"));
}

TEST_F(SystemServices, RunSendsErrorOutputToANewFileOfItsOwnCutAtTheLimit)
{
    std::string reason;
    make_program("complains", "echo listed; echo 'it went wrong' >&2; exit 2\n");
    EXPECT_EQ(sys_run_and_wait("./complains", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::ran);
    EXPECT_EQ(get("OUT.TXT"), "listed\n");
    EXPECT_EQ(get("ERR.TXT"), "it went wrong\n");
    // A chatty program is stopped at the limit (SIGXFSZ, or its write fails
    // where that is ignored), and what it said up to it is kept.
    fs::remove("OUT.TXT");
    fs::remove("ERR.TXT");
    make_program("chatty", "echo listed; yes 'it went wrong' >&2\n");
    ChildLimits limits;
    limits.output_limit = 4096;
    EXPECT_EQ(sys_run_and_wait("./chatty", "a", "OUT.TXT", "ERR.TXT", limits, reason),
              RunOutcome::ran);
    EXPECT_EQ(get("OUT.TXT"), "listed\n");
    EXPECT_EQ(fs::file_size("ERR.TXT"), 4096u);
}

TEST_F(SystemServices, RunOfNothingStartsNothingAndCreatesNothing)
{
    std::string reason;
    EXPECT_EQ(sys_run_and_wait("", "a", "OUT.TXT", "ERR.TXT", {}, reason), RunOutcome::not_started);
    EXPECT_EQ(sys_run_and_wait("./absent", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::not_started);
    EXPECT_EQ(sys_last_program_end(), "");
    EXPECT_FALSE(fs::exists("OUT.TXT"));
    EXPECT_FALSE(fs::exists("ERR.TXT"));
}

TEST_F(SystemServices, AProgramThatCannotBeStartedIsReportedWithWhy)
{
    // Executable, but neither a binary nor a script with a #! line.
    std::string reason;
    put("noshebang", "echo hello\n");
    fs::permissions("noshebang", fs::perms::owner_all);
    EXPECT_EQ(sys_run_and_wait("./noshebang", "a", "OUT.TXT", "ERR.TXT", {}, reason),
              RunOutcome::not_started);
    EXPECT_NE(reason.find("not a program this system can run"), std::string::npos) << reason;
    EXPECT_FALSE(fs::exists("OUT.TXT"));
    EXPECT_FALSE(fs::exists("ERR.TXT"));
}

TEST_F(SystemServices, RunWaitsForTheChildsEnd)
{
    std::string reason;
    make_program("slow", "sleep 1; echo done\n");
    EXPECT_EQ(sys_run_and_wait("./slow", "", "OUT.TXT", "ERR.TXT", {}, reason), RunOutcome::ran);
    EXPECT_EQ(get("OUT.TXT"), "done\n");
}

#if !defined(__SANITIZE_ADDRESS__)
// Memory that runs out ends the run with a message and leaves nothing
// that it had not finished: no uncaught exception, no abort.
TEST_F(SystemServices, RunningOutOfMemoryEndsTheRunWithAMessage)
{
    int err[2];
    ASSERT_EQ(pipe(err), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(err[1], STDERR_FILENO);
        char name[] = "sympacker";
        char* argv[] = {name, nullptr};
        sys_start(1, argv);
        std::string reason;
        make_program("quick", "exit 0\n");
        sys_run_and_wait("./quick", "", "LISTING.TXT", "ERRORS.TXT", {}, reason);
        // Through a pointer, so that the allocation cannot be left out.
        void* (*volatile allocate)(std::size_t) = ::operator new;
        void* never = allocate(std::size_t(1) << 62);
        std::_Exit(never ? 3 : 4);
    }
    close(err[1]);
    std::string said;
    char buffer[256];
    for (ssize_t got; (got = read(err[0], buffer, sizeof buffer)) > 0;)
        said.append(buffer, static_cast<std::size_t>(got));
    close(err[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(said, "There is not enough memory: the run ends, and nothing is written\n");
    EXPECT_FALSE(fs::exists("LISTING.TXT")) << "the listing of the run was left";
}
#endif
#endif

}  // namespace
