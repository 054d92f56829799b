#include "pack.h"

#include <optional>
#include <vector>

#include "payload.h"

namespace {

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

bool is_letter(char c)
{
    return c >= 'A' && c <= 'Z';
}

bool is_hex_digit(char c)
{
    return is_digit(c) || (c >= 'A' && c <= 'F');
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

// Telemetry: hex digits alone, their value in the first 71 bits, n3 = 5.
std::optional<Packed> pack_telemetry(const std::string& text)
{
    if (text.size() > 13 || text == "DE")
        return std::nullopt;
    // A sign may lead; a minus only before a value of 0.
    std::size_t first = text.empty() || (text[0] != '+' && text[0] != '-') ? 0 : 1;
    if (first == 1 && text.size() == 1)
        return std::nullopt;
    Wide value;
    for (char c : text.substr(first)) {
        if (!is_hex_digit(c))
            return std::nullopt;
        value = wide_multiply_add(value, 16, static_cast<uint32_t>(is_digit(c) ? c - '0' : c - 'A' + 10));
    }
    if (text[0] == '-' && !wide_is_zero(value))
        return std::nullopt;
    Packed packed;
    put_wide_field(packed.bits, 0, 71, value);
    put_field(packed.bits, n3_first, 3, 5);
    return packed;
}

// One call of a standard message: its 28-bit field, and its /R or /P.
struct CallField {
    uint32_t c28 = 0;
    char suffix = 0;  // 'R', 'P' or 0
};

// A 4-character grid, AA00 .. RR99.
std::optional<uint32_t> grid_value(const std::string& word)
{
    if (word.size() != 4 || word[0] < 'A' || word[0] > 'R' || word[1] < 'A' || word[1] > 'R' ||
        !is_digit(word[2]) || !is_digit(word[3]))
        return std::nullopt;
    return ((static_cast<uint32_t>(word[0] - 'A') * 18 + static_cast<uint32_t>(word[1] - 'A')) * 10 +
            static_cast<uint32_t>(word[2] - '0')) * 10 +
           static_cast<uint32_t>(word[3] - '0');
}

// A signal report: a sign and one or two digits.
std::optional<int> report_value(const std::string& word)
{
    if (word.size() < 2 || word.size() > 3 || (word[0] != '-' && word[0] != '+'))
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 1; i < word.size(); ++i) {
        if (!is_digit(word[i]))
            return std::nullopt;
        value = value * 10 + (word[i] - '0');
    }
    return word[0] == '-' ? -value : value;
}

constexpr uint32_t g15_none = 32401;
constexpr uint32_t g15_rrr = 32402;
constexpr uint32_t g15_73 = 32404;

// A word that starts with '<' stands for a hashed call: the characters after
// it up to the first '>'. msk144code hashes it when it has 3 characters or
// more, and names it again in the decoded text only when the '>' is there.
bool is_bracketed(const std::string& word)
{
    return !word.empty() && word.front() == '<';
}

struct HashedCall {
    std::string call;
    bool usable = false;  // 3 characters or more
    bool closed = false;  // a '>' ends it
};

HashedCall hashed_call(const std::string& word)
{
    HashedCall out;
    std::size_t end = word.find('>', 1);
    out.closed = end != std::string::npos;
    out.call = word.substr(1, out.closed ? end - 1 : std::string::npos);
    out.usable = out.call.size() >= 3;
    return out;
}

// A compound call loses its prefix (PJ4/K1ABC) or its suffix other than /R
// and /P (K1ABC/7) when the rest is a standard call.
std::string without_compound_part(const std::string& call)
{
    std::size_t slash = call.find('/');
    if (slash == std::string::npos)
        return call;
    std::string before = call.substr(0, slash);
    std::string after = call.substr(slash + 1);
    if (before.empty() || after.empty() || after == "R" || after == "P")
        return call;
    if (is_standard_call(after))
        return after;
    if (is_standard_call(before) && (after.size() <= 2 || before.size() >= 4))
        return before;
    return call;
}

// A word with a '<' but no '>' msk144code checks as a standard call with the
// '<' as its first character, aligned as it stands: the digit third, one to
// three letters after it. Such a call it sends as the hash 0.
std::optional<CallField> unclosed_call_field(const std::string& word)
{
    CallField field;
    field.c28 = c28_token_count;
    std::string call = word;
    if (call.size() > 2 && call[call.size() - 2] == '/' &&
        (call.back() == 'R' || call.back() == 'P')) {
        field.suffix = call.back();
        call.resize(call.size() - 2);
    }
    // A compound call with a standard part passes too.
    std::size_t slash = call.find('/');
    if (slash != std::string::npos && slash > 1 && slash + 1 < call.size() &&
        is_standard_call(call.substr(slash + 1)))
        return field;
    if (call.size() < 4 || call.size() > 6 || !is_digit(call[2]) || !is_letter(call[1]))
        return std::nullopt;
    for (std::size_t i = 3; i < call.size(); ++i)
        if (!is_letter(call[i]))
            return std::nullopt;
    return field;
}

std::optional<CallField> standard_call_field(const std::string& word, bool strip_compound,
                                             KnownCalls& known)
{
    CallField field;
    if (is_bracketed(word)) {
        HashedCall hashed = hashed_call(word);
        if (!hashed.closed)
            return unclosed_call_field(word);
        if (!hashed.usable)
            return std::nullopt;
        field.c28 = c28_token_count + call_hash(hashed.call, 22);
        remember_call(known, hashed.call);
        return field;
    }
    std::string call = strip_compound ? without_compound_part(word) : word;
    if (call.size() > 2 && call[call.size() - 2] == '/' &&
        (call.back() == 'R' || call.back() == 'P')) {
        field.suffix = call.back();
        call.resize(call.size() - 2);
    }
    if (!is_standard_call(call))
        return std::nullopt;
    field.c28 = c28_standard_first + standard_call_number(call);
    return field;
}

// A report of d dB: d + 35 above 32400, except that -50 .. -31 come after +50.
uint32_t report_g15(int report)
{
    if (report >= -50 && report <= -31)
        return static_cast<uint32_t>(32536 + report);
    return static_cast<uint32_t>(32435 + report);
}

// Types 1 and 2: two calls (or a CQ, QRZ or DE first), then nothing, a grid,
// a report, R with a report or grid, RRR, RR73 or 73.
std::optional<Packed> pack_standard(const std::vector<std::string>& words)
{
    Packed packed;
    std::size_t at = 0;
    CallField first;
    bool any_bracketed = false;
    bool any_slash = false;
    for (std::size_t i = 0; i < words.size() && i < 2; ++i) {
        any_bracketed = any_bracketed || is_bracketed(words[i]);
        any_slash = any_slash || (!is_bracketed(words[i]) && words[i].find('/') != std::string::npos);
    }
    // Beside a hashed call msk144code sends a compound or /R, /P call as a
    // nonstandard one.
    if (any_bracketed && any_slash)
        return std::nullopt;
    if (words.size() >= 2 && words[0] == "DE") {
        first.c28 = c28_de;
        at = 1;
    } else if (words.size() >= 2 && words[0] == "QRZ") {
        first.c28 = c28_qrz;
        at = 1;
    } else if (words.size() >= 2 && words[0] == "CQ") {
        first.c28 = c28_cq;
        at = 1;
        // The second word is a modifier (CQ DX, CQ 123) unless it is a call
        // that no other call follows.
        KnownCalls scratch;
        bool call_second = standard_call_field(words[1], !any_bracketed, scratch).has_value();
        bool call_third = words.size() >= 3 &&
                          (is_bracketed(words[2]) || words[2].find('/') != std::string::npos ||
                           is_standard_call(words[2]));
        if (words.size() >= 3 && (!call_second || call_third)) {
            const std::string& what = words[1];
            // After CQ and its modifier comes a plain standard call.
            if (words[2].find('/') != std::string::npos)
                return std::nullopt;
            bool digits = what.size() == 3 && is_digit(what[0]) && is_digit(what[1]) && is_digit(what[2]);
            // Up to four letters; a character that is neither letter nor digit
            // counts as a blank there.
            bool letters = what.size() <= 4;
            bool any_letter = false;
            for (char c : what) {
                letters = letters && !is_digit(c);
                any_letter = any_letter || is_letter(c);
            }
            letters = letters && any_letter;
            if (is_bracketed(words[2]) && hashed_call(words[2]).closed)
                return std::nullopt;
            if (digits) {
                first.c28 = c28_cq_number + static_cast<uint32_t>((what[0] - '0') * 100 + (what[1] - '0') * 10 + (what[2] - '0'));
            } else if (letters) {
                uint32_t n = 0;
                for (char c : what)
                    n = n * 27 + (is_letter(c) ? static_cast<uint32_t>(c - 'A' + 1) : 0u);
                first.c28 = c28_cq_letters + n;
            } else {
                std::string hashed = "CQ_" + what;
                first.c28 = c28_token_count + call_hash(hashed, 22);
                remember_call(packed.known, hashed);
            }
            at = 2;
        }
    } else {
        if (words.empty())
            return std::nullopt;
        std::optional<CallField> call = standard_call_field(words[0], !any_bracketed, packed.known);
        if (!call)
            return std::nullopt;
        first = *call;
        at = 1;
    }
    if (at >= words.size())
        return std::nullopt;
    // In a message of two words the second call takes no suffix.
    if (words.size() == 2 && words[1].find('/') != std::string::npos)
        return std::nullopt;
    std::optional<CallField> found = standard_call_field(words[at], !any_bracketed, packed.known);
    if (!found)
        return std::nullopt;
    CallField second = *found;
    ++at;
    if (first.suffix && second.suffix && first.suffix != second.suffix)
        return std::nullopt;
    char suffix = first.suffix ? first.suffix : second.suffix;

    bool r = false;
    uint32_t g15 = g15_none;
    std::size_t rest = words.size() - at;
    // A lone R takes a grid after it; before anything else it is dropped.
    if (rest == 2 && words[at] == "R") {
        r = grid_value(words[at + 1]).has_value();
        ++at;
        --rest;
    }
    if (rest == 1) {
        const std::string& word = words[at];
        if (std::optional<uint32_t> grid = grid_value(word)) {
            g15 = *grid;
        } else if (word == "RRR") {
            g15 = g15_rrr;
        } else if (word == "73") {
            g15 = g15_73;
        } else if (std::optional<int> report = report_value(word)) {
            g15 = report_g15(*report);
        } else if (word[0] == 'R' && !r) {
            std::optional<int> r_report = report_value(word.substr(1));
            if (!r_report)
                return std::nullopt;
            r = true;
            g15 = report_g15(*r_report);
        } else {
            return std::nullopt;
        }
    } else if (rest > 1) {
        return std::nullopt;
    }
    if (r && (g15 == g15_rrr || g15 == g15_73 || g15 == g15_none))
        r = false;
    put_field(packed.bits, 0, 28, first.c28);
    put_field(packed.bits, 28, 1, first.suffix ? 1 : 0);
    put_field(packed.bits, 29, 28, second.c28);
    put_field(packed.bits, 57, 1, second.suffix ? 1 : 0);
    put_field(packed.bits, 58, 1, r ? 1 : 0);
    put_field(packed.bits, 59, 15, g15 & 0x7fff);
    put_field(packed.bits, i3_first, 3, suffix == 'P' ? 2 : 1);
    return packed;
}

// The base-38 number of a call of up to 11 characters, right-aligned; a
// character outside the alphabet counts as -1, and a number below 0 as 0.
uint64_t nonstandard_call_number(const std::string& call)
{
    int64_t n = 0;
    for (char c : call) {
        std::size_t place = call_alphabet.find(c);
        n = n * 38 + (place == std::string_view::npos ? -1 : static_cast<int64_t>(place));
    }
    return n < 0 ? 0 : static_cast<uint64_t>(n);
}

// Five characters or more: a letter, or two characters not both digits, not
// starting with Q; a digit; letters.
bool has_call_shape(const std::string& text)
{
    // A '/' at the end does not count.
    std::string call = !text.empty() && text.back() == '/' ? text.substr(0, text.size() - 1) : text;
    if (call.size() < 5 || call[0] == 'Q')
        return false;
    std::size_t digit = is_digit(call[2]) ? 2 : 1;
    if (!is_digit(call[digit]))
        return false;
    if (digit == 1 && !is_letter(call[0]))
        return false;
    if (digit == 2 && (is_digit(call[0]) && is_digit(call[1])))
        return false;
    for (std::size_t i = 0; i < digit; ++i)
        if (!is_letter(call[i]) && !is_digit(call[i]))
            return false;
    for (std::size_t i = digit + 1; i < call.size(); ++i)
        if (!is_letter(call[i]))
            return false;
    return true;
}

// Type 4: one call in angle brackets (sent as its 12-bit hash) or CQ, and one
// nonstandard call of up to 11 characters, then RRR, RR73 or 73; a third word
// of another kind is dropped.
std::optional<Packed> pack_nonstandard(const std::vector<std::string>& words)
{
    if (words.size() < 2 || words.size() > 3)
        return std::nullopt;
    Packed packed;
    uint32_t r2 = 0;
    if (words.size() == 3) {
        if (words[2] == "RRR")
            r2 = 1;
        else if (words[2] == "RR73")
            r2 = 2;
        else if (words[2] == "73")
            r2 = 3;
    }
    bool cq = words[0] == "CQ";
    HashedCall hashed;
    std::string plain;
    bool hashed_second = false;
    if (cq) {
        // CQ with a call in brackets sends the call itself.
        plain = is_bracketed(words[1]) ? hashed_call(words[1]).call : words[1];
        if (words[1].size() < 5)
            return std::nullopt;
        r2 = 0;  // a third word after CQ and the call is dropped
    } else if (is_bracketed(words[0])) {
        // With both in brackets the second is sent as a plain call, without
        // its first and last character.
        hashed = hashed_call(words[0]);
        plain = is_bracketed(words[1]) ? words[1].substr(1, words[1].size() - 2) : words[1];
    } else if (is_bracketed(words[1]) && !is_bracketed(words[0])) {
        hashed = hashed_call(words[1]);
        plain = words[0];
        hashed_second = true;
    } else {
        return std::nullopt;
    }
    if (plain.size() > 11)
        return std::nullopt;
    if (!cq && hashed.closed && is_standard_call(plain) && is_standard_call(hashed.call))
        return std::nullopt;  // two standard calls make a standard message or nothing
    // A call without its '>' that has the shape of a standard call (with up
    // to four letters at the end) beside a standard call msk144code sends as
    // free text.
    if (!cq && !hashed.closed && has_call_shape(hashed.call) && is_standard_call(plain))
        return std::nullopt;
    uint32_t h12 = 0;
    if (cq) {
        h12 = call_hash(plain, 12);
    } else if (hashed.usable) {
        // Here msk144code names the call again even without its '>'.
        h12 = call_hash(hashed.call, 12);
        remember_call(packed.known, hashed.call);
    }
    put_field(packed.bits, 0, 12, h12);
    put_field(packed.bits, 12, 58, nonstandard_call_number(plain));
    put_field(packed.bits, 70, 1, hashed_second ? 1 : 0);
    put_field(packed.bits, 71, 2, r2);
    put_field(packed.bits, 73, 1, cq ? 1 : 0);
    put_field(packed.bits, i3_first, 3, 4);
    return packed;
}

// The standard call's shape as this message type takes it: also with Q
// first, and with no letters after the digit.
bool fits_standard_field(const std::string& call)
{
    if (call.size() < 2)
        return false;
    std::size_t digit = call.size() >= 3 && is_digit(call[2]) ? 2 : 1;
    if (!is_digit(call[digit]) || call.size() > digit + 4)
        return false;
    if (digit == 1 && !is_letter(call[0]))
        return false;
    for (std::size_t i = 0; i < digit; ++i)
        if (!is_letter(call[i]) && !is_digit(call[i]))
            return false;
    if (digit == 2 && is_digit(call[0]) && is_digit(call[1]))
        return false;
    for (std::size_t i = digit + 1; i < call.size(); ++i)
        if (!is_letter(call[i]))
            return false;
    return true;
}

// Type 0.6 as msk144code fills it for "CALL GRID POWER": the call's 28-bit
// field, the grid's 15 bits, and the power in dBm as one of the 19 levels 0,
// 3, 7, 10, ... 60 (the nearest, half-way up).
std::optional<Packed> pack_call_grid_power(const std::vector<std::string>& words)
{
    if (words.size() != 3 || words[2].size() > 3)
        return std::nullopt;
    std::optional<uint32_t> grid = grid_value(words[1]);
    if (!grid)
        return std::nullopt;
    int power = 0;
    for (char c : words[2]) {
        if (!is_digit(c))
            return std::nullopt;
        power = power * 10 + (c - '0');
    }
    Packed packed;
    const std::string& word = words[0];
    uint32_t c28 = 0;
    if (word.size() < 3)
        return std::nullopt;
    if (is_bracketed(word)) {
        HashedCall hashed = hashed_call(word);
        if (!hashed.usable || !hashed.closed)
            return std::nullopt;
        c28 = c28_token_count + call_hash(hashed.call, 22);
        remember_call(packed.known, hashed.call);
    } else if (fits_standard_field(word)) {
        c28 = c28_standard_first + standard_call_number(word);
    } else if (fits_call58(word)) {
        // Any other call goes as its hash here.
        c28 = c28_token_count + call_hash(word, 22);
        remember_call(packed.known, word);
    } else {
        return std::nullopt;
    }
    int level = (power * 3 + 5) / 10;
    put_field(packed.bits, 0, 28, c28);
    put_field(packed.bits, 28, 15, *grid);
    put_field(packed.bits, 43, 5, static_cast<uint64_t>(level > 18 ? 18 : level));
    put_field(packed.bits, n3_first, 3, 6);
    return packed;
}

// Type 0.6 as msk144code fills it for "PREFIX/CALL POWER" or "CALL/SUFFIX
// POWER": the standard call's 28-bit field, then 16 bits for the prefix of up
// to 3 characters (base 36) or, from 36^3 on, the suffix of up to 2, the
// power level, and a 1 that tells this form from the one with a grid.
std::optional<Packed> pack_compound_power(const std::vector<std::string>& words)
{
    if (words.size() != 2 || words[1].size() > 2)
        return std::nullopt;
    int power = 0;
    for (char c : words[1]) {
        if (!is_digit(c))
            return std::nullopt;
        power = power * 10 + (c - '0');
    }
    const std::string& word = words[0];
    std::size_t slash = word.find('/');
    if (slash == std::string::npos || word.find('/', slash + 1) != std::string::npos)
        return std::nullopt;
    std::string before = word.substr(0, slash);
    std::string after = word.substr(slash + 1);
    auto base36 = [](const std::string& part, uint32_t* value) {
        for (char c : part) {
            if (!is_digit(c) && !is_letter(c))
                return false;
            *value = *value * 36 + static_cast<uint32_t>(is_digit(c) ? c - '0' : c - 'A' + 10);
        }
        return true;
    };
    std::string base;
    uint32_t field = 0;
    if (after.size() >= 4 && is_standard_call(after) && before.size() >= 4 && word.size() <= 10) {
        Packed stopped;
        stopped.outcome = PackOutcome::stopped;  // a prefix too long for its number
        return stopped;
    }
    if (after.size() >= 4 && is_standard_call(after) && !before.empty() && before.size() <= 3) {
        base = after;
        if (!base36(before, &field))
            return std::nullopt;
    } else if (before.size() >= 3 && is_standard_call(before) && !after.empty() &&
               after.size() <= (before.size() == 3 ? 2u : 3u)) {
        // A suffix of one or two characters in base 36, or two and a digit.
        uint32_t suffix = 0;
        if (after.size() == 3) {
            if (!base36(after.substr(0, 2), &suffix) || !is_digit(after[2]))
                return std::nullopt;
            suffix = suffix * 10 + static_cast<uint32_t>(after[2] - '0');
        } else if (!base36(after, &suffix)) {
            return std::nullopt;
        }
        base = before;
        field = 36 * 36 * 36 + suffix;
        // After a call of three characters msk144code sends the call itself
        // as the prefix instead.
        if (base.size() == 3) {
            field = 0;
            base36(base, &field);
        }
    } else {
        return std::nullopt;
    }
    int level = (power * 3 + 5) / 10;
    Packed packed;
    put_field(packed.bits, 0, 28, c28_standard_first + standard_call_number(base));
    put_field(packed.bits, 28, 16, field);
    put_field(packed.bits, 44, 5, static_cast<uint64_t>(level > 18 ? 18 : level));
    put_field(packed.bits, 49, 1, 1);
    put_field(packed.bits, n3_first, 3, 6);
    return packed;
}

std::optional<uint32_t> section_number(const std::string& word)
{
    for (int i = 0; i < section_count; ++i)
        if (word == sections[i].name)
            return sections[i].number;
    return std::nullopt;
}

// Contest exchanges after two standard calls, four words in all: the ARRL
// field day (0.3 and 0.4: transmitter count 1 to 32 and class, section) and
// the RTTY roundup (type 3: report 529 .. 599 and serial number 1 to 7999).
// Any other four words after two standard calls msk144code takes for a
// roundup exchange that it cannot fill.
std::optional<Packed> pack_contest(const std::vector<std::string>& words)
{
    if (words.size() != 4)
        return std::nullopt;
    KnownCalls scratch;
    std::optional<CallField> first = standard_call_field(words[0], false, scratch);
    std::optional<CallField> second = standard_call_field(words[1], false, scratch);
    if (!first || !second || first->suffix || second->suffix || is_bracketed(words[0]) ||
        is_bracketed(words[1]))
        return std::nullopt;
    Packed packed;
    const std::string& exchange = words[2];
    std::optional<uint32_t> section = section_number(words[3]);
    std::size_t digits = 0;
    while (digits < exchange.size() && is_digit(exchange[digits]))
        ++digits;
    if (section && digits >= 1 && digits <= 2 && exchange.size() == digits + 1 &&
        is_letter(exchange.back())) {
        int count = exchange[0] - '0';
        if (digits == 2)
            count = count * 10 + (exchange[1] - '0');
        if (count >= 1 && count <= 32) {
            if (exchange.back() > 'H') {
                packed.outcome = PackOutcome::stopped;  // a class it cannot read
                return packed;
            }
            put_field(packed.bits, 0, 28, first->c28);
            put_field(packed.bits, 28, 28, second->c28);
            put_field(packed.bits, 57, 4, static_cast<uint64_t>((count - 1) % 16));
            put_field(packed.bits, 61, 3, static_cast<uint64_t>(exchange.back() - 'A'));
            put_field(packed.bits, 64, 7, *section);
            put_field(packed.bits, n3_first, 3, count <= 16 ? 3 : 4);
            return packed;
        }
    }
    const std::string& report = words[2];
    const std::string& serial = words[3];
    bool report_ok = report.size() == 3 && report[0] == '5' && report[1] >= '2' && report[1] <= '9' &&
                     report[2] == '9';
    int number = 0;
    bool serial_ok = !serial.empty() && serial.size() <= 4;
    for (char c : serial) {
        serial_ok = serial_ok && is_digit(c);
        number = number * 10 + (c - '0');
    }
    if (report_ok && serial_ok && number >= 1 && number <= 7999) {
        put_field(packed.bits, 1, 28, first->c28);
        put_field(packed.bits, 29, 28, second->c28);
        put_field(packed.bits, 58, 3, static_cast<uint64_t>(report[1] - '2'));
        put_field(packed.bits, 61, 13, static_cast<uint64_t>(number));
        put_field(packed.bits, i3_first, 3, 3);
        return packed;
    }
    // A number, then a single letter, or R or a number and a number:
    // msk144code stops on reading them (on the last two in most runs only).
    auto is_number = [](const std::string& word) {
        return !word.empty() && word.size() <= 2 && is_digit(word[0]) && is_digit(word.back());
    };
    if ((is_number(report) && serial.size() == 1 && is_letter(serial[0])) ||
        ((report == "R" || is_number(report)) && is_number(serial))) {
        packed.outcome = PackOutcome::stopped;
        return packed;
    }
    packed.outcome = PackOutcome::fields_unset;
    return packed;
}

// Two plain calls, one of them compound or with a suffix, that no standard
// message takes: msk144code sends a nonstandard-call message with its
// fields left empty (printed "<...>"). Some runs of it fill them with
// leftovers instead; the empty form is what it sends most.
std::optional<Packed> pack_empty_nonstandard(const std::vector<std::string>& words)
{
    if (words.size() < 2 || words.size() > 3)
        return std::nullopt;
    bool slash = false;
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string& word = words[i];
        if (is_bracketed(word) || word == "CQ" || word == "QRZ" || word == "DE")
            return std::nullopt;
        std::string call = without_compound_part(word);
        if (call.size() > 2 && call[call.size() - 2] == '/' && (call.back() == 'R' || call.back() == 'P'))
            call.resize(call.size() - 2);
        // A lone '/' after a call of six characters counts too.
        if (call.size() == 7 && call.back() == '/')
            call.pop_back();
        if (!is_standard_call(call))
            return std::nullopt;
        slash = slash || word.find('/') != std::string::npos;
    }
    if (!slash)
        return std::nullopt;
    Packed packed;
    put_field(packed.bits, i3_first, 3, 4);
    return packed;
}

}  // namespace

