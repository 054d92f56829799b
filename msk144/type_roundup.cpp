// 3, the ARRL RTTY roundup: TU, two calls, R, the report (529 + 10 x value),
// a serial number or a state.
#include <cstdio>

#include "call_field.h"
#include "message_types.h"
#include "payload.h"

namespace {

// After the states and provinces the exchange field numbers the entities
// X01 to X99 (measured: "579 X01" is 8073, "579 X99" 8171).
constexpr uint32_t numbered_first = 8073;
constexpr uint32_t numbered_last = 8171;

std::optional<uint32_t> state_number(const std::string& word)
{
    for (int i = 0; i < state_count; ++i)
        if (word == states[i].name)
            return states[i].number;
    if (word.size() == 3 && word[0] == 'X' && is_digit(word[1]) && is_digit(word[2]) &&
        word != "X00")
        return numbered_first - 1 + static_cast<uint32_t>((word[1] - '0') * 10 + (word[2] - '0'));
    return std::nullopt;
}

// The state, province or numbered entity of a value of the exchange field;
// empty for a value that is none of them.
std::string state_of_number(uint32_t number)
{
    for (int i = 0; i < state_count; ++i)
        if (states[i].number == number)
            return states[i].name;
    if (number < numbered_first || number > numbered_last)
        return {};
    char name[8];
    std::snprintf(name, sizeof name, "X%02u", static_cast<unsigned>(number - numbered_first + 1));
    return name;
}

// The last value of the 13-bit exchange field.
constexpr uint32_t roundup_exchange_last = (1u << roundup::exchange.width) - 1;

bool all_digits(const std::string& word)
{
    if (word.empty())
        return false;
    for (char c : word)
        if (!is_digit(c))
            return false;
    return true;
}

// The value of a word of digits, 9999 at most.
uint32_t digits_value(const std::string& word)
{
    uint32_t value = 0;
    for (char c : word) {
        value = value * 10 + static_cast<uint32_t>(c - '0');
        if (value > 9999)
            return 9999;
    }
    return value;
}

// An exchange that msk144code reads as a number up to its first '/', ',' or
// ';': digits, or nothing, before one of them.
bool reads_as_cut_number(const std::string& exchange)
{
    std::size_t separator = number_end(exchange);
    if (separator == exchange.size())
        return false;
    for (std::size_t i = 0; i < separator; ++i)
        if (!is_digit(exchange[i]))
            return false;
    return true;
}

// The roundup exchange: a report and a serial number (1 to 7999) or a state.
// Beside a state msk144code takes any number for the report, 529 up to 599
// in steps of 10 (rule C62: 5 or 55 is 529, 5999 is 599); beside a serial
// number only 529 .. 599.
// Where it cannot fill the fields its answer is not defined (rule U1); after
// a valid report, or with a sign anywhere in the report or first in the
// exchange (after an R too), it sends free text.
std::optional<Packed> roundup_exchange(const std::string& text, const ContestCalls& calls, bool tu,
                                       bool r, const std::string& report,
                                       const std::string& exchange_word)
{
    Packed packed;
    packed.known = calls.known;
    packed.rule = calls.first.rule ? calls.first.rule : calls.second.rule;
    // msk144code takes a report for 5x9 by its first three characters (rule
    // C69: "579/", "5799" and "589/X" are, "5789" is not).
    bool report_5x9 = report.size() >= 3 && report[0] == '5' && report[1] >= '2' &&
                      report[1] <= '9' && report[2] == '9';
    // After a report of 5x9 a '+' before a serial number is dropped; any
    // other sign in the report, or first in the exchange (after an R too),
    // makes free text (rule C60: "579 +1" is 0001, "579 -1" free text).
    // A report of 5x9 with more than digits before its '/' ("579X", "5799+")
    // msk144code cannot read as a number: before a '+' and a serial number it
    // stops (rule C69); beside a serial number or a state it sends a frame
    // that decodes to nothing (rule U5).
    bool report_unread = report_5x9 && !all_digits(report.substr(0, number_end(report)));
    std::string exchange = exchange_word;
    if (report_5x9 && exchange.size() > 1 && exchange[0] == '+' && all_digits(exchange.substr(1))) {
        if (report_unread)
            return packing_outcome(PackOutcome::stopped, rule_report_5x9_first_three);
        exchange.erase(0, 1);
        packed.rule = rule_roundup_sign;
    }
    if (report_5x9 && report.size() > 3)
        packed.rule = rule_report_5x9_first_three;
    bool signed_exchange =
        exchange[0] == '+' || exchange[0] == '-' ||
        (exchange.size() > 1 && exchange[0] == 'R' && (exchange[1] == '+' || exchange[1] == '-'));
    bool signed_report = report.find_first_of("+-") != std::string::npos;
    std::optional<uint32_t> state = state_number(exchange);
    uint32_t number = all_digits(exchange) ? digits_value(exchange) : 0;
    if (report_unread && !signed_exchange && (state || number >= 1))
        return packing_outcome(PackOutcome::undefined, rule_decodes_to_nothing);
    // After "TU;" and another report, a signed exchange leaves the fields
    // unset (rule U1: "TU; W9XYZ PA3XYZ 530 +A" stops, or is free text
    // labelled a roundup, by run and under valgrind).
    if (signed_exchange && !signed_report && tu && !report_5x9)
        return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
    if (signed_report || signed_exchange) {
        return free_text_by_rule(text, rule_roundup_sign);
    }
    // msk144code reads the report as a number up to a '/', ',' or ';' too.
    bool numeric_report = all_digits(report) || reads_as_cut_number(report);
    uint32_t value = 0;
    // A report with no digit before its '/', ',' or ';' is a number
    // msk144code never set: 529 or 599 from run to run; beside a field-day
    // section that is no state it sends free text all the same, as below
    // (rule C71, measured stable under valgrind: "R7K K1A ,1 DX").
    if (number_end(report) == 0 && !tu && section_number(exchange) && !state)
        return packing_outcome(PackOutcome::declined, rule_report_unread_beside_section);
    if (number_end(report) == 0)
        return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
    // After a number of 10 to 99 (leading zeros aside), a field-day section stops
    // msk144code, a state among them (AK, WI). After "TU;" a state is read
    // so; another section leaves its fields unset (rule U1: it stops, or
    // sends free text, by machine and under valgrind).
    uint32_t report_number = all_digits(report) ? digits_value(report) : 0;
    bool section_after_two_digits =
        section_number(exchange) && report_number >= 10 && report_number <= 99;
    if (section_after_two_digits && !tu)
        return packing_outcome(PackOutcome::stopped, rule_section_after_two_digits);
    if (section_after_two_digits && !state)
        return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
    if (state && numeric_report) {
        value = *state;
        if (!report_5x9)
            packed.rule = rule_report_beside_state;
    } else if (report_5x9 && number >= 1 && number <= 7999) {
        value = number;
    } else if (report_5x9 && number >= 8000) {
        // Beyond the serial numbers the field holds the states' numbers: a
        // number of a state is that state (rule C33); any other decodes to
        // no text at all (rule U5), and beyond the field msk144code stops
        // (rule C34).
        if (number > roundup_exchange_last)
            return packing_outcome(PackOutcome::stopped, rule_serial_beyond_field);
        value = number;
        packed.rule = rule_serial_as_state;
    } else if (report_5x9) {
        return std::nullopt;
    } else if (section_number(exchange) && !state) {
        // A field-day section that is no state: free text; after "TU;" its
        // fields are left unset (rule U1: "TU; K1ABC W9XYZ 5 PE" stops, or
        // is free text labelled a roundup, by machine and under valgrind).
        if (tu)
            return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
        return std::nullopt;
    } else {
        return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
    }
    if (number_end(report) < report.size())
        packed.rule = rule_report_to_separator;
    uint32_t heard = numeric_report ? digits_value(report.substr(0, number_end(report))) : 0;
    uint32_t step = heard < 529 ? 0 : (heard - 529) / 10;
    put_field(packed.bits, roundup::tu, tu ? 1 : 0);
    put_field(packed.bits, roundup::first_call, calls.first.c28);
    put_field(packed.bits, roundup::second_call, calls.second.c28);
    put_field(packed.bits, roundup::r, r ? 1 : 0);
    put_field(packed.bits, roundup::report, static_cast<uint64_t>(step > 7 ? 7 : step));
    put_field(packed.bits, roundup::exchange, value);
    put_field(packed.bits, field_i3, 3);
    return packed;
}

// Two calls of a standard message, one of them in brackets (cut before its
// '>', or a standard call with /R, /P or a lone '/' inside them) and the
// other not, then R and one word, that no standard message takes ("<K1A
// W9X/P R 73", "K1A/P <W9X/P> R 73"): msk144code tries the roundup and
// cannot fill it; by run it stops, sends a payload of 0 or free text (rule
// U1).
bool is_roundup_beside_bracket(const std::vector<std::string>& words)
{
    if (words.size() != 4 || words[2] != "R")
        return false;
    KnownCalls scratch;
    int bracketed = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string& word = words[static_cast<std::size_t>(i)];
        if (is_bracketed(word)) {
            ++bracketed;
            HashedCall hashed = hashed_call(word);
            std::size_t slash = hashed.call.find('/');
            std::string tail = slash == std::string::npos ? "" : hashed.call.substr(slash);
            if (hashed.closed && (!is_standard_call(hashed.call.substr(0, slash)) ||
                                  (tail != "/" && tail != "/R" && tail != "/P")))
                return false;
        }
        if (!standard_call_field(word, true, scratch))
            return false;
    }
    return bracketed == 1;
}

