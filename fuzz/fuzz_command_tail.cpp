// The command-tail rules over any command line, in 8-bit text and in UTF-16
// (the input read as little-endian pairs), and the two kept in step; the
// Windows help and version switches.
#include <cstdint>
#include <string>

#include "check.h"
#include "platform/portable/command_tail.h"

namespace {

// The rules once more, in another form: where the tail starts.
template <class Text> std::size_t expected_start(const Text& line)
{
    using Char = typename Text::value_type;
    const Char blank = ' ';
    const Char quote = '"';
    auto past_blanks = [&](std::size_t at) {
        std::size_t next = line.find_first_not_of(blank, at);
        return next == Text::npos ? line.size() : next;
    };
    if (line.empty())
        return 0;
    if (line[0] == quote) {
        std::size_t closing = line.find(quote, 1);
        return closing == Text::npos ? line.size() : past_blanks(closing + 1);
    }
    std::size_t end_of_name = 0;
    while (end_of_name < line.size() &&
           static_cast<uint32_t>(static_cast<std::make_unsigned_t<Char>>(line[end_of_name])) > 32)
        ++end_of_name;
    if (end_of_name < line.size() && line[end_of_name] == blank)
        return past_blanks(end_of_name);
    return end_of_name;  // a tab or another control character opens the tail
}

template <class Text> void check_tail(const Text& line)
{
    Text tail = command_tail_of(line);
    FUZZ_CHECK(tail.size() <= line.size());
    FUZZ_CHECK(line.compare(line.size() - tail.size(), tail.size(), tail) == 0);
    FUZZ_CHECK(tail.size() == line.size() - expected_start(line));
    // Only blanks are ever skipped before the tail.
    FUZZ_CHECK(tail.empty() || tail[0] != ' ');
    // The tail's own tail is found by the same rules: taking it twice is a
    // question of its first character only.
    if (!tail.empty() && tail[0] != '"' && static_cast<uint32_t>(tail[0]) <= 32)
        FUZZ_CHECK(command_tail_of(tail) == tail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    std::string narrow(reinterpret_cast<const char*>(bytes), size);
    check_tail(narrow);

    std::u16string wide;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        wide.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
    check_tail(wide);

    // The same line in either form has the same tail.
    std::u16string widened;
    for (unsigned char c : narrow)
        widened.push_back(c);
    std::string tail = command_tail_of(narrow);
    std::u16string wide_tail = command_tail_of(widened);
    FUZZ_CHECK(wide_tail.size() == tail.size());
    FUZZ_CHECK(widened.compare(widened.size() - wide_tail.size(), wide_tail.size(), wide_tail) ==
               0);

    // A Windows help or version switch becomes one of the two words the
    // program answers, and stays it; any other tail is kept as it is.
    std::string taken = windows_switch_of(tail);
    FUZZ_CHECK(taken == tail || taken == "/?" || taken == "--version");
    FUZZ_CHECK(windows_switch_of(taken) == taken);
    if (taken != tail)
        FUZZ_CHECK(tail.find_first_not_of(" \t-/?hHeElLpPvrsion") == std::string::npos);
    return 0;
}
