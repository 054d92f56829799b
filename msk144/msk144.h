// The built-in MSK144 encoder: a message's text becomes the channel symbols
// that msk144code prints for it, with the text that will be sent and the
// message type. Free of operating-system calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The longest message msk144code reads (measured: it packs the first 37
// bytes of its argument and ignores the rest). Every message type fits.
inline constexpr std::size_t msk144_message_limit = 37;

// What free text carries: 13 characters (71 bits, base 42) of this
// alphabet; a longer text sent as free text is sent as its first 13, after
// leading blanks are dropped and each run of blanks becomes one (measured
// with msk144code).
inline constexpr std::size_t msk144_free_text_limit = 13;
inline constexpr std::string_view msk144_free_text_alphabet =
    " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ+-./?";

// A frame's 144 channel symbols, 8 to a byte, symbol 0 in the most
// significant bit of byte 0: the bytes as a beacon stores them and as every
// format carries them.
inline constexpr int msk144_symbol_count = 144;
inline constexpr int msk144_frame_byte_count = 18;

struct Msk144Symbols {
    std::array<uint8_t, msk144_frame_byte_count> bytes{};

    // Symbol i, from 0 to msk144_symbol_count - 1.
    bool symbol(int i) const { return (bytes[i / 8] >> (7 - i % 8)) & 1; }
    void set_symbol(int i, bool bit)
    {
        uint8_t mask = static_cast<uint8_t>(0x80 >> (i % 8));
        bytes[i / 8] = static_cast<uint8_t>(bit ? bytes[i / 8] | mask : bytes[i / 8] & ~mask);
    }
    bool operator==(const Msk144Symbols&) const = default;
};

// The symbols as msk144code's listing prints them: '0' and '1', symbol 0 first.
std::string msk144_symbol_text(const Msk144Symbols& symbols);

// What the encoder lists under "Channel symbols".
enum class Msk144Listed {
    frame,  // 144 symbols: Msk144Encoding::symbols
    short_form,  // the 40 symbols of a short form, which is no frame
    no_symbol_lines,  // msk144code stops before it lists any: no "Channel symbols" line
    withheld,  // none: the text is refused, and whatever msk144code lists is not to be taken
};
inline constexpr int msk144_short_form_symbol_count = 40;

struct Msk144Encoding {
    // What msk144code's listing holds under "Channel symbols", and the
    // frame when it holds one: 144 symbols 0 for a message it cannot pack.
    // The values of a short form's symbols are not reproduced.
    Msk144Listed listed = Msk144Listed::frame;
    Msk144Symbols symbols;
    std::string sent_text;  // the listing's "Decoded" column, no trailing blanks
    bool changed = false;  // the listing's '*': the text sent is not the text given
    std::string type;  // "i3.n3" as the listing prints it, e.g. "0.0", "1."
    std::string type_name;  // "Free text", "Standard msg", ...
    // Not empty when the message cannot be sent: why, in plain words.
    std::string refusal;
    // Not empty when the text is sent in another form than msk144code's
    // (where msk144code's answer is not defined): why, in plain words.
    std::string note;
    // The named rule that decided the answer where msk144code's behaviour,
    // not the protocol alone, decides it (msk144/rules.cpp); empty otherwise.
    std::string rule;
    // The rule is one of the undefined ones: msk144code's answer for this
    // text is not to be taken (it depends on memory it never set, or decodes
    // to nothing), and this answer, sound, stands in its place.
    bool undefined = false;
};

// The argument is what msk144code would receive as its one argument; at most
// its first msk144_message_limit bytes are read (a leading "$DX" word among
// them is dropped), and a NUL byte ends it.
Msk144Encoding msk144_encode(const std::string& argument);

// The 144 symbols of a payload of 0: a frame that decodes to nothing anyone
// typed, which an encoder's listing must never be taken for.
Msk144Symbols msk144_empty_frame();

// The channel map itself, for a receiver's decoder: a frame's 144 symbols
// are the constant's, with the column of every set payload bit xor'd in
// (bit 0 = the first payload bit, 76 = the last bit of i3).
inline constexpr int msk144_payload_bit_count = 77;
Msk144Symbols msk144_channel_constant();
Msk144Symbols msk144_channel_column(int bit);  // bit in [0, msk144_payload_bit_count)

// Reading 144 channel symbols back. The channel map is affine over GF(2),
// so the symbols are a valid frame exactly when they are in its image, and
// then they give back the payload, and with it the text. Distinct valid
// frames differ in at least 7 symbols (measured from the map), so a frame
// one, two or three symbols off has exactly one nearest valid frame.
inline constexpr int msk144_named_distance = 2;  // differing symbols are named up to this
inline constexpr int msk144_searched_distance = 4;  // the distance is exact up to this

struct Msk144Frame {
    // Symbols between the ones read and the nearest valid frame: 0 for a
    // valid frame; msk144_searched_distance + 1 when it is farther than that.
    int distance = 0;
    // The symbols to change (0 = the first), when distance is 1 to
    // msk144_named_distance.
    std::vector<int> differing;
    // What the frame sends (the nearest frame, for a distance up to
    // msk144_named_distance): its symbols, the text as msk144code's listing
    // shows it, "i3.n3" and the type's name. The name is empty for a payload
    // of a type that msk144code does not send.
    bool sends_known = false;
    Msk144Symbols symbols;
    std::string text;
    std::string type;
    std::string type_name;
};

// A hashed call in the frame is named when calls_from (a message as
// msk144_encode takes it) gives it as a hash too, as msk144code names the
// calls it has seen; otherwise it shows as <...>.
Msk144Frame msk144_read_frame(const Msk144Symbols& symbols, const std::string& calls_from);
