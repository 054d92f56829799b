#include "beacon_file.h"

#include <algorithm>

#include "parts.h"

using namespace format_parts;

namespace {

// The kind from the file's first character of text: before a Ctrl-Z, which
// ends an editor's text; none, when there is no text.
bool kind_of(const std::string& bytes, BeaconFileKind* kind)
{
    std::size_t first = 0;
    while (first < bytes.size() && (is_blank(bytes[first]) || bytes[first] == '\n'))
        ++first;
    if (first == bytes.size() || bytes[first] == ctrl_z)
        return false;
    *kind = bytes[first] == ':' ? BeaconFileKind::intel_hex
            : bytes.compare(first, 2, "/*") == 0 || bytes[first] == '#'
                ? BeaconFileKind::c_source
                : BeaconFileKind::include_file;
    return true;
}

}  // namespace

void format_parts::take_frame(const std::vector<uint8_t>& bytes, BeaconFile* file)
{
    std::copy_n(bytes.begin(), frame_byte_count, file->symbols.bytes.begin());
}

BeaconFile read_beacon_file(const std::string& bytes)
{
    BeaconFile file;
    if (!kind_of(bytes, &file.kind)) {
        file.reason = "the file holds no text";
        return file;
    }
    // An include file is read as gpasm reads it, so that the verdict (and a
    // fault's line number) is on what the assembler builds: it reads on past
    // a Ctrl-Z in a comment, and a CR alone ends no line.
    std::vector<Line> lines = lines_of(
        bytes, file.kind == BeaconFileKind::include_file ? LineEnds::assembler : LineEnds::editor);
    for (const Line& line : lines)
        if (line.text.find('\0') != std::string::npos) {
            file.reason = at_line(line.number) + "a NUL byte: not a text file";
            return file;
        }
    if (file.kind == BeaconFileKind::intel_hex)
        read_hex(lines, &file);
    else if (file.kind == BeaconFileKind::c_source)
        read_c_source(lines, &file);
    else
        read_include(lines, &file);
    if (!file.reason.empty()) {
        file.symbols = Msk144Symbols{};
        file.byte_lines.clear();
    }
    return file;
}