// A CQ modifier whose slash part is a '/' and a standard call ("/K1A",
// "A/K1AB").
bool is_slash_call_modifier(const std::string& modifier)
{
    std::string part = slash_modifier_part(modifier);
    return part.size() > 1 && is_standard_call(part.substr(1));
}

// "CQ", a '/' and a standard call (after a short prefix too, rule C73), a
// call and a roundup exchange whose report is a number: msk144code reads
// "CQ_" and the modifier as the first call, hashed (rule C52: "CQ /K1A
// K1ABC 579 MA" is "<CQ_/K1A> K1ABC 579 MA"); none for other texts.
std::optional<Packed> roundup_after_slash_modifier(const std::string& text,
                                                   const std::vector<std::string>& words)
{
    // An R before the exchange counts ("CQ /K1A K1ABC R 579 MA").
    bool r = words.size() == 6 && words[3] == "R";
    std::size_t report = r ? 4 : 3;
    if (words.size() != (r ? 6u : 5u) || words[0] != "CQ" || !is_slash_call_modifier(words[1]) ||
        !all_digits(words[report]))
        return std::nullopt;
    std::optional<ContestCalls> calls = contest_calls(words[2], words[2]);
    if (!calls)
        return std::nullopt;
    std::string modifier = "CQ_" + words[1];
    calls->first = CallField{};
    calls->first.c28 = c28_token_count + call_hash(modifier, 22);
    remember_call(calls->known, modifier);
    std::optional<Packed> roundup =
        roundup_exchange(text, *calls, false, r, words[report], words[report + 1]);
    if (roundup && roundup->outcome == PackOutcome::packed && !roundup->rule)
        roundup->rule = rule_cq_slash_roundup;
    return roundup;
}

