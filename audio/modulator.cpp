// The modulator: a level (a channel symbol, or a symbol pin) picks one of two
// tones, and the phase runs on continuously through every change, which at
// a tone spacing of half the symbol rate is MSK.
#include <cmath>
#include <cstdio>

#include "audio.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr double tone_offset_hz = audio_symbol_rate / 4;  // either side of the centre
constexpr double amplitude = 20000;  // a sixth below full scale: no clipping after a filter

std::string number_text(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string audio_signal_problem(const AudioSignal& signal)
{
    if (!(signal.centre_hz >= audio_lowest_centre_hz && signal.centre_hz <= audio_highest_centre_hz))
        return "the centre frequency must be from " + number_text(audio_lowest_centre_hz) +
               " to " + number_text(audio_highest_centre_hz) + " Hz";
    if (!(signal.period_s >= audio_shortest_period_s && signal.period_s <= audio_longest_period_s))
        return "the period must be from " + number_text(audio_shortest_period_s) + " to " +
               number_text(audio_longest_period_s) + " seconds";
    if (!(std::fabs(signal.rate_error_ppm) <= audio_largest_rate_error_ppm))
        return "the symbol rate error must be within " +
               number_text(audio_largest_rate_error_ppm) + " ppm either way";
    return {};
}

std::vector<int16_t> audio_modulate_levels(const std::vector<AudioLevelChange>& changes,
                                           double duration_s, double centre_hz)
{
    std::vector<int16_t> samples;
    if (changes.empty() || !(duration_s > 0))
        return samples;
    const long long count = std::llround(duration_s * audio_sample_rate);
    samples.reserve(static_cast<std::size_t>(count));
    const double dt = 1.0 / audio_sample_rate;
    std::size_t next = 1;  // the next change to reach
    bool level = changes[0].level;
    double phase = 0;  // in cycles, kept below 1
    for (long long n = 0; n < count; ++n) {
        samples.push_back(static_cast<int16_t>(std::lround(amplitude * std::cos(2 * pi * phase))));
        // The phase at the next sample: the integral of the frequency, exact
        // across the changes that fall between the two samples.
        double t = n * dt;
        const double end = t + dt;
        while (next < changes.size() && changes[next].time_s < end) {
            double at = changes[next].time_s > t ? changes[next].time_s : t;
            phase += (at - t) * (centre_hz + (level ? tone_offset_hz : -tone_offset_hz));
            t = at;
            level = changes[next].level;
            ++next;
        }
        phase += (end - t) * (centre_hz + (level ? tone_offset_hz : -tone_offset_hz));
        phase -= std::floor(phase);
    }
    return samples;
}

std::vector<int16_t> audio_modulate(const Msk144Symbols& symbols, const AudioSignal& signal)
{
    if (!audio_signal_problem(signal).empty())
        return {};
    const double rate = audio_symbol_rate * (1 + signal.rate_error_ppm * 1e-6);
    const long long symbol_count = static_cast<long long>(std::ceil(signal.period_s * rate));
    std::vector<AudioLevelChange> changes;
    changes.reserve(static_cast<std::size_t>(symbol_count));
    for (long long g = 0; g < symbol_count; ++g)
        changes.push_back({g / rate, symbols.symbol(static_cast<int>(g % msk144_symbol_count))});
    return audio_modulate_levels(changes, signal.period_s, signal.centre_hz);
}
