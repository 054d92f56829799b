#include "words.h"

#include <algorithm>

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return c >= 'A' && c <= 'Z';
}

std::vector<std::string> words_of(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

std::size_t number_end(const std::string& word)
{
    return std::min(word.find_first_of("/,;"), word.size());
}

bool holds_sign(const std::string& word)
{
    return word.find_first_of("+-.?") != std::string::npos;
}

char rover_or_portable(const std::string& call)
{
    bool marked = call.size() > 2 && call[call.size() - 2] == '/' &&
                  (call.back() == 'R' || call.back() == 'P');
    return marked ? call.back() : 0;
}

// A 4-character grid, AA00 .. RR99.
std::optional<uint32_t> grid_value(const std::string& word)
{
    if (word.size() != 4 || word[0] < 'A' || word[0] > 'R' || word[1] < 'A' || word[1] > 'R' ||
        !is_digit(word[2]) || !is_digit(word[3]))
        return std::nullopt;
    return ((static_cast<uint32_t>(word[0] - 'A') * 18 + static_cast<uint32_t>(word[1] - 'A')) *
                10 +
            static_cast<uint32_t>(word[2] - '0')) *
               10 +
           static_cast<uint32_t>(word[3] - '0');
}

std::string grid_text(uint32_t g15)
{
    char grid[5] = {static_cast<char>('A' + g15 / 1800), static_cast<char>('A' + g15 / 100 % 18),
                    static_cast<char>('0' + g15 / 10 % 10), static_cast<char>('0' + g15 % 10), 0};
    return grid;
}

std::string in_brackets(const std::string& call)
{
    std::string text = "<";
    text += call;
    text += '>';
    // The listing shows 13 characters of it: a call of 12 or more loses its
    // '>' and what does not fit (rule C41).
    return text.substr(0, 13);
}

bool is_bracketed(const std::string& word)
{
    return !word.empty() && word.front() == '<';
}

HashedCall hashed_call(const std::string& word)
{
    HashedCall out;
    std::size_t end = word.find('>', 1);
    out.closed = end != std::string::npos;
    out.call = word.substr(1, out.closed ? end - 1 : std::string::npos);
    out.usable = out.call.size() >= 3;
    return out;
}

std::string bracket_inner(const std::string& word)
{
    return word.size() < 2 ? std::string() : word.substr(1, word.size() - 2);
}

CompoundParts split_compound(const std::string& call)
{
    CompoundParts parts;
    std::size_t slash = call.find('/');
    if (slash == std::string::npos)
        return parts;
    parts.split = true;
    parts.before = call.substr(0, slash);
    parts.after = call.substr(slash + 1);
    return parts;
}
