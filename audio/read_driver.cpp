// Reads the WAV files named on its command line and prints, one line each:
// the file, the processor seconds the reading took, frames found and decoded, then per message
// its text, type, SNR, centre, averaged frames and wrong symbols, and the
// symbol rate. For the benchmark and the tests; the program's own reader is
// --read.
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/audio.h"
#include "msk144/msk144.h"

int main(int argc, char** argv)
{
    // --modulate FILE MESSAGE CENTRE PPM: writes the message's signal.
    if (argc == 6 && std::string(argv[1]) == "--modulate") {
        AudioSignal signal;
        signal.centre_hz = std::stod(argv[4]);
        signal.rate_error_ppm = std::stod(argv[5]);
        Msk144Encoding encoding = msk144_encode(argv[3]);
        if (!encoding.refusal.empty())
            return 1;
        std::string wav = audio_wav_file(audio_modulate(encoding.symbols, signal));
        std::ofstream(argv[2], std::ios::binary).write(wav.data(), static_cast<std::streamsize>(wav.size()));
        return wav.empty();
    }
    // --levels FILE OUT CENTRE: a symbol pin's trace, lines of "seconds level",
    // turned into sound by the modulator, to the trace's last change.
    if (argc == 5 && std::string(argv[1]) == "--levels") {
        std::ifstream in(argv[2]);
        std::vector<AudioLevelChange> changes;
        double time = 0;
        int level = 0;
        while (in >> time >> level)
            changes.push_back({time, level != 0});
        if (changes.empty())
            return 1;
        std::string wav = audio_wav_file(
            audio_modulate_levels(changes, changes.back().time_s, std::stod(argv[4])));
        std::ofstream(argv[3], std::ios::binary).write(wav.data(), static_cast<std::streamsize>(wav.size()));
        return wav.empty();
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        AudioReport report;
        std::string err;
        // Processor time, not wall time: what one core spends, however
        // busy the machine is.
        std::clock_t begin = std::clock();
        bool ok = audio_read_recording(bytes, &report, &err);
        double seconds = static_cast<double>(std::clock() - begin) / CLOCKS_PER_SEC;
        if (!ok) {
            std::printf("%s\terror\t%s\n", argv[i], err.c_str());
            status = 1;
            continue;
        }
        std::printf("%s\t%.3f\t%d\t%d", argv[i], seconds, report.frames_found, report.frames_decoded);
        for (const AudioFrameReport& m : report.messages)
            std::printf("\t%s|%s|%.1f|%.1f|%d|%zu|%.3f", m.text.c_str(), m.type.c_str(), m.snr_db,
                        m.centre_hz, m.frames_averaged, m.wrong_symbols.size(), m.start_s);
        if (!report.messages.empty())
            std::printf("\trate=%.4f\tppm=%.1f", report.symbol_rate, report.rate_error_ppm);
        std::printf("\n");
    }
    return status;
}