std::string normalized_text(const std::string& argument)
{
    std::string text;
    for (std::size_t i = 0; i < argument.size() && i < 13 && argument[i] != '\0'; ++i) {
        char c = argument[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c == ' ' && (text.empty() || text.back() == ' '))
            continue;
        text.push_back(c);
    }
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

Packed pack_free_text(const std::string& text)
{
    Packed packed;
    Wide value;
    for (std::size_t i = 0; i < text.size() && i < 13; ++i) {
        std::size_t place = free_text_alphabet.find(text[i]);
        if (place == std::string_view::npos)
            place = 0;
        value = wide_multiply_add(value, 42, static_cast<uint32_t>(place));
    }
    put_wide_field(packed.bits, 0, 71, value);
    return packed;
}

Packed pack_message(const std::string& text)
{
    std::vector<std::string> words = words_of(text);
    if (std::optional<Packed> telemetry = pack_telemetry(text))
        return *telemetry;
    if (std::optional<Packed> standard = pack_standard(words))
        return *standard;
    if (std::optional<Packed> nonstandard = pack_nonstandard(words))
        return *nonstandard;
    if (std::optional<Packed> power = pack_call_grid_power(words))
        return *power;
    if (std::optional<Packed> power = pack_compound_power(words))
        return *power;
    if (std::optional<Packed> empty = pack_empty_nonstandard(words))
        return *empty;
    if (std::optional<Packed> contest = pack_contest(words))
        return *contest;
    return pack_free_text(text);
}
