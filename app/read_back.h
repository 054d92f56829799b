// Reading a beacon back: which message an include file or a HEX file sends,
// and whether its 144 symbols are an intact frame. Nothing is written and no
// encoder runs.
#pragma once

#include <string>

#include "services.h"

struct ReadBack {
    int exit_code = 1;  // 0 for a valid frame
    std::string report;  // what the frame is and sends, for standard output
    std::string reason;  // why the file gives no frame at all, for standard error
};

ReadBack read_back(RunServices& io, const std::string& file_name);
