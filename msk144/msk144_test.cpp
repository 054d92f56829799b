// The encoder against listings msk144code printed for the same messages
// (wsjtx 2.6.1), and the rules of its packing measured with ft8code.
#include "msk144.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "calls.h"
#include "channel.h"
#include "message.h"
#include "message_types.h"
#include "payload.h"
#include "rules.h"
#include "golden_table.h"

namespace {

std::string payload_text(const PayloadBits& bits)
{
    std::string text;
    for (bool bit : bits)
        text += bit ? '1' : '0';
    return text;
}

TEST(Msk144Encode, GivesTheSymbolsMsk144codePrints)
{
    struct Case {
        const char* message;
        const char* symbols;
    };
    const Case cases[] = {
        {"K1A W9X FN42",
         "110000110100111110010011001101010001010111110110100011011100001111010011"
         "110010110111111111001111111101001101000100000000010110000101001000000000"},
        {"CQ K1ABC FN42",
         "110000110101010101010101010101010011010110000011011001001100001101111010"
         "110010110111111111001100010001011111101110110110010101001111110100101011"},
        {"TNX 73 GL", "110000110101010101010101010100110111101000001101110110111100001001011100"
                      "101001000101010101010100111110000011001110010101110001100100010000001001"},
        {"0123456789ABC",
         "110000110101010101010101010101010011100111101100101000011100001001000110"
         "000010101101111010011000010000011000110111001101111101111010100110111001"},
        {"K1A W9X 6A WI",
         "110000110100111110010011001101010001010000010010111001011100001001011000"
         "001011001111110000011000100010011011010011110010111101001100010000101010"},
        {"K1A FN42 37", "110000110100111110010011001101010001101001000000000010001100001101010101"
                        "010101010101011111010101000111011101111111101011101011001000001110001110"},
        {"DY/L6UP 73", "110000110100101101001111111101100010010101110100111011101100001110010101"
                       "010101010101011111011000101111000101111111011111011111111011010101011011"},
        // CQ and a call cut short: the hash is of the call up to the end.
        {"CQ <F77UXIM/A",
         "110000111100001111000101010101010101111000010101010100111100001010001010"
         "011001101110000111110010111111100110000010111110010110111000001101000010"},
        {"4G4Y V1E 5 WI",
         "110000110110101011100010010000000110110110110111110111101100001111001010"
         "010111010011000110110011011111000100010000000000111011001111010100100000"},
        {"<K1ABC> ABCDE",
         "110000101000001100000101010101010101010101010101010110101100001010110110"
         "100000100111000100110001111110000111000011101111011010001011011101001111"},
        {"2J2M/P KO81 5",
         "110000110111001100111010111100001010111111010000001100111100001101010101"
         "010101010101011111011110000011100101110111001011010100001000111100011001"},
        // Whole messages, longer than free text carries.
        {"CQ DX KA1ABC FN42",
         "110000110101010101010101100111100100100010100111000000111100001011100100"
         "110010110111111111000110110001001000111010001111111111000010100100001010"},
        {"<PJ4/K1ABC> W9XYZ RR73",
         "110000110101000010100010100001001011010111110110100011101100001000110001"
         "011101011111001010001111000001111011000011111011101111000110001000100111"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msk144_symbol_text(msk144_encode(c.message).symbols), c.symbols) << c.message;
}

TEST(Msk144Symbols, SymbolZeroIsTheTopBitOfByteZeroAsTheChannelWordsHoldIt)
{
    Msk144Symbols frame;
    frame.set_symbol(0, true);
    frame.set_symbol(9, true);
    frame.set_symbol(143, true);
    EXPECT_EQ(frame.bytes[0], 0x80);
    EXPECT_EQ(frame.bytes[1], 0x40);
    EXPECT_EQ(frame.bytes[17], 0x01);
    frame.set_symbol(9, false);
    EXPECT_EQ(frame.bytes[1], 0x00);
    EXPECT_TRUE(frame.symbol(143));
    EXPECT_FALSE(frame.symbol(142));
    // The encoder's channel words and its frames address every symbol alike.
    Msk144Symbols sent = msk144_encode("CQ K1ABC FN42").symbols;
    ChannelWords words = words_of_frame(sent);
    for (int j = 0; j < channel_symbol_count; ++j)
        ASSERT_EQ(channel_symbol(words, j), sent.symbol(j)) << j;
    EXPECT_EQ(frame_of_words(words), sent);
    // A column is what one payload bit changes of the constant.
    PayloadBits one_bit{};
    one_bit[5] = true;
    Msk144Symbols column = msk144_channel_column(5);
    Msk144Symbols constant = msk144_channel_constant();
    for (int b = 0; b < msk144_frame_byte_count; ++b)
        constant.bytes[b] ^= column.bytes[b];
    EXPECT_EQ(constant, channel_symbols(one_bit));
}

// One row of the measured table (golden.tsv, built into golden_table.h).
struct GoldenRow {
    std::string message, outcome, sent, flag, type, type_name, rule;
};

std::vector<GoldenRow> golden_rows()
{
    std::vector<GoldenRow> rows;
    std::istringstream table(golden_table);
    std::string line;
    while (std::getline(table, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> cells;
        std::size_t at = 0;
        for (std::size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1)
            cells.push_back(line.substr(at, tab - at));
        cells.push_back(line.substr(at));
        if (cells.size() != 7) {
            ADD_FAILURE() << "a row of golden.tsv without its 7 columns: " << line;
            continue;
        }
        rows.push_back({cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], cells[6]});
    }
    return rows;
}

std::string outcome_of(const Msk144Encoding& e)
{
    if (e.listed == Msk144Listed::no_symbol_lines)
        return "stops";
    if (e.listed == Msk144Listed::short_form)
        return "short-form";
    if (!e.refusal.empty() && e.listed == Msk144Listed::frame && e.symbols == Msk144Symbols{})
        return "bad-message";
    if (!e.refusal.empty())
        return "refused";
    return "sent";
}

TEST(Msk144Encode, AnswersAsTheMeasuredTableSays)
{
    std::vector<GoldenRow> rows = golden_rows();
    ASSERT_FALSE(rows.empty());
    for (const GoldenRow& row : rows) {
        Msk144Encoding e = msk144_encode(row.message);
        EXPECT_EQ(outcome_of(e), row.outcome) << row.message;
        EXPECT_EQ(e.rule.empty() ? "-" : e.rule, row.rule) << row.message;
        if (row.outcome == "stops")
            continue;
        EXPECT_EQ(e.sent_text, row.sent) << row.message;
        EXPECT_EQ(e.changed ? "*" : "-", row.flag) << row.message;
        EXPECT_EQ(e.type, row.type) << row.message;
        EXPECT_EQ(e.type_name, row.type_name) << row.message;
        if (row.outcome == "sent") {
            EXPECT_EQ(e.listed, Msk144Listed::frame) << row.message;
        }
    }
}

TEST(Msk144Encode, EveryRuleNamesItselfForItsOwnExample)
{
    for (int i = 0; i < rule_count; ++i) {
        Msk144Encoding encoding = msk144_encode(rules[i].example);
        EXPECT_EQ(encoding.rule, rules[i].id) << rules[i].example;
        EXPECT_EQ(encoding.undefined, rules[i].kind == RuleKind::undefined) << rules[i].example;
        EXPECT_EQ(rule_named(rules[i].id), &rules[i]);
    }
    // A text no rule decides is as defined as the protocol.
    EXPECT_FALSE(msk144_encode("CQ K1ABC FN42").undefined);
}

TEST(Msk144Encode, EveryFrameSentUnpacksToTheTextItSaysAndIsNeverEmpty)
{
    std::vector<std::string> messages;
    for (const GoldenRow& row : golden_rows())
        messages.push_back(row.message);
    // And texts of every type, with odd bytes among them.
    const char alphabet[] = "AK1W9XZ0 /<>+-.?R7RRFN42CQDE$_@;,\x01\xc4";
    uint32_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        int length = 1 + static_cast<int>((seed = seed * 1103515245 + 12345) >> 16) % 13;
        for (int j = 0; j < length; ++j)
            text += alphabet[((seed = seed * 1103515245 + 12345) >> 16) % (sizeof alphabet - 1)];
        messages.push_back(text);
    }
    for (const std::string& message : messages) {
        Msk144Encoding e = msk144_encode(message);
        if (!e.refusal.empty())
            continue;
        EXPECT_NE(e.symbols, msk144_empty_frame()) << message;
        // Read back as a receiver would, one that heard the text's hashed
        // calls before.
        Msk144Frame frame = msk144_read_frame(e.symbols, message);
        EXPECT_EQ(frame.distance, 0) << message;
        EXPECT_EQ(frame.text, e.sent_text) << message;
    }
}

TEST(Msk144ReadFrame, EveryMessageTypeReadsBackWholeAsItsGoldenRowsSay)
{
    std::vector<std::string> types_read;
    for (const GoldenRow& row : golden_rows()) {
        if (row.outcome != "sent")
            continue;
        SCOPED_TRACE(row.message);
        Msk144Frame frame = msk144_read_frame(msk144_encode(row.message).symbols, row.message);
        ASSERT_EQ(frame.distance, 0);
        EXPECT_EQ(frame.text, row.sent);
        // After blanks the listing names the type of the text with its
        // "$DX" word, not the one sent (rule C1).
        if (row.rule == rule_dx_word_dropped && row.message[0] == ' ')
            continue;
        EXPECT_EQ(frame.type, row.type);
        EXPECT_EQ(frame.type_name, row.type_name);
        types_read.push_back(row.type);
    }
    // Every type of the table, at full length too.
    for (int i = 0; i < message_type_count; ++i) {
        const MessageType& type = message_types[i];
        std::string number = std::to_string(type.i3) + "." +
                             (type.i3 == 0 ? std::to_string(type.n3) : std::string());
        EXPECT_NE(std::find(types_read.begin(), types_read.end(), number), types_read.end())
            << number;
    }
}

TEST(Msk144Encode, ReadsThirtySevenBytesSendsFreeTextAsItsFirstThirteenAndStopsAtNul)
{
    EXPECT_EQ(msk144_message_limit, 37u);
    EXPECT_EQ(msk144_free_text_limit, 13u);
    EXPECT_EQ(msk144_encode("ABCDEFGHIJKLMNOP").sent_text, "ABCDEFGHIJKLM");
    EXPECT_EQ(msk144_encode("ABCDEFGHIJKLM").symbols, msk144_encode("ABCDEFGHIJKLMXYZ").symbols);
    EXPECT_EQ(msk144_encode(std::string("AB\0CD", 5)).sent_text, "AB");
    // A standard message is read whole, up to the limit and no further.
    std::string message = "KA1ABC DL1XYZ";
    message.resize(msk144_message_limit - 4, ' ');
    EXPECT_EQ(msk144_encode(message + "RR73").sent_text, "KA1ABC DL1XYZ RR73");
    // One more blank leaves "RR7", no word of a standard message: free text.
    EXPECT_EQ(msk144_encode(message + " RR73").sent_text, "KA1ABC DL1XYZ");
    EXPECT_EQ(msk144_encode(message + " RR73").type, "0.0");
    // A free text cut before a blank is right-aligned as the shorter text.
    EXPECT_EQ(msk144_encode("HELLO WORLDS AB").symbols, msk144_encode("HELLO WORLDS").symbols);
}

TEST(Packing, FieldsOfTheStandardMessageAsFtCodePrintsThem)
{
    // ft8code: K1A W9X FN42.
    Packed packed = pack_message("K1A W9X FN42");
    EXPECT_EQ(payload_text(packed.bits),
              "00001001101111011101111111000000011000010100100001111101100010100001100110001");
    EXPECT_EQ(get_field(packed.bits, standard::g15), 10342u);  // FN42
    EXPECT_EQ(get_field(packed.bits, standard::first_call),
              c28_standard_first + standard_call_number("K1A"));
    EXPECT_EQ(get_field(pack_message("CQ K1ABC FN42").bits, standard::first_call), c28_cq);
    EXPECT_EQ(get_field(pack_message("<K1ABC> W9XYZ").bits, standard::first_call),
              c28_token_count + call_hash("K1ABC", 22));
}

TEST(Packing, FieldsOfTheContestTypesAsFtCodePrintsThem)
{
    struct Case {
        const char* message;
        const char* payload;  // ft8code's 77 bits
    };
    const Case cases[] = {
        {"K1ABC RR73; W9XYZ <KH1/KH7Z> -08",
         "00001001101111011110001101010000110000101001001110111000001100100101011001000"},
        {"<PA3XYZ/P> <DL1ABC> 570012 JO62QM",
         "11111100000010010100100010111101110101000000011000100110110011110100001100101"},
        {"WA9XYZ KA1ABC R 16A EMA",
         "11100111000010000110110111001001010111000110010100100001111110000001011011000"},
        {"TU; W9XYZ K1ABC R 579 MA",
         "10000110000101001001110111000000010011011110111100011010111011111101010101011"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(payload_text(pack_message(c.message).bits), c.payload) << c.message;
    // The fields where the layout puts them: the DXpedition's hash and the
    // report's steps of 2 dB; the EU VHF hashes, report, serial, locator.
    PayloadBits dx = pack_message("K1ABC RR73; W9XYZ <KH1/KH7Z> -08").bits;
    EXPECT_EQ(get_field(dx, dxpedition::hash), call_hash("KH1/KH7Z", 10));
    EXPECT_EQ(get_field(dx, dxpedition::report), 11u);  // (-8 + 30) / 2
    PayloadBits vhf = pack_message("<PA3XYZ/P> <DL1ABC> 570012 JO62QM").bits;
    EXPECT_EQ(get_field(vhf, eu_vhf::first_hash), call_hash("PA3XYZ/P", 12));
    EXPECT_EQ(get_field(vhf, eu_vhf::second_hash), call_hash("DL1ABC", 22));
    EXPECT_EQ(get_field(vhf, eu_vhf::report), 5u);  // 57
    EXPECT_EQ(get_field(vhf, eu_vhf::serial), 12u);
    EXPECT_EQ(get_field(vhf, eu_vhf::locator), 10173708u);  // JO62QM
}

TEST(Packing, AfterCqTheHashIsOfTheCallUpToItsClosingBracket)
{
    // ft8code: "CQ /,U2L>^?83" sends the 12-bit hash of "/,U2L".
    EXPECT_EQ(get_field(pack_message("CQ /,U2L>^?83").bits, nonstandard::hash),
              call_hash("/,U2L", 12));
    EXPECT_EQ(get_field(pack_message("CQ AB>CDEFG").bits, nonstandard::hash),
              0u);  // under 3 characters
    EXPECT_EQ(get_field(pack_message("CQ ABCDEFG").bits, nonstandard::hash),
              call_hash("ABCDEFG", 12));
}

TEST(Packing, FreeTextIsABase42NumberAndTelemetryHex)
{
    // ft8code: HELLO@WORLD (sent as HELLO WORLD), A, 8.
    EXPECT_EQ(payload_text(pack_message("HELLO@WORLD").bits),
              "00000000000010001011010101101001100000011011100110110001010100000010010000000");
    EXPECT_EQ(payload_text(pack_message("A").bits),
              "00000000000000000000000000000000000000000000000000000000000000000001010101000");
    EXPECT_EQ(payload_text(pack_message("8").bits),
              "00000000000000000000000000000000000000000000000000000000000000000001000101000");
}

TEST(Calls, StandardCallsAreTheShapesMsk144codeTakes)
{
    for (const char* call : {"K1A", "KA1A", "1A1A", "A11A", "AB1CDE", "K12ABC", "2E0AB", "AQ1A"})
        EXPECT_TRUE(is_standard_call(call)) << call;
    for (const char* call :
         {"K1", "KA1", "11A", "ABC1DE", "Q1ABC", "K1ABCD", "KA1AB1", "K1A1", "3DA0XY"})
        EXPECT_FALSE(is_standard_call(call)) << call;
    for (const char* call : {"K1A", "KA1A", "AB1CDE", "2E0AB"})
        EXPECT_EQ(standard_call_text(standard_call_number(call)), call);
}

TEST(Calls, HashOfACallWithACharacterOutsideTheAlphabet)
{
    // ft8code: "CQ 1 K1ABC" sends the 22-bit hash of "CQ_1" first.
    EXPECT_EQ(call_hash("CQ_1", 22), 3176252u);
    KnownCalls known;
    remember_call(known, "K1ABC");
    EXPECT_EQ(call_of_hash(known, call_hash("K1ABC", 12), 12), "K1ABC");
    EXPECT_EQ(call_of_hash(known, call_hash("W9XYZ", 12), 12), "...");
}

TEST(Payload, WideNumbersSurviveTheRoundTrip)
{
    Wide value;
    for (int i = 0; i < 13; ++i)
        value = wide_multiply_add(value, 42, 41);  // 42^13 - 1, just under 2^71
    PayloadBits bits{};
    put_wide_field(bits, field_text71, value);
    Wide back = get_wide_field(bits, field_text71);
    EXPECT_EQ(back.high, value.high);
    EXPECT_EQ(back.low, value.low);
    uint32_t rest = 0;
    for (int i = 0; i < 13; ++i) {
        back = wide_divide(back, 42, &rest);
        EXPECT_EQ(rest, 41u);
    }
    EXPECT_TRUE(wide_is_zero(back));
}

}  // namespace
