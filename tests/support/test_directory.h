// For tests: a fresh directory per test, named after it, removed again
// afterwards, with helpers to put and get whole files byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class TestDirectory : public testing::Test {
  protected:
    void SetUp() override
    {
        dir =
            std::filesystem::temp_directory_path() /
            ("sympacker-" +
             std::string(testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
             "-" + testing::UnitTest::GetInstance()->current_test_info()->name());
        remove_tree(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { remove_tree(dir); }

    // Read-only files (Windows will not remove them) are made writable first.
    static void remove_tree(const std::filesystem::path& root)
    {
        std::error_code ignored;
        if (std::filesystem::exists(root, ignored))
            for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(root, ignored);
    }
    static void put(const std::filesystem::path& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary) << bytes;
    }
    static std::string get(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path dir;
};

// The same, with the directory as the current directory, for services that
// take plain names.
class InTestDirectory : public TestDirectory {
  protected:
    void SetUp() override
    {
        previous = std::filesystem::current_path();
        TestDirectory::SetUp();
        std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        TestDirectory::TearDown();
    }
    std::filesystem::path previous;
};
