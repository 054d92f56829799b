// The line reader over arbitrary bytes, handed out in blocks whose sizes the
// fuzzer chooses, with an optional read failure at a chosen block.
//
// Input: byte 0 flags (bit 0: a lone LF ends a line; bit 1: a read fails;
// bits 2-7: which read fails), byte 1 the number k of block sizes that
// follow (k mod 64), then k block sizes (1 + byte mod 128), then the data.
// Reads past the listed sizes get as much as the reader asks for.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "platform/portable/line_reader.h"

namespace {

struct Source {
    std::string data;
    std::vector<std::size_t> sizes;
    long fail_call = -1;
    std::size_t delivered = 0;
    long calls = 0;
    bool finished = false;  // gave 0 or a failure
};

long hand_out(void* context, char* buffer, std::size_t size)
{
    Source& s = *static_cast<Source*>(context);
    FUZZ_CHECK(!s.finished);  // never asked again after the end or a failure
    FUZZ_CHECK(size == line_block_size);
    long call = s.calls++;
    if (call == s.fail_call) {
        s.finished = true;
        return -1;
    }
    std::size_t count = s.data.size() - s.delivered;
    if (count > size)
        count = size;
    if (static_cast<std::size_t>(call) < s.sizes.size() && s.sizes[call] < count)
        count = s.sizes[call];
    std::memcpy(buffer, s.data.data() + s.delivered, count);
    s.delivered += count;
    if (count == 0)
        s.finished = true;
    return static_cast<long>(count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    if (size < 2)
        return 0;
    const bool lone_lf = bytes[0] & 1;
    const bool fails = bytes[0] & 2;
    std::size_t k = bytes[1] % 64;
    if (size < 2 + k)
        return 0;
    Source source;
    for (std::size_t i = 0; i < k; ++i)
        source.sizes.push_back(1 + bytes[2 + i] % 128);
    source.data.assign(reinterpret_cast<const char*>(bytes + 2 + k), size - 2 - k);
    if (fails)
        source.fail_call = bytes[0] >> 2;

    LineReader reader;
    bool started = line_reader_start(reader, hand_out, &source, lone_lf);
    FUZZ_CHECK(started == (source.fail_call != 0));

    std::vector<std::string> lines;
    LineRead read;
    for (;;) {
        read = line_reader_next(reader);
        if (read.outcome != ReadOutcome::line)
            break;
        FUZZ_CHECK(read.text.find('\r') == std::string::npos);
        FUZZ_CHECK(read.text.find('\x1a') == std::string::npos);
        if (lone_lf)
            FUZZ_CHECK(read.text.find('\n') == std::string::npos);
        lines.push_back(read.text);
        FUZZ_CHECK(lines.size() <= source.data.size());  // every line costs a byte
    }
    FUZZ_CHECK(read.text.empty());

    // What came in, up to the end of the data or the failure, split by the
    // line rules alone, must be what the reader gave.
    ReferenceLines expected = reference_lines(source.data.substr(0, source.delivered), lone_lf);
    bool failed = source.fail_call >= 0 && source.calls > source.fail_call && !expected.ctrl_z;
    if (!failed && !expected.open_line.empty())
        expected.lines.push_back(expected.open_line);
    FUZZ_CHECK(lines == expected.lines);
    FUZZ_CHECK(read.outcome == (failed ? ReadOutcome::failure : ReadOutcome::end_of_data));
    if (!failed && !expected.ctrl_z)
        FUZZ_CHECK(source.delivered == source.data.size());

    // The end, or the failure, stays for good, and the source is left alone.
    long calls = source.calls;
    for (int i = 0; i < 3; ++i) {
        LineRead again = line_reader_next(reader);
        FUZZ_CHECK(again.outcome == read.outcome);
        FUZZ_CHECK(again.text.empty());
    }
    FUZZ_CHECK(source.calls == calls);
    return 0;
}
