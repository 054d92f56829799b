// Call signs in the payload: the 28-bit call field (tokens, 22-bit hashes,
// standard calls), the call hashes, and the calls a message made known by
// packing them, which its unpacking may name again.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The 28-bit call field: tokens first, then 22-bit hashes, then standard calls.
inline constexpr uint32_t c28_de = 0;
inline constexpr uint32_t c28_qrz = 1;
inline constexpr uint32_t c28_cq = 2;
inline constexpr uint32_t c28_cq_number = 3;  // CQ 000 .. CQ 999
inline constexpr uint32_t c28_cq_letters = 1003;  // CQ A .. CQ ZZZZ, base 27
inline constexpr uint32_t c28_token_count = 2063592;
inline constexpr uint32_t c28_hash_count = 1u << 22;
inline constexpr uint32_t c28_standard_first = c28_token_count + c28_hash_count;

// A call that fits the standard form: one or two characters of prefix (a
// letter, or two of letters and digits, not two digits; not starting with
// Q; a character outside the free-text alphabet may stand second after a
// letter), a digit, then one to three letters.
bool is_standard_call(const std::string& call);

// The standard call's place among the standard calls (without the offset).
uint32_t standard_call_number(const std::string& call);
std::string standard_call_text(uint32_t number);

// The top bits (10, 12 or 22) of the call's hash: the call padded to 11
// characters as a base-38 number (a character outside the alphabet counts as
// -1), times 47055833459 modulo 2^64.
uint32_t call_hash(const std::string& call, int bits);

// The text of a nonstandard call's 58-bit field: a base-38 number,
// right-aligned in 11 characters.
std::string call58_text(uint64_t number);

// The calls one message packed as hashes; unpacking names them again.
struct KnownCalls {
    std::vector<std::string> calls;
};
void remember_call(KnownCalls& known, const std::string& call);
// The known call with this hash, or "..." when none has it.
std::string call_of_hash(const KnownCalls& known, uint32_t hash, int bits);
