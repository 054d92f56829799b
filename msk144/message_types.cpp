#include "message_types.h"

#include "payload.h"
#include "words.h"

// In msk144code's order: the first row whose pack takes the text decides.
const MessageType message_types[] = {
    {0, 5, "Telemetry", pack_telemetry, unpack_telemetry},
    {1, -1, "Standard msg", pack_standard, unpack_standard},
    {2, -1, "EU VHF Contest", nullptr, unpack_standard},  // packed with type 1
    // A bracketed compound call before a power takes this form before type 4.
    {0, 6, "Undefined type", pack_call_power, unpack_call_power},
    {4, -1, "Nonstandard calls", pack_nonstandard, unpack_nonstandard},
    {0, 1, "DXpedition mode", pack_dxpedition, unpack_dxpedition},
    {5, -1, "EU VHF Contest", pack_eu_vhf, unpack_eu_vhf},
    {0, 3, "ARRL Field Day", pack_field_day, unpack_field_day},
    {0, 4, "ARRL Field Day", nullptr, unpack_field_day},  // packed with 0.3
    {3, -1, "ARRL RTTY Roundup", pack_roundup, unpack_roundup},
    {0, 0, "Free text", pack_free_text_type, unpack_free_text},
};

const int message_type_count = static_cast<int>(sizeof message_types / sizeof message_types[0]);

std::string normalized_text(const std::string& argument)
{
    std::string text;
    for (std::size_t i = 0; i < argument.size() && i < message_limit && argument[i] != '\0'; ++i) {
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

Packed pack_message(const std::string& text)
{
    std::vector<std::string> words = words_of(text);
    // The first rule that declined a type names the free text, should the
    // text come to that.
    const char* declined_by = nullptr;
    for (const MessageType& type : message_types) {
        if (!type.pack)
            continue;
        std::optional<Packed> packed = type.pack(text, words);
        if (packed && packed->outcome == PackOutcome::declined) {
            declined_by = declined_by ? declined_by : packed->rule;
            continue;
        }
        if (!packed)
            continue;
        if (type.pack == pack_free_text_type && !packed->rule)
            packed->rule = declined_by;
        return *packed;
    }
    return pack_free_text(text);  // not reached: free text takes any text
}

Unpacked unpack_message(const PayloadBits& bits, const KnownCalls& known)
{
    int i3 = static_cast<int>(get_field(bits, field_i3));
    int n3 = i3 == 0 ? static_cast<int>(get_field(bits, field_n3)) : -1;
    Unpacked out;
    out.type = std::to_string(i3) + "." + (i3 == 0 ? std::to_string(n3) : std::string());
    for (const MessageType& type : message_types)
        if (type.i3 == i3 && type.n3 == n3) {
            out.text = type.unpack(bits, known);
            out.type_name = type.name;
            break;
        }
    // The listing's column holds what msk144code reads, and no more.
    if (out.text.size() > message_limit) {
        out.text.resize(message_limit);
        while (!out.text.empty() && out.text.back() == ' ')
            out.text.pop_back();
        out.cut = true;
    }
    return out;
}

Packed packing_outcome(PackOutcome outcome, const char* rule)
{
    Packed packed;
    packed.outcome = outcome;
    packed.rule = rule;
    return packed;
}

Packed free_text_by_rule(const std::string& text, const char* rule)
{
    Packed packed = pack_free_text(text);
    packed.rule = rule;
    return packed;
}
