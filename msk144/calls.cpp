#include "calls.h"

#include "payload.h"
#include "words.h"

namespace {

// The call aligned so that its digit is the third of six characters.
std::string aligned(const std::string& call)
{
    std::string six = call.size() >= 3 && is_digit(call[2]) ? call : " " + call;
    six.resize(6, ' ');
    return six;
}

constexpr std::string_view first_place = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 37
constexpr std::string_view second_place = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 36
constexpr std::string_view digit_place = "0123456789";
constexpr std::string_view letter_place = " ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // 27

}  // namespace

bool is_standard_call(const std::string& call)
{
    std::size_t digit = call.size() >= 3 && is_digit(call[2]) ? 2 : 1;
    if (call.size() < digit + 2 || call.size() > digit + 4 || !is_digit(call[digit]))
        return false;
    if (call[0] == 'Q' || (digit == 1 && !is_letter(call[0])))
        return false;
    // Second before the digit, a character outside the free-text alphabet
    // msk144code takes after a letter, counting it -1 (K'1AB is JZ1AB).
    bool odd_second = digit == 2 && is_letter(call[0]) && outside_free_text(call[1]);
    for (std::size_t i = 0; i < digit; ++i)
        if (!is_letter(call[i]) && !is_digit(call[i]) && !(i == 1 && odd_second))
            return false;
    if (digit == 2 && is_digit(call[0]) && is_digit(call[1]))
        return false;
    for (std::size_t i = digit + 1; i < call.size(); ++i)
        if (!is_letter(call[i]))
            return false;
    return true;
}

uint32_t standard_call_number(const std::string& call)
{
    std::string six = aligned(call);
    uint32_t n = static_cast<uint32_t>(first_place.find(six[0]));
    n = n * 36 + static_cast<uint32_t>(second_place.find(six[1]));
    n = n * 10 + static_cast<uint32_t>(digit_place.find(six[2]));
    for (int i = 3; i < 6; ++i)
        n = n * 27 + static_cast<uint32_t>(letter_place.find(six[i]));
    return n;
}

std::string standard_call_text(uint32_t number)
{
    std::string six(6, ' ');
    for (int i = 5; i >= 3; --i) {
        six[i] = letter_place[number % 27];
        number /= 27;
    }
    six[2] = digit_place[number % 10];
    number /= 10;
    six[1] = second_place[number % 36];
    number /= 36;
    six[0] = first_place[number % 37];
    return without_outer_blanks(six);
}

uint32_t call_hash(const std::string& call, int bits)
{
    uint64_t n = 0;
    for (std::size_t i = 0; i < 11; ++i) {
        char c = i < call.size() ? call[i] : ' ';
        std::size_t place = call_alphabet.find(c);
        n = n * 38 + (place == std::string_view::npos ? static_cast<uint64_t>(-1) : place);
    }
    n *= 47055833459ull;
    return static_cast<uint32_t>(n >> (64 - bits));
}

std::string call58_text(uint64_t number)
{
    std::string text;
    while (number > 0) {
        text.insert(text.begin(), call_alphabet[number % 38]);
        number /= 38;
    }
    return without_outer_blanks(text);
}

void remember_call(KnownCalls& known, const std::string& call)
{
    // "<...>" is how a call unknown by its hash is shown, not a call: a
    // call of the same hash beside it keeps its name (218C and "..." share
    // their 12-bit hash: "<218C> <...> 561660 IG53DS" shows <218C>).
    if (call == "...")
        return;
    known.calls.push_back(call);
}

std::string call_of_hash(const KnownCalls& known, uint32_t hash, int bits)
{
    // The call given last, of those with this hash.
    for (auto call = known.calls.rbegin(); call != known.calls.rend(); ++call)
        if (call_hash(*call, bits) == hash)
            return *call;
    return "...";
}
