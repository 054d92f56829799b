#include "parts.h"

namespace format_parts {

std::vector<Line> lines_of(const std::string& bytes, LineEnds ends)
{
    bool editor = ends == LineEnds::editor;
    std::vector<Line> lines;
    std::string text;
    std::size_t i = 0;
    for (; i < bytes.size() && !(editor && bytes[i] == ctrl_z); ++i) {
        char c = bytes[i];
        if (c == '\n' || (editor && c == '\r')) {
            lines.push_back({text, static_cast<int>(lines.size()) + 1});
            text.clear();
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text.push_back(c);
        }
    }
    if (!text.empty())
        lines.push_back({text, static_cast<int>(lines.size()) + 1});
    return lines;
}

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

std::string without_blanks_tabs_returns(const std::string& text)
{
    std::size_t first = 0;
    while (first < text.size() && is_blank(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && is_blank(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string quoted(const std::string& text)
{
    std::string shown;
    for (char c : text.substr(0, 24))
        shown.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    return "\"" + shown + (text.size() > 24 ? "...\"" : "\"");
}

std::string at_line(int number)
{
    return "line " + std::to_string(number) + ": ";
}

int digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = lower(std::string(1, c))[0];
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    return 99;
}

bool number_in(const std::string& digits, int radix, unsigned* value)
{
    if (digits.empty())
        return false;
    unsigned result = 0;
    for (char c : digits) {
        int d = digit_value(c);
        if (d >= radix)
            return false;
        result = result * static_cast<unsigned>(radix) + static_cast<unsigned>(d);
        if (result > 0xFFFF)
            return false;
    }
    *value = result;
    return true;
}

}  // namespace format_parts
