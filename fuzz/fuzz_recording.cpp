// The recording reader on any bytes: a WAV header of any shape, any sample
// format and rate, any samples. It refuses with a reason or reports, and
// what it reports holds together: never more frames decoded than found, a
// message for every decode, a rate within the search, and every wrong
// symbol one of the frame's.
#include <cstdint>
#include <string>

#include "check.h"
#include "audio/audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    std::string data(reinterpret_cast<const char*>(bytes), size);
    AudioReport report;
    std::string err;
    if (!audio_read_recording(data, &report, &err)) {
        FUZZ_CHECK(!err.empty());
        return 0;
    }
    FUZZ_CHECK(err.empty());
    FUZZ_CHECK(report.duration_s > 0 && report.source_sample_rate > 0);
    FUZZ_CHECK(report.frames_decoded >= 0 && report.frames_decoded <= report.frames_found);
    FUZZ_CHECK(report.messages.empty() == (report.frames_decoded == 0));
    // The rate is one the search covers (2 % either way), or none.
    FUZZ_CHECK(report.messages.empty() ? report.symbol_rate == 0
                                       : report.rate_error_ppm >= -20001 && report.rate_error_ppm <= 20001);
    for (const AudioFrameReport& m : report.messages) {
        FUZZ_CHECK(!m.text.empty() && !m.type.empty());
        FUZZ_CHECK(m.start_s >= 0 && m.start_s < report.duration_s);
        for (int symbol : m.wrong_symbols)
            FUZZ_CHECK(symbol >= 0 && symbol < 144);
    }
    return 0;
}
