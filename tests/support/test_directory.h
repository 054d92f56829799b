// For tests: a fresh directory per test, named after it, removed again
// afterwards, with helpers to put and get whole files byte for byte.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

// A directory of its own under the temporary directory: the test's name and
// a random part, made exclusively (a name already there is never reused), so
// runs of the suites side by side on one machine never share one.
inline std::filesystem::path make_fresh_directory(const std::string& name)
{
    static std::mt19937_64 random{std::random_device{}() ^
                                  static_cast<std::uint64_t>(
                                      std::chrono::steady_clock::now().time_since_epoch().count())};
    const std::filesystem::path parent = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        char suffix[17];
        std::snprintf(suffix, sizeof suffix, "%016llx",
                      static_cast<unsigned long long>(random()));
        std::filesystem::path candidate = parent / ("sympacker-" + name + "-" + suffix);
        std::error_code error;
        if (std::filesystem::create_directory(candidate, error))
            return candidate;
        if (error)
            break;
    }
    ADD_FAILURE() << "cannot make a fresh directory in " << parent;
    return {};
}

inline std::string current_test_name()
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "-" + test->name();
    for (char& c : name)  // parameterised names carry '/'
        if (c == '/' || c == '\\')
            c = '_';
    return name;
}

class TestDirectory : public testing::Test {
  protected:
    void SetUp() override
    {
        dir = make_fresh_directory(current_test_name());
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override
    {
        if (!dir.empty())
            remove_tree(dir);
    }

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
        if (!dir.empty())
            std::filesystem::current_path(dir);
    }
    void TearDown() override
    {
        std::filesystem::current_path(previous);
        TestDirectory::TearDown();
    }
    std::filesystem::path previous;
};
