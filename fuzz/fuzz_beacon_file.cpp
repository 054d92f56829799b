// The beacon file reader on any bytes, and the frame reader on what it
// finds. A file gives a frame or a fault, never both; a fault quotes the
// file only in printable characters; a frame's include file, written again
// by the run's own writer, reads back the same; a frame one or two symbols
// off names symbols whose change gives a valid frame that reads back whole.
#include <cstdint>
#include <string>
#include <vector>

#include "check.h"
#include "app/formats/beacon_file.h"
#include "app/formats/formats.h"
#include "msk144/msk144.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    std::string data(reinterpret_cast<const char*>(bytes), size);
    BeaconFile file = read_beacon_file(data);
    if (!file.reason.empty()) {
        FUZZ_CHECK(file.symbols == Msk144Symbols{} && file.byte_lines.empty());
        for (char c : file.reason)
            FUZZ_CHECK(c >= 0x20 && c < 0x7F);
        return 0;
    }
    FUZZ_CHECK(file.byte_lines.size() == static_cast<std::size_t>(frame_byte_count));
    for (int line : file.byte_lines)
        FUZZ_CHECK(line >= 1 && static_cast<std::size_t>(line) <= size);
    FUZZ_CHECK(file.kind == BeaconFileKind::include_file || !file.has_message);

    if (file.kind == BeaconFileKind::include_file) {
        BeaconFile again =
            read_beacon_file(include_bytes(include_lines(file.message, file.symbols)));
        FUZZ_CHECK(again.reason.empty());
        FUZZ_CHECK(again.symbols == file.symbols);
        FUZZ_CHECK(again.has_message && again.message == file.message);
    }

    Msk144Frame frame = msk144_read_frame(file.symbols, file.message);
    FUZZ_CHECK(frame.distance >= 0 && frame.distance <= msk144_searched_distance + 1);
    FUZZ_CHECK(frame.sends_known == (frame.distance <= msk144_named_distance));
    if (!frame.sends_known)
        return 0;
    FUZZ_CHECK(frame.differing.size() == static_cast<std::size_t>(frame.distance));
    Msk144Symbols mended = file.symbols;
    for (int j : frame.differing)
        mended.set_symbol(j, !mended.symbol(j));
    FUZZ_CHECK(mended == frame.symbols);
    Msk144Frame valid = msk144_read_frame(frame.symbols, file.message);
    FUZZ_CHECK(valid.distance == 0 && valid.text == frame.text && valid.type == frame.type);
    return 0;
}
