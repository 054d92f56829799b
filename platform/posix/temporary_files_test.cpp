#include "platform/posix/temporary_files.h"

#include <gtest/gtest.h>

#include <filesystem>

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

}  // namespace
