#include "platform/posix/temporary_files.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "platform/system.h"
#include "platform/textfile.h"
#include "tests/support/test_directory.h"

namespace {

namespace fs = std::filesystem;

using TemporaryFiles = TestDirectory;

TEST_F(TemporaryFiles, RemovedNowWhenRememberedAndKeptOnceForgotten)
{
    std::string made = (dir / "made.tmp").string();
    std::string kept = (dir / "kept.tmp").string();
    put(made, "x");
    put(kept, "y");
    ASSERT_TRUE(remember_temporary_file(made.c_str()));
    ASSERT_TRUE(remember_temporary_file(kept.c_str()));
    forget_temporary_file(kept.c_str());
    remove_temporary_files_now();
    EXPECT_FALSE(fs::exists(made));
    EXPECT_TRUE(fs::exists(kept));
    remove_temporary_files_now();  // nothing left to remove
    EXPECT_TRUE(fs::exists(kept));
}

using DirectoryOfThousands = InTestDirectory;

// Thousands of entries take many reads of the directory: whatever sits in a
// later read is found, and only the stale temporary files go.
TEST_F(DirectoryOfThousands, IsReadToItsEnd)
{
    for (int i = 0; i < 2000; ++i)
        put("an-entry-with-a-long-name-so-that-few-fit-in-one-read-" + std::to_string(i), "");
    std::vector<std::string> stale;
    for (unsigned attempt = 0; attempt < 10; ++attempt) {
        stale.push_back(temporary_name("msk144symbs.inc", attempt));
        put(stale.back(), "stale");
        put("target-" + std::to_string(attempt) + ".inc", "");
    }
    file_remove_stale_temporaries("MSK144SYMBS.INC");
    for (const std::string& name : stale)
        EXPECT_FALSE(fs::exists(name)) << name;
    for (unsigned attempt = 0; attempt < 10; ++attempt)
        EXPECT_EQ(file_find("TARGET-" + std::to_string(attempt) + ".INC"),
                  "target-" + std::to_string(attempt) + ".inc");
    EXPECT_EQ(file_find("ABSENT.INC"), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2010);
}

using StaleTemporaries = InTestDirectory;

// A store through a link, or into another directory, leaves its temporary
// file beside the file it replaces: that is where the stale ones are.
TEST_F(StaleTemporaries, GoWhereTheFileReallyLives)
{
    fs::create_directory("firmware");
    put("firmware/symbols.inc", "earlier");
    fs::create_symlink("firmware/symbols.inc", "MSK144SYMBS.INC");
    std::string beside_target = "firmware/" + temporary_name("symbols.inc", 0);
    std::string other_user = "firmware/" + temporary_name("symbols.inc", 1);
    std::string of_the_link = temporary_name("MSK144SYMBS.INC", 0);
    for (const std::string& name : {beside_target, other_user, of_the_link})
        put(name, "stale");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(other_user.c_str(), 65534, 65534), 0);
    }
    file_remove_stale_temporaries("MSK144SYMBS.INC");
    EXPECT_FALSE(fs::exists(beside_target));
    EXPECT_EQ(fs::exists(other_user), geteuid() == 0);  // another user's stays
    EXPECT_FALSE(fs::exists(of_the_link));  // from a store before the link
    EXPECT_EQ(get("firmware/symbols.inc"), "earlier");

    fs::create_directory("sub");
    std::string in_sub = "sub/" + temporary_name("x.h", 0);
    put(in_sub, "stale");
    file_remove_stale_temporaries("sub/x.h");
    EXPECT_FALSE(fs::exists(in_sub));
}

// The names a store tries, made known in advance: fixed randomness.
class KnownTemporaryNames : public TestDirectory {
  protected:
    void SetUp() override
    {
        TestDirectory::SetUp();
        target = (dir / "MSK144SYMBS.INC").string();
        temporary_name_randomness = [] { return 144ul; };
    }
    void TearDown() override
    {
        temporary_name_randomness = previous;
        TestDirectory::TearDown();
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    unsigned long (*previous)() = temporary_name_randomness;
    std::string target;
    std::string reason;
};

TEST_F(KnownTemporaryNames, AFilePlantedUnderTheFirstNameIsNeitherWrittenNorMoved)
{
    put(target, "earlier");
    std::string planted = temporary_name(target, 0);
    ASSERT_NE(planted, temporary_name(target, 1));
    put(planted, "planted");
    EXPECT_TRUE(file_store(target, "new", reason)) << reason;
    EXPECT_EQ(get(target), "new");
    EXPECT_EQ(get(planted), "planted");
    EXPECT_EQ(entries(), std::vector<std::string>({target, planted}));
}

// A signal that arrives while the store has begun is taken once the new file
// is in place, never with a temporary file left or the earlier one kept.
TEST_F(KnownTemporaryNames, ASignalDuringTheStoreIsTakenOnceTheFileIsInPlace)
{
    put(target, "earlier");
    EXPECT_EXIT(
        {
            // The name is chosen after the store has begun: the signal comes then.
            temporary_name_randomness = [] {
                raise(SIGTERM);
                return 144ul;
            };
            file_store(target, "new", reason);
            std::_Exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(get(target), "new");
    EXPECT_EQ(entries(), std::vector<std::string>({target}));
}

}  // namespace
