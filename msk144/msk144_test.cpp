// The encoder against listings msk144code printed for the same messages
// (wsjtx 2.6.1), and the rules of its packing measured with ft8code.
#include "msk144.h"

#include <gtest/gtest.h>

#include "calls.h"
#include "channel.h"
#include "pack.h"
#include "payload.h"
#include "unpack.h"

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
        {"$DX", "110000110101010101010101010101010101010101010101010101011100001101010101"
                "010101010101011010010010100100000010111011000110101010001100111000100000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(msk144_encode(c.message).symbols, c.symbols) << c.message;
}

TEST(Msk144Encode, ReportsTheTextSentItsFlagAndType)
{
    struct Case {
        const char* message;
        const char* sent;
        bool changed;
        const char* type;
        const char* type_name;
    };
    const Case cases[] = {
        {"K1A W9X FN42", "K1A W9X FN42", false, "1.", "Standard msg"},
        {"a b", "A B", false, "0.0", "Free text"},  // lower case alone is no change
        {"A  B  ", "A B", false, "0.0", "Free text"},  // nor are extra blanks
        {" A", "A", true, "0.5", "Telemetry"},  // a dropped leading blank is
        {"HELLO@WORLD", "HELLO WORLD", true, "0.0", "Free text"},
        {"A,  B", "A  B", true, "0.0", "Free text"},  // blanks run together first
        {"0A", "A", true, "0.5", "Telemetry"},
        {"", "", false, "0.5", "Telemetry"},
        {"DE", "DE", false, "0.0", "Free text"},  // a token, though hex
        {"$DX", "", true, "0.5", "Telemetry"},  // a first "$DX" word is dropped
        {"$dxX[", "", true, "0.5", "Telemetry"},
        {"$DXA B", "B", true, "0.5", "Telemetry"},
        {"$DX K1ABC W9X", "K1ABC W9X", true, "1.", "Standard msg"},
        {"$DX $DX A", "DX A", true, "0.0", "Free text"},  // once
        {"$D", "D", true, "0.0", "Free text"},
        {"#DX", "DX", true, "0.0", "Free text"},
        {"K1A W9X -5", "K1A W9X -05", true, "1.", "Standard msg"},
        // A report is read as a number up to a '/', ',' or ';'.
        {"DE BW0G -9/5Y", "DE BW0G -09", true, "1.", "Standard msg"},
        {"K1A W9X R+5;A", "K1A W9X R+05", true, "1.", "Standard msg"},
        {"CQ K1ABC -1/", "CQ K1ABC -01", true, "1.", "Standard msg"},
        {"K1A W9X -/5", "K1A W9X -/5", false, "0.0", "Free text"},
        {"K1A W9X -51", "K1A W9X RR84", true, "1.", "Standard msg"},
        {"K1A W9X +51", "K1A W9X -50", true, "1.", "Standard msg"},
        {"K1A W9X R 73", "K1A W9X 73", true, "1.", "Standard msg"},
        {"K1A W9X RR73", "K1A W9X RR73", false, "1.", "Standard msg"},  // the grid RR73
        {"K1A/P W9X R-1", "K1A/P W9X R-01", true, "2.", "EU VHF Contest"},
        {"PJ4/K1ABC W9X", "K1ABC W9X", true, "1.", "Standard msg"},
        {"CQ DX K1ABC", "CQ DX K1ABC", false, "1.", "Standard msg"},
        {"CQ 123 K1ABC", "CQ 123 K1ABC", false, "1.", "Standard msg"},
        {"CQ X1 K1ABC", "<CQ_X1> K1ABC", true, "1.", "Standard msg"},
        {"<K1ABC> W9XYZ", "<K1ABC> W9XYZ", false, "1.", "Standard msg"},
        {"<E9> K1ABC", "<...> K1ABC", true, "4.", "Nonstandard calls"},
        {"CQ ABCDE", "CQ ABCDE", false, "4.", "Nonstandard calls"},
        {"CQ ABCD", "CQ ABCD", false, "0.0", "Free text"},
        {"ABC <K1A> RRR", "ABC <K1A> RRR", false, "4.", "Nonstandard calls"},
        {"<K1ABC> -5", "<K1ABC>", true, "4.", "Nonstandard calls"},
        {"Q1ABC W9XYZ", "Q1ABC W9XYZ", false, "0.0", "Free text"},
        {"K1A W9X 6A WI", "K1A W9X 6A WI", false, "0.3", "ARRL Field Day"},
        {"K1A W9X 579 1", "K1A W9X 579 0001", true, "3.", "ARRL RTTY Roundup"},
        {"K1A FN42 2", "K1A FN42 3", true, "0.6", "Undefined type"},  // the nearest power level
        {"4712 LG21 62", "<4712> LG21 60", true, "0.6", "Undefined type"},
        {"DY/L6UP 73", "DY/L6UP 60", true, "0.6", "Undefined type"},
        {"L6UP/M25 0", "L6UP/M25 0", false, "0.6", "Undefined type"},
        {"D6F/S 21", "D6F/D6F 20", true, "0.6", "Undefined type"},
        // A '/' with the digit second or third counts -1 in a standard call.
        {"2J2M/P KO81 5", "2J2LZP KO81 7", true, "0.6", "Undefined type"},
        {"K1AB/P FN42 5", "K1AAZ FN42 7", true, "0.6", "Undefined type"},  // cut to six
        {"K/1AB FN42 5", "JZ1AB FN42 7", true, "0.6", "Undefined type"},
        {"K1A/P FN42 5", "QU1RK FN42 7", true, "0.6", "Undefined type"},  // a blank inside
        {"QRZ LL67 59", "QRZ LL67 60", true, "0.6", "Undefined type"},  // the token
        {"ABC> LL67 5", "<...> LL67 7", true, "0.6", "Undefined type"},  // a '>': not named
        {"X6EG/U/6 6", "X6EG/TZ6 7", true, "0.6", "Undefined type"},  // '/' as -1
        {"K1ABC//1 5", "ZZ1/K1ABC 7", true, "0.6", "Undefined type"},  // below the suffixes
        {"B//K1A 5", "B/<...> 7", true, "0.6", "Undefined type"},  // "/K1A" as a call
        {"PJ/K1A FN42 5", "<PJ/K1A> FN42 7", true, "0.6", "Undefined type"},  // no digit: hashed
        // A call in brackets before a grid and a power: hashed at any length;
        // cut before its '>', the hash 0.
        {"<K1A> FN42 23", "<K1A> FN42 23", false, "0.6", "Undefined type"},
        {"<AA> FN42 23", "<...> FN42 23", true, "0.6", "Undefined type"},
        {"<K1A FN42 23", "<...> FN42 23", true, "0.6", "Undefined type"},
        // Before a grid and a power any character but a letter or digit
        // counts -1 in a call of the standard shape; other calls go hashed.
        {"K+1A FN42 5", "JZ1A FN42 7", true, "0.6", "Undefined type"},
        {"6/1AB FN42 5", "<6/1AB> FN42 7", true, "0.6", "Undefined type"},
        {"A'B FN42 5", "<A'B> FN42 7", true, "0.6", "Undefined type"},
        {"/K1AB FN42 5", "<...> FN42 7", true, "0.6", "Undefined type"},
        // A character outside the free-text alphabet second in a standard
        // call counts -1; so does a '/' there after a prefix.
        {"Y'6TE U0C", "XZ6TE U0C", true, "1.", "Standard msg"},
        {"K.1AB W9X", "K.1AB W9X", false, "0.0", "Free text"},
        {"S/J/7QH A68SX", "IZ7QH A68SX", true, "1.", "Standard msg"},
        {"J/7QH A68SX", "J/7QH A68SX", false, "0.0", "Free text"},
        {"E/0XZX/ OO5EA", "E/0XZX/ OO5EA", false, "0.0", "Free text"},  // no prefix dropped
        // Seven characters after a first '/', six after another character.
        {"/K4XRU( W9X", "<...> W9X", true, "1.", "Standard msg"},
        {"[K4XRU( W9X", "K4XRU  W9X", true, "0.0", "Free text"},
        // A last word that starts with a grid is that grid.
        {"CQ K1A FN42AB", "CQ K1A FN42", true, "1.", "Standard msg"},
        {"K1A W9X FN42-", "K1A W9X FN42", true, "1.", "Standard msg"},
        // An unclosed bracket before a compound call of a prefix of three
        // characters, or before a call of three after its '/'.
        {"<VA9/Z1X W9X", "<VA9/Z1X> W9X", true, "4.", "Nonstandard calls"},
        {"<OT/Z8H 72", "<OT/Z8H> 72", true, "4.", "Nonstandard calls"},
        {"<SO8/J8OH C4Q", "<...> C4Q", true, "1.", "Standard msg"},  // a call of four after it
        // CQ, a modifier and a compound call cut before its '>'; a Q may
        // stand first in the call before the '/'.
        {"CQ O <Q1AB/P", "CP/O <Q1AB/P>", true, "4.", "Nonstandard calls"},
        {"CQ O <P/Q1ABC", "CQ O  P/Q1ABC", true, "0.0", "Free text"},
        // A word with a '/' first and six characters that pack as a call
        // makes a nonstandard-call message beside a plain call; its /P not.
        {"B3L /G6CUQF 7", "<...>", true, "4.", "Nonstandard calls"},
        {"B3L /K1AB/P 7", "B3L /K1AB/P 7", false, "0.0", "Free text"},
        // A '+', '-', '.' or '?' in a prefix or suffix makes no compound call.
        {"+/W9X K1A", "+/W9X K1A", false, "0.0", "Free text"},
        {"K1A W9X/+", "K1A W9X/+", false, "0.0", "Free text"},
        // CQ, a modifier and a standard call after a '/' in a bracket cut
        // before its '>', at most one character before the '/'.
        {"CQ AB </M7U", "CP/AB </M7U>", true, "4.", "Nonstandard calls"},
        // Reports of any size land in the field as they come: among the
        // grids, or as the report the field then holds.
        {"DE A3V -109", "DE A3V RR26", true, "1.", "Standard msg"},
        {"K1A W9X +201", "K1A W9X 100", true, "1.", "Standard msg"},
        {"K1A W9X +100", "K1A W9X -01", true, "1.", "Standard msg"},
        // After a prefix a '/' second in the call of a power message.
        {"5/G/8HJ 68", "5/FZ8HJ 60", true, "0.6", "Undefined type"},
        // A prefix with a character outside the free-text alphabet counts it
        // -1, and stops msk144code below 0; such a character first in the call.
        {"A)/K1AB 0", "9Z/K1AB 0", true, "0.6", "Undefined type"},
        {"A/@M0D 0", "A/<...> 0", true, "0.6", "Undefined type"},
        // A lone '/' after six characters of an unclosed bracket.
        {"<K1ABC/ W9X", "<...> W9X", true, "1.", "Standard msg"},
        {"K1A W9X/R", "<...>", true, "4.", "Nonstandard calls"},  // fields left empty
        {"K1A/P W9XY Z", "<...> WZZZZZZZZZ/", true, "4.", "Nonstandard calls"},  // or a leftover
        {"K1A /W9X", "K1A <...>", true, "1.", "Standard msg"},
        {"K1ABC #A1BC", "K1ABC <...>", true, "1.", "Standard msg"},  // as the '/'
        {"K1ABC .A1BC", "K1ABC .A1BC", false, "0.0", "Free text"},  // in the alphabet
        {"7E4AJK <D2LNN", "7E4AJK <...>", true, "1.", "Standard msg"},
        {"CQ AB; K1ABC", "CQ AB K1ABC", true, "1.", "Standard msg"},
        // A bracketed word is judged standard or not without its first and
        // last character, and a '<' may stand first in a standard call.
        {"<V9ISWAK 7E5U", "<V9ISWAK> 7E5U", true, "4.", "Nonstandard calls"},
        {"<WU9BPM5 D3UD", "WU9BPM5 D3UD", true, "0.0", "Free text"},
        {"<L9GI <3L3ZNY", "L9GI  3L3ZNY", true, "0.0", "Free text"},
        {"6A6LY <<U8AQC", "6A6LY   U8AQC", true, "0.0", "Free text"},
        {"<M7OV> /C9YTM", "M7OV  /C9YTM", true, "0.0", "Free text"},
        {"<T3NT/AM H71H", "<...> H71H", true, "1.", "Standard msg"},
        {"<K1AB/P <W9XY", "<K1AB/P> W9X", true, "4.", "Nonstandard calls"},
        {"CQ <F77UXIM/A", "CQ F77UXIM/", true, "4.", "Nonstandard calls"},
        // CQ, a modifier and some compound calls in brackets make a
        // nonstandard message with "CQ_" and the modifier as its plain call.
        {"CQ DX <F3L/Y>", "CP/DX <F3L/Y>", true, "4.", "Nonstandard calls"},
        {"CQ X <K1ABC/", "CP/X <K1ABC/>", true, "4.", "Nonstandard calls"},
        {"CQ X <K1AB/", "CQ X  K1AB/", true, "0.0", "Free text"},
        {"CQ S7 <Y9WJ/>", "CP/S7 <Y9WJ/>", true, "4.", "Nonstandard calls"},  // closed: any size
        {"CQ /K1A W9X", "K1A W9X", true, "1.", "Standard msg"},  // after "CQ /" a call
        {"CQ /ABC W9X", "<ABC> W9X", true, "1.", "Standard msg"},  // or its hash
        {"CQ /K1A/ W9X", "QU1RK W9X", true, "1.", "Standard msg"},  // '/' as -1
        {"CQ A.B W9X", "QU1RK W9X", true, "1.", "Standard msg"},  // a blank inside
        {"S8X /D1BIW/", "S8X <...>", true, "1.", "Standard msg"},  // 7th character unread
        {"K1A /D1BIW.", "K1A /D1BIW.", false, "0.0", "Free text"},  // but a '.' is no call
        {"CQ O <K1A/>", "CP/O <K1A/>", true, "4.", "Nonstandard calls"},
        {"CQ O <KA1B/>", "CQ O  KA1B/", true, "0.0", "Free text"},  // the digit third
        {"CQ Co <e59j/6", "CQ CO  E59J/6", true, "0.0", "Free text"},
        // A compound call cut before its '>' and a power; a '>' counts as -1.
        {"<K1A/XY 12", "<...>/XY 13", true, "0.6", "Undefined type"},
        {"K1ABC/X> 1", "K1ABC/WZ 0", true, "0.6", "Undefined type"},
        // Calls that pass msk144code's own standard test beside a compound
        // call: a nonstandard message with its fields left empty.
        {"/S7EA LX9TV/M", "<...>", true, "4.", "Nonstandard calls"},
        {"F2YOA 9//J5QK", "<...>", true, "4.", "Nonstandard calls"},
        {"IX2QE /V6Q 5", "IX2QE /V6Q 5", false, "0.0", "Free text"},  // '/' first is no compound
        {"16//W4M X46T", "<...> X46T", true, "1.", "Standard msg"},
        {"</JY3Z KG0NM", "<...> KG0NM", true, "1.", "Standard msg"},
        // A CQ modifier ending in /R or /P sets the bit of the first call; a
        // call after a modifier may have /R or /P when a report follows.
        {"CQ 2W7/P I4IT", "<CQ_2W7/P> I4IT", true, "2.", "EU VHF Contest"},
        {"CQ O Y8R/R +1", "CQ O Y8R/R +01", true, "1.", "Standard msg"},
        {"CQ DX 1B7J/R", "CQ DX 1B7J/R", false, "0.0", "Free text"},
        // A CQ modifier holding a '>' is not named again.
        {"CQ <K0> K1ABC", "<...> K1ABC", true, "1.", "Standard msg"},
        // Roundup exchanges: beside a state any number is a report of 529;
        // a sign, or a valid report before no serial number, makes free
        // text; five words that are no exchange are sent as free text, but
        // the listing names the roundup.
        {"4G4Y V1E 5 WI", "4G4Y V1E 529 WI", true, "3.", "ARRL RTTY Roundup"},
        {"K1A W9X 5 NWT", "K1A W9X 529 NWT", true, "3.", "ARRL RTTY Roundup"},
        {"ZM7J U9BV R +", "ZM7J U9BV R +", false, "0.0", "Free text"},
        {"K1A W9X 579 M", "K1A W9X 579 M", false, "0.0", "Free text"},
        {"K1A W9X R 1 1", "K1A W9X R 1 1", false, "3.", "ARRL RTTY Roundup"},
        // A field-day section that is no state: free text.
        {"IX8W F2C R NL", "IX8W F2C R NL", false, "0.0", "Free text"},
        // After a modifier, with a report, a compound call loses its suffix.
        {"CQ B A2W/Z -2", "CQ B A2W -02", true, "1.", "Standard msg"},
    };
    for (const Case& c : cases) {
        Msk144Encoding e = msk144_encode(c.message);
        EXPECT_EQ(e.sent_text, c.sent) << c.message;
        EXPECT_EQ(e.changed, c.changed) << c.message;
        EXPECT_EQ(e.type, c.type) << c.message;
        EXPECT_EQ(e.type_name, c.type_name) << c.message;
        EXPECT_EQ(e.symbols.size(), 144u) << c.message;
    }
}

