// The beacon on the air: an MSK144 frame as sound, and frames found in a
// recording. Continuous-phase MSK at 2,000 symbols a second, a channel
// symbol 1 the higher tone, 12,000 samples a second. Free of
// operating-system calls; files come and go as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "msk144/msk144.h"

inline constexpr int audio_sample_rate = 12000;
inline constexpr double audio_symbol_rate = 2000.0;
inline constexpr double audio_default_centre_hz = 1500.0;
inline constexpr double audio_default_period_s = 15.0;
// What the modulator accepts: tones inside a sound card's band, a period a
// T/R cycle could have, a clock as far off as a beacon's RC oscillator.
inline constexpr double audio_lowest_centre_hz = 600.0;
inline constexpr double audio_highest_centre_hz = 4000.0;
inline constexpr double audio_shortest_period_s = 1.0;
inline constexpr double audio_longest_period_s = 120.0;
inline constexpr double audio_largest_rate_error_ppm = 20000.0;

struct AudioSignal {
    double centre_hz = audio_default_centre_hz;  // the tones are 500 Hz either side
    double period_s = audio_default_period_s;  // the length of the sound
    // The symbol rate's error: 2,000 * (1 + ppm / 1e6) symbols a second (the
    // tones stay where the radio puts them).
    double rate_error_ppm = 0.0;
};

// Why a signal cannot be made, in plain words; empty when it can.
std::string audio_signal_problem(const AudioSignal& signal);

// The frame repeated without gaps from the first sample on, for the
// signal's period: 16-bit samples at 12 kHz, the phase 0 at the start.
std::vector<int16_t> audio_modulate(const Msk144Symbols& symbols, const AudioSignal& signal);

// A symbol pin as it switched: at time_s (seconds from the start, in order)
// the pin went to level. Before the first change the pin is at its first
// change's level.
struct AudioLevelChange {
    double time_s;
    bool level;
};
// The pin's levels as tones (a high level the higher tone), duration_s long.
std::vector<int16_t> audio_modulate_levels(const std::vector<AudioLevelChange>& changes,
                                           double duration_s, double centre_hz);

// The bytes of a WAV file: 16-bit mono PCM at 12 kHz.
std::string audio_wav_file(const std::vector<int16_t>& samples);

// True when the bytes begin as a RIFF/WAVE (or RF64, Wave64) file does.
bool audio_looks_like_wav(const std::string& bytes);

// What a recording held.
struct AudioFrameReport {
    std::string text;  // as msk144code's listing would show the message
    std::string type;  // "i3.n3"
    std::string type_name;
    Msk144Symbols symbols;  // the frame that sends it
    double start_s = 0;  // the frame's first sample in the recording
    int frames_averaged = 1;  // frames added up for this decode
    double snr_db = 0;  // in 2,500 Hz: the median of the decoded frames', each from its own bits
    double centre_hz = 0;
    // The channel symbols (0 = the first) that came in wrong, on their own
    // hard decisions, in the best frame.
    std::vector<int> wrong_symbols;
};

struct AudioReport {
    double duration_s = 0;
    int source_sample_rate = 0;
    int frames_found = 0;  // frames decoded, or whose sync stood far out of the noise
    int frames_decoded = 0;  // of those, frames that gave a message
    // One entry per distinct message, the best frame of each, strongest first.
    std::vector<AudioFrameReport> messages;
    // The symbol rate the sender keeps, from the spacing of the decoded
    // frames (or of the one frame's symbols), and its error.
    double symbol_rate = 0;
    double rate_error_ppm = 0;
};

// Reads a recording (a WAV file's bytes): any sample rate, 8/16/24/32-bit
// PCM or 32/64-bit float, the first channel, up to 2 minutes. False, with why in err, when
// the bytes are not a recording it can read.
bool audio_read_recording(const std::string& wav_bytes, AudioReport* report, std::string* err);
