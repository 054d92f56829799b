// What the fuzz targets share: a property check that stops the run with a
// crash report libFuzzer keeps, and the line rules of the text files written
// down a second time, plainly, to compare the real reader with.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#define FUZZ_CHECK(condition)                                                          \
    do {                                                                               \
        if (!(condition)) {                                                            \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__,  \
                         #condition);                                                  \
            std::abort();                                                              \
        }                                                                              \
    } while (0)

// The lines a reader must give for data that it is handed whole: CR, CR LF
// and (when lone_lf_ends_line) a lone LF end a line; a Ctrl-Z ends the data
// for good; a last line without a line end still counts when it holds bytes.
struct ReferenceLines {
    std::vector<std::string> lines;
    std::string open_line;  // bytes after the last line end (not yet a line)
    bool ctrl_z = false;    // the data ended at a Ctrl-Z
};

inline ReferenceLines reference_lines(const std::string& data, bool lone_lf_ends_line)
{
    ReferenceLines out;
    std::string line;
    for (std::size_t i = 0; i < data.size(); ++i) {
        char byte = data[i];
        if (byte == '\x1a') {
            out.ctrl_z = true;
            break;
        }
        if (byte == '\r') {
            out.lines.push_back(line);
            line.clear();
            if (i + 1 < data.size() && data[i + 1] == '\n')
                ++i;
        } else if (byte == '\n' && lone_lf_ends_line) {
            out.lines.push_back(line);
            line.clear();
        } else {
            line.push_back(byte);
        }
    }
    out.open_line = line;
    return out;
}