TEST(Msk144Encode, RefusesWhereMsk144codesListingIsRefused)
{
    Msk144Encoding short_form = msk144_encode("<K1A W9X> RRR");
    EXPECT_EQ(short_form.symbols.size(), 40u);
    EXPECT_EQ(short_form.sent_text, "<K1A W9X> RRR");

    // A few reports take the short form too.
    EXPECT_EQ(msk144_encode("<A U4SSG> +10").symbols.size(), 40u);
    EXPECT_EQ(msk144_encode("<K1A W9X> -03").symbols.size(), 40u);

    Msk144Encoding unpackable = msk144_encode("<K1A W9X> -05");
    EXPECT_EQ(unpackable.symbols, std::string(144, '0'));
    EXPECT_EQ(unpackable.sent_text, "*** bad message ***");
    EXPECT_TRUE(unpackable.changed);

    Msk144Encoding at_sign = msk144_encode("@1000");
    EXPECT_EQ(at_sign.symbols, std::string(144, '*'));

    // A roundup exchange msk144code cannot fill: mostly a payload of 0.
    Msk144Encoding unfilled = msk144_encode("K1A W9X R AA");
    EXPECT_EQ(unfilled.symbols, channel_symbols(PayloadBits{}));
    EXPECT_EQ(unfilled.sent_text, "failed unpack");
    EXPECT_EQ(msk144_encode("K1A W9X R A/").sent_text, "failed unpack");  // no number before '/'
    EXPECT_EQ(msk144_encode("K1A W9X R .+").sent_text, "failed unpack");  // a sign not first
    EXPECT_EQ(msk144_encode("K1A W9X R +A").type_name, "Free text");
    EXPECT_EQ(msk144_encode("K1A W9X R R-").type_name, "Free text");  // a sign after an R
    // The report read as a number up to a '/', ',' or ';': a stop before a
    // number, a report beside a state.
    EXPECT_TRUE(msk144_encode("K1A W9X / 8").no_symbol_lines);
    EXPECT_TRUE(msk144_encode("K1A W9X +333").no_symbol_lines);  // beyond the 15-bit field
    EXPECT_TRUE(msk144_encode(")/K1AB 0").no_symbol_lines);
    EXPECT_EQ(msk144_encode("K1A W9X / NY").sent_text, "K1A W9X 529 NY");
    // A section of three letters that is no state: free text; after 10 to 99
    // any section stops msk144code, but not after 00 to 09.
    EXPECT_EQ(msk144_encode("K1A W9X 5 WMA").type_name, "Free text");
    EXPECT_TRUE(msk144_encode("K1A W9X 55 AK").no_symbol_lines);
    EXPECT_EQ(msk144_encode("K1A W9X 09 AK").sent_text, "K1A W9X 529 AK");
    // So with a compound call of a standard call; W9/6 is none, free text.
    EXPECT_EQ(msk144_encode("I1A Y0H/6 R T").sent_text, "failed unpack");
    EXPECT_EQ(msk144_encode("6/W9X K1A R A").sent_text, "failed unpack");
    EXPECT_EQ(msk144_encode("K1A W9/6 R A").type_name, "Free text");

    // msk144code stops with an error, before any symbol line.
    // (Also a number before anything but a state, and after R a number cut
    // by a '/', ',' or ';'.)
    for (const char* message :
         {"K1A W9X 6I WI", "ABCD/L6UP 0", "K1A W9X 5 A", "O5W R1W 528 1", "H7F E05A 5 AA",
          "<AB/K1AB 5", "K1A/R W9X R 1", "K1A W9X 55 NL", "TU; K1A W9X 55", "E5I DP1V R 1/",
          "K1A W9X R /", "K1A W9X R 1,2",
          "<Z1BB/QRP>  7", "<K1AB/Q/P> 7", "<K1AB/ABCD 7", "W9X/6 K1A 5 A", "ABCD//K1A 5",
          "AB(D/K1AB 5"}) {
        Msk144Encoding stopped = msk144_encode(message);
        EXPECT_TRUE(stopped.no_symbol_lines) << message;
        EXPECT_TRUE(stopped.symbols.empty()) << message;
    }
    EXPECT_FALSE(msk144_encode("K1A W9X 6A WI").no_symbol_lines);
    // Not after a prefix of five, nor of four with a '.', nor before a call of three.
    for (const char* message : {"ABCDE/K1AB 5", "AB.D/K1AB 5", "ABCD/K1A 5"})
        EXPECT_EQ(msk144_encode(message).type_name, "Free text") << message;
}

