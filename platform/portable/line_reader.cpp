#include "platform/portable/line_reader.h"

namespace {

constexpr char carriage_return = 0x0D;
constexpr char line_feed = 0x0A;
constexpr char ctrl_z = 0x1A;

// Makes sure a byte is available; false at the end of the data or on failure.
bool fill(LineReader& reader)
{
    if (reader.position < reader.length)
        return true;
    if (reader.ended || reader.failed)
        return false;
    long got = reader.source(reader.context, reader.block, line_block_size);
    reader.position = 0;
    reader.length = 0;
    if (got < 0) {
        reader.failed = true;
        return false;
    }
    if (got == 0) {
        reader.ended = true;
        return false;
    }
    reader.length = static_cast<std::size_t>(got);
    return true;
}

}  // namespace

bool line_reader_start(LineReader& reader, BlockSource source, void* context,
                       bool lone_lf_ends_line)
{
    reader = LineReader{};
    reader.source = source;
    reader.context = context;
    reader.lone_lf_ends_line = lone_lf_ends_line;
    fill(reader);
    return !reader.failed;
}

LineRead line_reader_next(LineReader& reader)
{
    std::string line;
    bool gathered = false;
    while (fill(reader)) {
        char byte = reader.block[reader.position++];
        if (byte == ctrl_z) {
            // Nothing after a Ctrl-Z is ever returned.
            reader.ended = true;
            reader.position = reader.length;
            break;
        }
        if (byte == carriage_return) {
            // An LF right after the CR belongs to the same line end, even
            // when it opens the next block.
            if (fill(reader) && reader.block[reader.position] == line_feed)
                ++reader.position;
            return {line, ReadOutcome::line};
        }
        if (byte == line_feed && reader.lone_lf_ends_line)
            return {line, ReadOutcome::line};
        line.push_back(byte);
        gathered = true;
    }
    if (reader.failed)
        return {std::string(), ReadOutcome::failure};
    if (gathered)
        return {line, ReadOutcome::line};
    return {std::string(), ReadOutcome::end_of_data};
}