// "CQ", a '/' and a standard call, a call and two words that make no
// standard message, the first of them no number ("CQ /K1A K1ABC R SA00",
// "CQ /K1A K1ABC X Y"): msk144code reads "CQ_" and the modifier as a call of
// a roundup it cannot fill; by run it sends a payload of 0 or free text
// (rule U1).
bool is_roundup_after_slash_modifier(const std::vector<std::string>& words)
{
    KnownCalls scratch;
    // An R before them counts as in the roundup ("CQ /K1A K1ABC R X Y").
    std::size_t report = words.size() == 6 && words[3] == "R" ? 4 : 3;
    return words.size() == report + 2 && words[0] == "CQ" && is_slash_call_modifier(words[1]) &&
           standard_call_field(words[2], true, scratch) && !all_digits(words[report]);
}

}  // namespace

// The RTTY roundup (type 3): "TU;" or not, two calls, an R or not, the
// report and the exchange. Five words after "TU;" that are no roundup
// exchange leave msk144code's fields unset (rule U1).
std::optional<Packed> pack_roundup(const std::string& text,
                                   const std::vector<std::string>& all_words)
{
    if (is_roundup_beside_bracket(all_words) || is_roundup_after_slash_modifier(all_words))
        return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
    if (std::optional<Packed> cq = roundup_after_slash_modifier(text, all_words))
        return cq;
    bool tu = !all_words.empty() && all_words[0] == "TU;";
    std::vector<std::string> words(all_words.begin() + (tu ? 1 : 0), all_words.end());
    // "TU;", two calls the roundup takes and one word: a roundup exchange
    // cut short, that msk144code cannot fill (compound calls and /R or /P
    // too: "TU; K1ABC KA1ABC/P 73", "TU; <K1ABC/P> W9XYZ FN42").
    if (tu && words.size() == 3) {
        std::optional<ContestCalls> calls = contest_calls(words[0], words[1]);
        if (calls && !calls->unmeasured)
            return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
    }
    if (words.size() != 4 && words.size() != 5)
        return std::nullopt;
    // Two calls in brackets without "TU;" msk144code takes for an EU VHF
    // message or none (rule C61: "<K1ABC/R> <W9XYZ/R> 579 MA" is free text,
    // "TU; <K1ABC/R> <W9XYZ/R> 579 MA" a roundup message).
    if (!tu && is_bracketed(words[0]) && is_bracketed(words[1])) {
        std::vector<std::string> with_tu = all_words;
        with_tu.insert(with_tu.begin(), "TU;");
        std::optional<Packed> roundup = pack_roundup(text, with_tu);
        if (!roundup || roundup->outcome != PackOutcome::packed ||
            get_field(roundup->bits, field_i3) != 3)
            return std::nullopt;
        return free_text_by_rule(text, rule_bracketed_pair_in_roundup);
    }
    std::optional<ContestCalls> calls = contest_calls(words[0], words[1]);
    if (!calls)
        return std::nullopt;
    // Odd compound calls msk144code tries too; their fields are not
    // measured, so only its failures are reproduced.
    if (calls->unmeasured) {
        std::optional<Packed> roundup;
        if (words.size() == 4)
            roundup = roundup_exchange(text, *calls, tu, false, words[2], words[3]);
        if (!roundup || roundup->outcome == PackOutcome::packed)
            return std::nullopt;
        return roundup;
    }
    if (words.size() == 5) {
        std::optional<Packed> roundup;
        if (words[2] == "R")
            roundup = roundup_exchange(text, *calls, tu, true, words[3], words[4]);
        // Only a roundup frame: free text here is another unfilled answer
        // ("K1A PA3XYZ R 530 +8001" stops, or is labelled a roundup, by run).
        if (roundup && roundup->outcome == PackOutcome::packed &&
            get_field(roundup->bits, field_i3) == 3)
            return roundup;
        return packing_outcome(PackOutcome::undefined, rule_roundup_unfilled);
    }
    return roundup_exchange(text, *calls, tu, false, words[2], words[3]);
}

std::string unpack_roundup(const PayloadBits& bits, const KnownCalls& known)
{
    uint32_t value = static_cast<uint32_t>(get_field(bits, roundup::exchange));
    std::string state = state_of_number(value);
    // A number beyond the serials that is no state's: msk144code's listing
    // shows no text at all.
    if (value > 7999 && state.empty())
        return {};
    std::string tu = get_field(bits, roundup::tu) ? "TU; " : "";
    std::string first =
        call28_text(static_cast<uint32_t>(get_field(bits, roundup::first_call)), known);
    std::string second =
        call28_text(static_cast<uint32_t>(get_field(bits, roundup::second_call)), known);
    char report[4] = {'5', static_cast<char>('2' + get_field(bits, roundup::report)), '9', 0};
    char serial[16];
    std::snprintf(serial, sizeof serial, "%04u", static_cast<unsigned>(value));
    std::string exchange = state.empty() ? serial : state;
    std::string r = get_field(bits, roundup::r) ? " R" : "";
    return tu + first + " " + second + r + " " + report + " " + exchange;
}
