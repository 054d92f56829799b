#include "beacon_file.h"

#include <algorithm>

#include "parts.h"

using namespace format_parts;

namespace {

// A NUL in the lines a reader reads: the file is no text file.
bool holds_nul(const std::vector<Line>& lines, BeaconFile* file)
{
    for (const Line& line : lines)
        if (line.text.find('\0') != std::string::npos) {
            file->reason = at_line(line.number) + "a NUL byte: not a text file";
            return true;
        }
    return false;
}

}  // namespace

void format_parts::take_frame(const std::vector<uint8_t>& bytes, BeaconFile* file)
{
    std::copy_n(bytes.begin(), frame_byte_count, file->symbols.bytes.begin());
}

BeaconFile read_beacon_file(const std::string& bytes)
{
    BeaconFile file;
    std::vector<Line> lines = lines_of(bytes);
    if (holds_nul(lines, &file))
        return file;
    std::string first;
    for (const Line& line : lines)
        if (!(first = without_blanks_tabs_returns(line.text)).empty())
            break;
    if (first.empty()) {
        file.reason = "the file holds no text";
        return file;
    }
    file.kind = first[0] == ':'                               ? BeaconFileKind::intel_hex
                : first.rfind("/*", 0) == 0 || first[0] == '#' ? BeaconFileKind::c_source
                                                                : BeaconFileKind::include_file;
    // An include file is read as gpasm reads it, so that the verdict is on
    // what the assembler builds.
    if (file.kind == BeaconFileKind::intel_hex)
        read_hex(lines, &file);
    else if (file.kind == BeaconFileKind::c_source)
        read_c_source(lines, &file);
    else {
        // gpasm reads on past a Ctrl-Z in a comment, so the NUL check is
        // made again on what it reads.
        std::vector<Line> source = lines_of(bytes, LineEnds::assembler);
        if (holds_nul(source, &file))
            return file;
        read_include(source, &file);
    }
    if (!file.reason.empty()) {
        file.symbols = Msk144Symbols{};
        file.byte_lines.clear();
    }
    return file;
}
