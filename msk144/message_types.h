// The message types, one row each in the order msk144code tries them, with
// the type's packing and unpacking side by side in its own file
// (type_*.cpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "message.h"

// One message type. pack takes the normalized text and its words and gives
// std::nullopt for a text of another type; a row whose texts another row's
// pack takes has none. unpack gives the text of a payload of the type.
struct MessageType {
    int i3;
    int n3;  // for i3 = 0; -1 otherwise
    const char* name;  // as msk144code's listing names it
    std::optional<Packed> (*pack)(const std::string& text, const std::vector<std::string>& words);
    std::string (*unpack)(const PayloadBits& bits, const KnownCalls& known);
};

extern const MessageType message_types[];
extern const int message_type_count;

// A packing with no bits: msk144code stops, or its answer is not defined,
// or the text is not of this type by its behaviour alone; rule names why.
Packed packing_outcome(PackOutcome outcome, const char* rule);

// The text as free text, where the rule sends it so and no later type is to
// be tried.
Packed free_text_by_rule(const std::string& text, const char* rule);

// Each type's packing and unpacking (type_*.cpp).
std::optional<Packed> pack_telemetry(const std::string& text,
                                     const std::vector<std::string>& words);
std::string unpack_telemetry(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_standard(const std::string& text, const std::vector<std::string>& words);
std::string unpack_standard(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_call_power(const std::string& text,
                                      const std::vector<std::string>& words);
std::string unpack_call_power(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_nonstandard(const std::string& text,
                                       const std::vector<std::string>& words);
std::string unpack_nonstandard(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_dxpedition(const std::string& text,
                                      const std::vector<std::string>& words);
std::string unpack_dxpedition(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_eu_vhf(const std::string& text, const std::vector<std::string>& words);
std::string unpack_eu_vhf(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_field_day(const std::string& text,
                                     const std::vector<std::string>& words);
std::string unpack_field_day(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_roundup(const std::string& text, const std::vector<std::string>& words);
std::string unpack_roundup(const PayloadBits& bits, const KnownCalls& known);
std::optional<Packed> pack_free_text_type(const std::string& text,
                                          const std::vector<std::string>& words);
std::string unpack_free_text(const PayloadBits& bits, const KnownCalls& known);

// The ARRL sections of two and three letters, with their numbers in the
// field-day message (measured: section_table.cpp).
struct Section {
    char name[4];
    uint8_t number;
};
extern const Section sections[];
extern const int section_count;

// The number of a section's name, none for another word.
std::optional<uint32_t> section_number(const std::string& word);

// The states and provinces of the RTTY roundup exchange, with their numbers
// in its 13-bit field (measured: state_table.cpp).
struct State {
    char name[4];
    uint16_t number;
};
extern const State states[];
extern const int state_count;
