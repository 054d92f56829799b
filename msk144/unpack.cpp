/*
 * Turns payload bits back into message text by reading the two type fields, choosing one reader
 * for that layout, and letting it join its parts with blanks. The readers share small
 * number-to-text helpers for calls, grids, powers and base-36 parts. Nothing is kept between
 * messages: the only outside knowledge is the list of known calls, used to put a name to a hash.
 * Numbers that stand for nothing mostly become a placeholder or are left out, since no reader can
 * report an error.
 */
#include "unpack.h"

#include <cstdio>

#include "pack.h"
#include "payload.h"

namespace {

// "<CALL>" for a hashed call.
std::string in_brackets(const std::string& call)
{
    std::string text = "<";
    text += call;
    text += '>';
    return text;
}

std::string free_text(const PayloadBits& bits)
{
    Wide value = get_wide_field(bits, field_text71);
    // Thirteen digits in base 42, the last character being the lowest digit, so the text is filled
    // from the right. The value 464 gives 464 % 42 = 2 ('1') and then 11 ('A'): "A1" after
    // trimming. A 71-bit field can exceed 42^13; what is left of the quotient is then ignored. The
    // value 0 gives an empty text.
    std::string text(13, ' ');
    for (int i = 12; i >= 0; --i) {
        uint32_t digit = 0;
        value = wide_divide(value, 42, &digit);
        text[static_cast<std::size_t>(i)] = free_text_alphabet[digit];
    }
    return trimmed(text);
}

std::string telemetry(const PayloadBits& bits)
{
    Wide value = get_wide_field(bits, field_text71);
    std::string text;
    // Stops when nothing is left, so leading zeros are not shown: digits sent as 056803E come back
    // as "56803E", and a value of 0 gives an empty text.
    while (!wide_is_zero(value)) {
        uint32_t digit = 0;
        value = wide_divide(value, 16, &digit);
        text.insert(text.begin(), "0123456789ABCDEF"[digit]);
    }
    return text;
}

// A CQ modifier or a standard call with a blank inside (a '.' or '/' packed
// as a blank or as -1 leaves one) msk144code prints as the call "QU1RK"
// (measured).
constexpr const char* unreadable_call = "QU1RK";

// The number line of a call is cut into ranges: named tokens, CQ with a number, CQ with letters,
// 22-bit hashes, standard calls. The ranges are tested from the lowest up, and each subtraction
// relies on the tests before it to keep the unsigned result from wrapping; moving a test breaks
// those after it.
std::string call28(uint32_t c28, const KnownCalls& known)
{
    if (c28 == c28_de)
        return "DE";
    if (c28 == c28_qrz)
        return "QRZ";
    if (c28 == c28_cq)
        return "CQ";
    if (c28 < c28_cq_letters) {
        char number[16];
        // Three places with leading zeros, so that 34 shows as "CQ 034".
        std::snprintf(number, sizeof number, "%03u", c28 - c28_cq_number);
        return std::string("CQ ") + number;
    }
    if (c28 >= c28_cq_letters + 27 * 27 * 27 * 27 && c28 < c28_token_count)
        return "<...>";  // no token has this number
    if (c28 < c28_token_count) {
        // Up to four digits in base 27, the blank being 0. For 132 the remainders are 24 (X) and
        // then 4 (D), which gives "CQ DX". Blanks at the ends are trimmed; one left between
        // letters makes the modifier unreadable.
        uint32_t n = c28 - c28_cq_letters;
        std::string letters;
        while (n > 0) {
            letters.insert(letters.begin(), " ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 27]);
            n /= 27;
        }
        std::string modifier = trimmed(letters);
        return modifier.find(' ') == std::string::npos ? "CQ " + modifier : unreadable_call;
    }
    if (c28 < c28_standard_first)
        return in_brackets(call_of_hash(known, c28 - c28_token_count, 22));
    std::string call = standard_call_text(c28 - c28_standard_first);
    return call.find(' ') == std::string::npos ? call : unreadable_call;
}

// Both calls are read with a default KnownCalls instead of the caller's list, so a hash in this
// layout is not looked up among the known calls.
std::string field_day_text(const PayloadBits& bits, uint32_t n3)
{
    std::string first = call28(static_cast<uint32_t>(get_field(bits, field_day::first_call)), {});
    std::string second = call28(static_cast<uint32_t>(get_field(bits, field_day::second_call)), {});
    // The two types share one layout and differ in where the count starts: a stored 5 shows as 6
    // when n3 is 3 and as 22 when it is 4.
    uint32_t count = static_cast<uint32_t>(get_field(bits, field_day::count)) + (n3 == 4 ? 17 : 1);
    char category = static_cast<char>('A' + get_field(bits, field_day::category));
    uint32_t number = static_cast<uint32_t>(get_field(bits, field_day::section));
    // Stays in place for a number the table lacks, such as 87; 84 would show as DX.
    std::string section = "??";
    for (int i = 0; i < section_count; ++i)
        if (sections[i].number == number)
            section = sections[i].name;
    std::string r = get_field(bits, field_day::r) ? " R" : "";
    return first + " " + second + r + " " + std::to_string(count) + category + " " + section;
}

std::string roundup_text(const PayloadBits& bits)
{
    std::string first = call28(static_cast<uint32_t>(get_field(bits, roundup::first_call)), {});
    std::string second = call28(static_cast<uint32_t>(get_field(bits, roundup::second_call)), {});
    // Only the middle digit is stored, counted from 2: a field of 5 gives '7' and the report
    // "579". The closing 0 ends the C string.
    char report[4] = {'5', static_cast<char>('2' + get_field(bits, roundup::report)), '9', 0};
    uint32_t value = static_cast<uint32_t>(get_field(bits, roundup::exchange));
    char serial[16];
    // The serial number is the fallback: 42 shows as "0042", while a number found in the state
    // table is replaced by its name, as 8016 is by KS.
    std::snprintf(serial, sizeof serial, "%04u", static_cast<unsigned>(value));
    std::string exchange = serial;
    for (int i = 0; i < state_count; ++i)
        if (states[i].number == value)
            exchange = states[i].name;
    std::string r = get_field(bits, roundup::r) ? " R" : "";
    return first + " " + second + r + " " + report + " " + exchange;
}

// Undoes letter * 1800 + letter * 100 + two digits. For 10342: 10342 / 1800 = 5 (F), 103 % 18 = 13
// (N), then 4 and 2, so FN42. Letters stay within A to R only for numbers below 32400.
std::string grid_text(uint32_t g15)
{
    char grid[5] = {static_cast<char>('A' + g15 / 1800), static_cast<char>('A' + g15 / 100 % 18),
                    static_cast<char>('0' + g15 / 10 % 10), static_cast<char>('0' + g15 % 10), 0};
    return grid;
}

std::string standard_text(const PayloadBits& bits, uint32_t i3, const KnownCalls& known)
{
    const char* suffix = i3 == 2 ? "/P" : "/R";
    // A /R or /P shows after a standard call only.
    uint32_t first_c28 = static_cast<uint32_t>(get_field(bits, standard::first_call));
    uint32_t second_c28 = static_cast<uint32_t>(get_field(bits, standard::second_call));
    std::string first = call28(first_c28, known);
    if (get_field(bits, standard::first_suffix) && first_c28 >= c28_standard_first)
        first += suffix;
    std::string second = call28(second_c28, known);
    if (get_field(bits, standard::second_suffix) && second_c28 >= c28_standard_first)
        second += suffix;
    bool r = get_field(bits, standard::r) != 0;
    uint32_t g15 = static_cast<uint32_t>(get_field(bits, standard::g15));
    std::string text = first + " " + second;
    // Below 32400 lie the grids, and RR73 is one of them (32373), so it needs no branch of its
    // own. A number no branch takes, such as 32401, leaves just the two calls. The R flag shows
    // before grids and reports, not with RRR or 73.
    if (g15 < 32400) {
        text += r ? " R " : " ";
        text += grid_text(g15);
    } else if (g15 == 32402) {
        text += " RRR";
    } else if (g15 == 32404) {
        text += " 73";
    } else if (g15 > 32404) {
        char report[16];
        // Reports lie in two runs: 32405 to 32485 stand for -30 to +50, and from 32486 on the
        // count starts again at -50. So 32440 shows as "+05" and 32486 as "-50".
        int value = g15 >= 32486 ? static_cast<int>(g15) - 32536 : static_cast<int>(g15) - 32435;
        // Three digits leave no room for the sign (msk144code prints "100").
        std::snprintf(report, sizeof report, value >= 100 ? "%d" : "%+03d", value);
        text += r ? " R" : " ";
        text += report;
    }
    return text;
}

std::string base36_text(uint32_t value)
{
    std::string text;
    // The test comes last so that 0 still gives one digit, "0". 371 is 10 * 36 + 11 and gives
    // "AB".
    do {
        text.insert(text.begin(), "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[value % 36]);
        value /= 36;
    } while (value > 0);
    return text;
}

// Levels lie 10/3 apart, and adding 1 before the division rounds to the nearest whole number:
// levels 0, 1, 2, 3 give 0, 3, 7, 10, and level 11 gives 37.
std::string power_text(uint32_t level)
{
    return std::to_string((level * 10 + 1) / 3);
}

std::string call_grid_power(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t c28 = static_cast<uint32_t>(get_field(bits, call_power::call));
    std::string call = call28(c28, known);
    // This flag picks between two layouts of the bits after the call: a prefix or suffix with its
    // power, or a grid with its power. Each has its own power field.
    if (get_field(bits, call_power::with_part)) {
        uint32_t part = static_cast<uint32_t>(get_field(bits, call_power::part));
        uint32_t level = static_cast<uint32_t>(get_field(bits, call_power::part_power));
        // Numbers below 36^3 are prefixes of up to three characters, so 502 before L6UP gives
        // "DY/L6UP". From there on they are suffixes: 46681 is 25 past the start and gives "/P".
        constexpr uint32_t suffix_first = 36 * 36 * 36;
        std::string compound = base36_text(part) + "/" + call;
        if (part >= suffix_first) {
            // One or two characters in base 36, or from 36^2 on two and a digit.
            uint32_t suffix = part - suffix_first;
            // The last character of a three-character suffix counts in tens: 3717 splits into 371
            // and 7, which reads "AB7".
            std::string text = suffix < 36 * 36
                                   ? base36_text(suffix)
                                   : base36_text(suffix / 10) + std::to_string(suffix % 10);
            compound = call + "/" + text;
        }
        return compound + " " + power_text(level);
    }
    uint32_t g15 = static_cast<uint32_t>(get_field(bits, call_power::grid));
    uint32_t level = static_cast<uint32_t>(get_field(bits, call_power::grid_power));
    return call + " " + grid_text(g15) + " " + power_text(level);
}

std::string nonstandard_text(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t h12 = static_cast<uint32_t>(get_field(bits, nonstandard::hash));
    std::string plain = call58_text(get_field(bits, nonstandard::call));
    bool hashed_second = get_field(bits, nonstandard::hashed_second) != 0;
    uint32_t r2 = static_cast<uint32_t>(get_field(bits, nonstandard::ending));
    bool cq = get_field(bits, nonstandard::cq) != 0;
    std::string text;
    // After CQ there is one call only, so the hash and the flag for its place are read but not
    // used; the ending still applies.
    if (cq) {
        text = std::string("CQ ").append(plain);
    } else {
        std::string hashed = in_brackets(call_of_hash(known, h12, 12));
        text = hashed_second ? plain + " " + hashed : hashed + " " + plain;
    }
    // Indexed by the field as it comes, so the field must not hold more than 3.
    static const char* const endings[] = {"", " RRR", " RR73", " 73"};
    // The listing keeps the blank before a hashed second call after an empty
    // first one.
    text += endings[r2];
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text;
}

}  // namespace

// The type number decides the layout. n3 counts only when i3 is 0. For a type without a reader,
// such as 0.1 or 5., type is still filled in while text and type_name stay empty, so a caller can
// tell it by the empty name.
Unpacked unpack_message(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t i3 = static_cast<uint32_t>(get_field(bits, field_i3));
    uint32_t n3 = static_cast<uint32_t>(get_field(bits, field_n3));
    Unpacked out;
    switch (i3) {
    case 0:
        out.type = std::string("0.").append(std::to_string(n3));
        if (n3 == 0) {
            out.text = free_text(bits);
            out.type_name = "Free text";
        } else if (n3 == 5) {
            out.text = telemetry(bits);
            out.type_name = "Telemetry";
        } else if (n3 == 3 || n3 == 4) {
            out.text = field_day_text(bits, n3);
            out.type_name = "ARRL Field Day";
        } else if (n3 == 6) {
            // msk144code's listing has no name for the type it packs here.
            out.text = call_grid_power(bits, known);
            out.type_name = "Undefined type";
        }
        break;
    case 1:
    // Types 1 and 2 share one layout; i3 is passed on because it alone decides whether a suffix
    // flag means /R or /P.
    case 2:
        out.type = std::to_string(i3) + ".";
        out.text = standard_text(bits, i3, known);
        out.type_name = i3 == 1 ? "Standard msg" : "EU VHF Contest";
        break;
    case 3:
        out.type = "3.";
        out.text = roundup_text(bits);
        out.type_name = "ARRL RTTY Roundup";
        break;
    case 4:
        out.type = "4.";
        out.text = nonstandard_text(bits, known);
        out.type_name = "Nonstandard calls";
        break;
    default: out.type = std::to_string(i3) + "."; break;
    }
    return out;
}
