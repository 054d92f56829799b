#include "beacon_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "formats.h"
#include "app/listing.h"

namespace {

// Symbols with every byte different, so that a byte out of place shows.
Msk144Symbols some_symbols()
{
    Msk144Symbols symbols;
    for (int k = 0; k < 18; ++k)
        symbols.bytes[k] = static_cast<uint8_t>(k * 37 + 11);
    return symbols;
}

std::string tool_file(const std::string& message, const Msk144Symbols& symbols)
{
    return include_bytes(include_lines(message, symbols));
}

std::string replaced_all(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The same bytes written another way: each binary literal b'........' made
// by the given function from its value.
std::string with_values(const std::string& file, const std::function<std::string(unsigned)>& form)
{
    std::string out;
    std::size_t at = 0;
    for (std::size_t literal; (literal = file.find("b'", at)) != std::string::npos;) {
        out += file.substr(at, literal - at);
        out += form(static_cast<unsigned>(std::stoul(file.substr(literal + 2, 8), nullptr, 2)));
        at = literal + 11;
    }
    return out + file.substr(at);
}

std::string in_format(const char* format, unsigned value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

TEST(BeaconFile, ReadsTheToolsOwnIncludeFileWithItsMessage)
{
    Msk144Symbols symbols = some_symbols();
    BeaconFile file = read_beacon_file(tool_file("CQ K1ABC FN42", symbols));
    ASSERT_EQ(file.reason, "");
    EXPECT_EQ(file.kind, BeaconFileKind::include_file);
    EXPECT_EQ(file.symbols, symbols);
    EXPECT_TRUE(file.has_message);
    EXPECT_EQ(file.message, "CQ K1ABC FN42");
    // The header, an empty line, then four bytes a line.
    std::vector<int> lines;
    for (int k = 0; k < 18; ++k)
        lines.push_back(3 + k / 4);
    EXPECT_EQ(file.byte_lines, lines);
    // The header's message as written, blanks and all.
    EXPECT_EQ(read_beacon_file(tool_file("MSK144 TEST  ", symbols)).message, "MSK144 TEST  ");
    // A header of a person's own.
    std::string own = "; beacon for the club\r\n; Message: TNX 73 GL \r\n" +
                      tool_file("CQ K1ABC FN42", symbols).substr(include_header_text.size() + 15);
    file = read_beacon_file(own);
    EXPECT_EQ(file.symbols, symbols);
    EXPECT_EQ(file.message, "TNX 73 GL");
}

TEST(BeaconFile, TakesWhatAPersonDoesToAnIncludeFile)
{
    Msk144Symbols symbols = some_symbols();
    std::string original = tool_file("CQ K1ABC FN42", symbols);
    struct Change {
        const char* what;
        std::string bytes;
    };
    const Change changes[] = {
        {"line feeds alone", replaced_all(original, "\r\n", "\n")},
        {"a carriage return alone on a line of its own", replaced_all(original, "\r\n\r\n", "\r\n\r\r\n")},
        {"lower-case and upper-case B", replaced_all(replaced_all(original, "b'", "B'"), "de ", "DE ")},
        {"tabs and other blanks", replaced_all(replaced_all(original, "    de  ", "\tde\t"), ", ", " ,  ")},
        {"comments after the data", replaced_all(original, "'\r\n", "'  ; checked\r\n")},
        {"a Ctrl-Z in a comment", original + "; end\x1a\r\n"},
        {"hex bytes", with_values(original, [](unsigned v) { return in_format("0x%02X", v); })},
        {"hex bytes in h''", with_values(original, [](unsigned v) { return in_format("h'%02x'", v); })},
        {"hex bytes with h", with_values(original, [](unsigned v) { return in_format("0%02Xh", v); })},
        {"decimal bytes", with_values(original, [](unsigned v) { return in_format("%u", v); })},
        {"decimal bytes with a dot", with_values(original, [](unsigned v) { return in_format(".%u", v); })},
        {"short binary literals",
         with_values(original, [](unsigned v) {
             std::string digits;
             for (; v > 0; v /= 2)
                 digits.insert(digits.begin(), static_cast<char>('0' + v % 2));
             return "b'" + (digits.empty() ? std::string("0") : digits) + "'";
         })},
        {"dw for de", replaced_all(original, " de ", " dw ")},
        {"a label before the data", replaced_all(original, "\r\n\r\n    de", "\r\n\r\nsymbols de")},
        {"one byte a line", replaced_all(original, "', b'", "'\r\n    de  b'")},
    };
    for (const Change& change : changes) {
        BeaconFile file = read_beacon_file(change.bytes);
        EXPECT_EQ(file.reason, "") << change.what;
        EXPECT_EQ(file.symbols, symbols) << change.what;
        EXPECT_EQ(file.message, "CQ K1ABC FN42") << change.what;
    }
}

TEST(BeaconFile, ReadsTheProgramMemoryTableOfTheRetlwFormat)
{
    std::string table =
        include_bytes(format_lines(SymbolFormat::retlw, "CQ K1ABC FN42", some_symbols()));
    BeaconFile file = read_beacon_file(table);
    EXPECT_EQ(file.reason, "");
    EXPECT_EQ(file.symbols, some_symbols());
    EXPECT_EQ(file.message, "CQ K1ABC FN42");
    // A retlw line too few or a stray instruction is no frame.
    std::size_t last = table.rfind("        retlw");
    EXPECT_NE(read_beacon_file(table.erase(last, table.find('\n', last) - last + 1)).reason, "");
}

TEST(BeaconFile, ReadsTheCFormatsThatTheToolWrites)
{
    const Msk144Symbols values = some_symbols();
    for (SymbolFormat format : {SymbolFormat::c, SymbolFormat::xc8_eeprom}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::string source = include_bytes(format_lines(format, "CQ K1ABC FN42", values));
        BeaconFile file = read_beacon_file(source);
        EXPECT_EQ(file.kind, BeaconFileKind::c_source);
        EXPECT_EQ(file.reason, "");
        EXPECT_EQ(file.symbols, some_symbols());
        EXPECT_TRUE(file.has_message);
        EXPECT_EQ(file.message, "CQ K1ABC FN42");
        ASSERT_EQ(file.byte_lines.size(), 18u);
        // A byte that is no byte, one too few, or one more is no frame.
        std::size_t first = source.find("0x0B");
        ASSERT_NE(first, std::string::npos);
        std::string bad = source;
        EXPECT_NE(read_beacon_file(bad.replace(first, 4, "0x1FF")).reason.find("not a byte value"),
                  std::string::npos);
        bad = source;
        std::size_t next = bad.find("0x", first + 4);
        std::string fewer = bad.erase(first, next - first);
        EXPECT_NE(read_beacon_file(fewer).reason, "");
    }
    std::string c = include_bytes(format_lines(SymbolFormat::c, "TNX", values));
    EXPECT_NE(read_beacon_file(replaced_all(c, "};", "")).reason.find("not closed"),
              std::string::npos);
    std::string xc8 = include_bytes(format_lines(SymbolFormat::xc8_eeprom, "TNX", values));
    std::size_t pad = xc8.rfind("0xFF");
    EXPECT_NE(read_beacon_file(xc8.replace(pad, 4, "0x12")).reason.find("more than 18 bytes"),
              std::string::npos);
}

TEST(BeaconFile, RefusesIncludeFilesWithoutOneFrameAndSaysWhere)
{
    std::string original = tool_file("CQ K1ABC FN42", some_symbols());
    struct Bad {
        std::string bytes;
        const char* said;
    };
    const Bad bads[] = {
        {"", "no text"},
        {"\r\n \r\n", "no text"},
        {original.substr(0, 80), "no de or dw line"},
        {replaced_all(original, "b'", "b'1"), "line 3: \"b'100001011'\" is not a byte value"},
        {replaced_all(original, "\r\n\r\n", "\r\n\r\n    de  0x00\r\n"), "more than 18 bytes"},
        {original + original, "more than 18 bytes"},
        {replaced_all(original, "', b'", "',, b'"), "line 3: a value is missing"},
        {with_values(original, [](unsigned v) { return std::to_string(v + 100); }), "does not fit in a byte"},
        {replaced_all(original, "    de", "    retlw"), "line 3: a retlw line holds one byte"},
        {replaced_all(original, "b'00001011'", "\"ab\""), "is not a byte value"},
        {std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + original, "line 1: a NUL byte"},
        {replaced_all(original, "b'00001011'", "C3"), "\"C3\" is not a byte value"},
        // As gpasm reads them (measured with gpasm 1.4.0): a CR alone ends no
        // line, so the file is one comment line and the EEPROM stays erased,
        // and two de lines joined by one are a parser error; so is a Ctrl-Z.
        {replaced_all(original, "\r\n", "\r"), "no de or dw line"},
        {replaced_all(original, "'\r\n    de", "'\r    de"), "line 3:"},
        {original + "\x1a", "a Ctrl-Z, which gpasm does not take"},
        {original + "\x1a" + "rubbish after it", "a Ctrl-Z, which gpasm does not take"},
        // gpasm reads on past a Ctrl-Z in a comment, and so does the NUL check.
        {original + "; end\x1a" + std::string(1, '\0') + "\r\n", "a NUL byte"},
        // A NUL's line is the one gpasm names (gpasm 1.4.0: " x\0y" is line
        // 1 of a file with CR alone at its line ends, line 3 with CR LF).
        {std::string("; a\r; b\r x") + '\0' + "y\r end\r", "line 1: a NUL byte"},
        {std::string("; a\r\n; b\r\n x") + '\0' + "y\r\n end\r\n", "line 3: a NUL byte"},
    };
    for (const Bad& bad : bads) {
        BeaconFile file = read_beacon_file(bad.bytes);
        EXPECT_NE(file.reason.find(bad.said), std::string::npos) << file.reason;
        EXPECT_EQ(file.symbols, Msk144Symbols{});
    }
    // Cut anywhere before its last value ends, the file holds no frame.
    std::size_t last_value = original.rfind('\'');
    for (std::size_t size = 0; size < last_value; ++size)
        ASSERT_NE(read_beacon_file(original.substr(0, size)).reason, "") << size;
}

// An Intel HEX record, checksum and all.
std::string record(unsigned type, unsigned address, const std::vector<unsigned>& data)
{
    unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
    std::string line = in_format(":%02X", static_cast<unsigned>(data.size())) +
                       in_format("%04X", address) + in_format("%02X", type);
    for (unsigned byte : data) {
        line += in_format("%02X", byte);
        sum += byte;
    }
    return line + in_format("%02X", (256 - sum % 256) % 256) + "\r\n";
}

// The EEPROM words of the symbols as gpasm writes them: 8 words a record.
std::string eeprom_records(const Msk144Symbols& symbols, unsigned first = 0x4200)
{
    std::string records;
    std::vector<unsigned> data;
    for (int k = 0; k < 18; ++k) {
        data.push_back(symbols.bytes[k]);
        data.push_back(0);
        if (data.size() == 16 || k == 17) {
            records += record(0, first + 2 * (k / 8) * 8, data);
            data.clear();
        }
    }
    return records;
}

const std::string code_record = record(0, 0, {0x07, 0x30, 0x9F, 0x00});
const std::string end_record = record(1, 0, {});

TEST(BeaconFile, ReadsTheDataEepromOfAHexFile)
{
    Msk144Symbols symbols = some_symbols();
    struct Form {
        const char* what;
        std::string bytes;
    };
    const Form forms[] = {
        {"as gpasm writes it", record(4, 0, {0, 0}) + code_record + eeprom_records(symbols) + end_record},
        {"without an address record", code_record + eeprom_records(symbols) + end_record},
        {"with line feeds alone",
         replaced_all(code_record + eeprom_records(symbols) + end_record, "\r\n", "\n")},
        {"with more EEPROM data after the frame",
         eeprom_records(symbols) + record(0, 0x4224, {0x55, 0}) + end_record},
        {"with a segment address record", record(2, 0, {0x04, 0x00}) +
                                              eeprom_records(symbols, 0x0200) + end_record},
    };
    for (const Form& form : forms) {
        BeaconFile file = read_beacon_file(form.bytes);
        EXPECT_EQ(file.reason, "") << form.what;
        EXPECT_EQ(file.kind, BeaconFileKind::intel_hex);
        EXPECT_EQ(file.symbols, symbols) << form.what;
        EXPECT_FALSE(file.has_message);
    }
    BeaconFile file = read_beacon_file(code_record + eeprom_records(symbols) + end_record);
    std::vector<int> lines;
    for (int k = 0; k < 18; ++k)
        lines.push_back(2 + k / 8);
    EXPECT_EQ(file.byte_lines, lines);
    EXPECT_EQ(file.target, &targets[0]);
}

// The EEPROM bytes as gpasm writes them for a PIC18: one byte an address,
// from the data EEPROM's start, 16 a record, after an address record.
std::string pic18_records(const Msk144Symbols& symbols)
{
    const Target& pic18 = pic18_target;
    std::string records = record(4, 0, {pic18.eeprom_hex_address >> 24 & 0xFF,
                                        pic18.eeprom_hex_address >> 16 & 0xFF});
    std::vector<unsigned> data;
    for (int k = 0; k < 18; ++k) {
        data.push_back(symbols.bytes[k]);
        if (data.size() == 16 || k == 17) {
            records += record(0, (pic18.eeprom_hex_address & 0xFFFF) + 16 * (k / 16), data);
            data.clear();
        }
    }
    return records;
}

TEST(BeaconFile, ReadsThePic18DataEepromOfAHexFile)
{
    Msk144Symbols symbols = some_symbols();
    std::string code = record(4, 0, {0, 0}) + record(0, 0, {0x00, 0xEF, 0x00, 0xF0});
    BeaconFile file = read_beacon_file(code + pic18_records(symbols) + end_record);
    EXPECT_EQ(file.reason, "");
    EXPECT_EQ(file.symbols, symbols);
    ASSERT_NE(file.target, nullptr);
    EXPECT_EQ(file.target->eeprom_hex_address, 0xF00000u);
    EXPECT_EQ(file.byte_lines[0], 4);
    EXPECT_EQ(file.byte_lines[17], 5);
    // A mid-range EEPROM word is two HEX bytes, a PIC18's EEPROM byte one:
    // the PIC18 bytes cut short are named as such.
    std::string cut = pic18_records(symbols);
    cut = cut.substr(0, cut.rfind(":"));
    EXPECT_EQ(read_beacon_file(code + cut + end_record).reason,
              "only 16 of the 18 bytes at the data EEPROM's start (0xF00000)");
}

TEST(BeaconFile, RefusesHexFilesWithoutTheWholeFrame)
{
    Msk144Symbols symbols = some_symbols();
    std::string whole = code_record + eeprom_records(symbols) + end_record;
    std::string bad_checksum = whole;
    bad_checksum[code_record.size() + 12] ^= 1;
    struct Bad {
        std::string bytes;
        const char* said;
    };
    const Bad bads[] = {
        {code_record + end_record,
         "no data EEPROM at 0x2100 (HEX address 0x4200) or 0xF00000 (PIC18), where the symbols "
         "go"},
        {code_record + eeprom_records(symbols).substr(0, 90) + end_record, "only 16 of the 18 bytes"},
        {code_record + eeprom_records(symbols), "no end record"},
        {whole.substr(0, whole.size() / 2), ""},
        {bad_checksum, "line 2: the record's checksum is wrong"},
        {code_record + "hello\r\n" + end_record, "line 2: not a HEX record"},
        {code_record + eeprom_records(symbols) + record(0, 0x4200, {0xFF}) + end_record,
         "given twice"},
        {code_record + record(7, 0, {1}) + end_record, "unknown type 7"},
        {":0\r\n", "line 1:"},
    };
    for (const Bad& bad : bads) {
        BeaconFile file = read_beacon_file(bad.bytes);
        EXPECT_NE(file.reason, "") << bad.bytes;
        EXPECT_NE(file.reason.find(bad.said), std::string::npos) << file.reason;
        EXPECT_EQ(file.symbols, Msk144Symbols{});
    }
    // The same byte given twice alike is no conflict, and an EEPROM word's
    // high byte does not count.
    EXPECT_EQ(read_beacon_file(code_record + eeprom_records(symbols) + eeprom_records(symbols) +
                               end_record)
                  .symbols,
              symbols);
}

}  // namespace