TEST(Msk144Encode, ReadsNoMoreThanThirteenBytesAndStopsAtNul)
{
    EXPECT_EQ(msk144_encode("ABCDEFGHIJKLMNOP").sent_text, "ABCDEFGHIJKLM");
    EXPECT_EQ(msk144_encode("ABCDEFGHIJKLM").symbols, msk144_encode("ABCDEFGHIJKLMXYZ").symbols);
    EXPECT_EQ(msk144_encode(std::string("AB\0CD", 5)).sent_text, "AB");
}

TEST(Packing, FieldsOfTheStandardMessageAsFtCodePrintsThem)
{
    // ft8code: K1A W9X FN42.
    Packed packed = pack_message("K1A W9X FN42");
    EXPECT_EQ(payload_text(packed.bits),
              "00001001101111011101111111000000011000010100100001111101100010100001100110001");
    EXPECT_EQ(get_field(packed.bits, 59, 15), 10342u);  // FN42
    EXPECT_EQ(get_field(packed.bits, 0, 28), c28_standard_first + standard_call_number("K1A"));
    EXPECT_EQ(get_field(pack_message("CQ K1ABC FN42").bits, 0, 28), c28_cq);
    EXPECT_EQ(get_field(pack_message("<K1ABC> W9XYZ").bits, 0, 28),
              c28_token_count + call_hash("K1ABC", 22));
}

TEST(Packing, AfterCqTheHashIsOfTheCallUpToItsClosingBracket)
{
    // ft8code: "CQ /,U2L>^?83" sends the 12-bit hash of "/,U2L".
    EXPECT_EQ(get_field(pack_message("CQ /,U2L>^?83").bits, 0, 12), call_hash("/,U2L", 12));
    EXPECT_EQ(get_field(pack_message("CQ AB>CDEFG").bits, 0, 12), 0u);  // under 3 characters
    EXPECT_EQ(get_field(pack_message("CQ ABCDEFG").bits, 0, 12), call_hash("ABCDEFG", 12));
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
    put_wide_field(bits, 0, 71, value);
    Wide back = get_wide_field(bits, 0, 71);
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
