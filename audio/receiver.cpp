// The receiver: the recording brought to complex baseband around 1,500 Hz;
// a search of the sync words over time, frequency and symbol rate; then,
// for the strongest candidates, a finer search, a coherent soft decision on
// every frame bit, and the code's decoder, on one frame and on the sum of the
// frames next to it.
#include <algorithm>
#include <cmath>
#include <complex>

#include "audio.h"
#include "frame_code.h"
#include "msk144/msk144.h"
#include "recording.h"

namespace {

using Complex = std::complex<float>;
constexpr double pi = 3.14159265358979323846;
constexpr int samples_per_symbol = audio_sample_rate / static_cast<int>(audio_symbol_rate);
constexpr int frame_samples = frame_bit_count * samples_per_symbol;

// The search: the centre within this of 1,500 Hz, in steps that lose little
// over a sync word; the symbol rate within this of 2,000 a second.
constexpr double widest_offset_hz = 150;
constexpr double offset_step_hz = 15;
constexpr double widest_rate_error = 0.02;
// Candidates tried, strongest sync first, each at least this far from a
// stronger one.
constexpr int candidates_tried = 40;
constexpr int candidate_spacing = frame_samples / 2;
// Frames either side of a candidate added up when it does not decode alone.
constexpr int averaged_either_side = 4;

// A decode is believed when its disagreements with the received bits are few
// and weak: measured on noise, see bench/RESULTS.md.
constexpr int most_hard_errors = 10;
constexpr double largest_cost_share = 0.018;

// A frame is found when its sync words stand this far over the noise: the
// searches' best on noise alone stays under 25 (measured on 60 files).
constexpr double sync_found_level = 30;

// The boundaries (k + 1 for frame bit k) whose bits the sync words fix: the
// last bit of the frame before, the first seven, the second word, and the
// next frame's first word.
struct SyncBoundary {
    int boundary;
    float sign;
};

std::vector<SyncBoundary> sync_boundaries()
{
    const FrameCode& code = frame_code();
    std::vector<SyncBoundary> list;
    for (int m = 0; m <= frame_bit_count + 7; ++m) {
        int k = (m - 1 + frame_bit_count) % frame_bit_count;
        if (frame_bit(code.sync_mask, k))
            list.push_back({m, frame_bit(code.constant, k) ? -1.0f : 1.0f});
    }
    return list;
}

// j^m: the turn that brings boundary m's axis onto the real one.
Complex axis_turn(int m)
{
    switch (m & 3) {
    case 0: return {1, 0};
    case 1: return {0, 1};
    case 2: return {-1, 0};
    default: return {0, -1};
    }
}

// The recording mixed down by the nominal centre and low-passed, so that
// the signal's mirror image, 3 kHz below, is gone.
std::vector<Complex> baseband_of(const std::vector<float>& x)
{
    constexpr int half = 24;
    constexpr double cutoff_hz = 1800;
    std::vector<double> taps(2 * half + 1);
    double sum = 0;
    for (int i = -half; i <= half; ++i) {
        double t = i;
        double sinc = i == 0 ? 2 * cutoff_hz / audio_sample_rate
                             : std::sin(2 * pi * cutoff_hz / audio_sample_rate * t) / (pi * t);
        double window = 0.54 + 0.46 * std::cos(pi * t / half);
        taps[static_cast<std::size_t>(i + half)] = sinc * window;
        sum += sinc * window;
    }
    for (double& tap : taps)
        tap /= sum;
    const std::size_t n = x.size();
    std::vector<Complex> mixed(n);
    const double step = -2 * pi * audio_default_centre_hz / audio_sample_rate;
    for (std::size_t i = 0; i < n; ++i) {
        double phase = std::fmod(step * static_cast<double>(i), 2 * pi);
        mixed[i] = Complex(static_cast<float>(x[i] * std::cos(phase)),
                           static_cast<float>(x[i] * std::sin(phase)));
    }
    std::vector<Complex> out(n);
    for (std::size_t i = 0; i < n; ++i) {
        Complex acc = 0;
        for (int t = -half; t <= half; ++t) {
            long long at = static_cast<long long>(i) + t;
            if (at >= 0 && at < static_cast<long long>(n))
                acc += mixed[static_cast<std::size_t>(at)] *
                       static_cast<float>(taps[static_cast<std::size_t>(t + half)]);
        }
        out[i] = acc;
    }
    return out;
}

// The half-sine matched filter's weights, cos(pi u / 12) at u = n - t for
// the 12 samples n around a time t, by t's fraction in 64ths of a sample.
struct MatchedWeights {
    float w[64][12];
    MatchedWeights()
    {
        for (int f = 0; f < 64; ++f)
            for (int i = 0; i < 12; ++i) {
                double u = (i - 5) - f / 64.0;  // n = floor(t) - 5 + i
                w[f][i] = std::fabs(u) < samples_per_symbol
                              ? static_cast<float>(std::cos(pi * u / (2 * samples_per_symbol)))
                              : 0.0f;
            }
    }
};

const MatchedWeights& matched_weights()
{
    static const MatchedWeights weights;
    return weights;
}

// The matched filter's output at time t (in samples) of a signal turned by
// -offset_hz.
Complex matched_at(const std::vector<Complex>& z, double t, double offset_hz)
{
    const double whole = std::floor(t);
    const int fraction = std::min(63, static_cast<int>((t - whole) * 64));
    const long long first = static_cast<long long>(whole) - 5;
    if (first < 0 || first + 12 > static_cast<long long>(z.size()))
        return 0;
    const float* w = matched_weights().w[fraction];
    Complex acc = 0;
    for (int i = 0; i < 12; ++i)
        acc += z[static_cast<std::size_t>(first + i)] * w[i];
    const double phase = -2 * pi * offset_hz * t / audio_sample_rate;
    return acc * Complex(static_cast<float>(std::cos(phase)), static_cast<float>(std::sin(phase)));
}

struct Candidate {
    int start = 0;  // in samples
    double offset_hz = 0;
    double rate_error = 0;  // the symbol rate is 2,000 * (1 + rate_error)
    double metric = 0;
};

struct WordTerm {
    int delay;  // samples from the word's first boundary
    Complex weight;  // its axis's turn and its sync bit's sign
};

// The largest of values[i - half .. i + half] for every i, and where it is:
// a queue of the places that can still be a window's largest.
void window_maxima(const std::vector<float>& values, int half, std::vector<float>* largest,
                   std::vector<int>* at)
{
    const int n = static_cast<int>(values.size());
    largest->assign(values.size(), 0.0f);
    at->assign(values.size(), 0);
    std::vector<int> queue(values.size());
    int head = 0, tail = 0;
    for (int j = 0; j < n + half; ++j) {
        if (j < n) {
            while (tail > head && values[static_cast<std::size_t>(queue[static_cast<std::size_t>(tail - 1)])] <=
                                      values[static_cast<std::size_t>(j)])
                --tail;
            queue[static_cast<std::size_t>(tail++)] = j;
        }
        const int i = j - half;
        if (i < 0)
            continue;
        while (queue[static_cast<std::size_t>(head)] < i - half)
            ++head;
        (*largest)[static_cast<std::size_t>(i)] = values[static_cast<std::size_t>(queue[static_cast<std::size_t>(head)])];
        (*at)[static_cast<std::size_t>(i)] = queue[static_cast<std::size_t>(head)];
    }
}

// The coarse search: the three sync words' matched outputs at whole samples,
// every other sample, for each offset; the second and third words where
// the candidate rate puts them.
std::vector<Candidate> coarse_candidates(const std::vector<Complex>& z, double* noise_power)
{
    const std::vector<SyncBoundary> sync = sync_boundaries();
    const long long n = static_cast<long long>(z.size());
    std::vector<float> best(static_cast<std::size_t>(n), 0.0f);
    std::vector<float> best_offset(static_cast<std::size_t>(n), 0.0f);
    std::vector<float> best_rate(static_cast<std::size_t>(n), 0.0f);
    std::vector<float> powers;
    const int widest_shift = static_cast<int>(std::ceil(widest_rate_error * 56 * samples_per_symbol));
    const int widest_third = static_cast<int>(std::ceil(widest_rate_error * frame_samples));
    // Each word's boundaries as delays from its first, with their turns and signs.
    std::vector<WordTerm> word_one, word_two;
    for (const SyncBoundary& b : sync) {
        const Complex weight = axis_turn(b.boundary) * b.sign;
        if (b.boundary <= 7)
            word_one.push_back({b.boundary * samples_per_symbol, weight});
        else if (b.boundary >= 56 && b.boundary <= 63)
            word_two.push_back({(b.boundary - 56) * samples_per_symbol, weight});
    }
    std::vector<float> second_max, third_max;
    std::vector<int> second_at, third_at;
    std::vector<Complex> matched(static_cast<std::size_t>(n));
    for (long long i = 0; i < n; ++i)
        matched[static_cast<std::size_t>(i)] = matched_at(z, static_cast<double>(i), 0);
    for (long long i = 0; i < n; i += 7)
        powers.push_back(std::norm(matched[static_cast<std::size_t>(i)]));
    std::vector<Complex> m(static_cast<std::size_t>(n));
    for (double offset = -widest_offset_hz; offset <= widest_offset_hz + 1e-9; offset += offset_step_hz) {
        // Turned by -offset: a phasor stepped along, renewed now and then
        // so that its rounding does not add up.
        const double step = -2 * pi * offset / audio_sample_rate;
        std::complex<double> turn = 1, by(std::cos(step), std::sin(step));
        for (long long i = 0; i < n; ++i) {
            if (i % 1024 == 0)
                turn = std::polar(1.0, std::fmod(step * static_cast<double>(i), 2 * pi));
            m[static_cast<std::size_t>(i)] = matched[static_cast<std::size_t>(i)] *
                                             Complex(static_cast<float>(turn.real()), static_cast<float>(turn.imag()));
            turn *= by;
        }
        // The words' sums at a start s: word 1 from boundary 0, word 2 from
        // boundary 56 (and word 3, a frame on, as word 1).
        std::vector<float> first(static_cast<std::size_t>(n)), second(static_cast<std::size_t>(n));
        for (long long s = 0; s < n; ++s) {
            Complex one = 0, two = 0;
            for (const WordTerm& t : word_one)
                if (s + t.delay < n)
                    one += m[static_cast<std::size_t>(s + t.delay)] * t.weight;
            for (const WordTerm& t : word_two)
                if (s + t.delay < n)
                    two += m[static_cast<std::size_t>(s + t.delay)] * t.weight;
            first[static_cast<std::size_t>(s)] = std::norm(one);
            second[static_cast<std::size_t>(s)] = std::norm(two);
        }
        // The second and third words wherever the rate puts them, each at
        // its strongest: the third, a frame on, gives the rate.
        window_maxima(second, widest_shift, &second_max, &second_at);
        window_maxima(first, widest_third, &third_max, &third_at);
        for (long long s = 0; s < n; s += 2) {
            const std::size_t at2 = static_cast<std::size_t>(s + 56 * samples_per_symbol);
            const std::size_t at3 = static_cast<std::size_t>(s + frame_samples);
            float total = first[static_cast<std::size_t>(s)];
            double rate = 0;
            if (at2 < static_cast<std::size_t>(n)) {
                total += second_max[at2];
                const int shift = second_at[at2] - static_cast<int>(at2);
                rate = -shift / (56.0 * samples_per_symbol + shift);
            }
            if (at3 < static_cast<std::size_t>(n)) {
                total += third_max[at3];
                const int shift = third_at[at3] - static_cast<int>(at3);
                rate = -shift / static_cast<double>(frame_samples + shift);
            }
            if (total > best[static_cast<std::size_t>(s)]) {
                best[static_cast<std::size_t>(s)] = total;
                best_offset[static_cast<std::size_t>(s)] = static_cast<float>(offset);
                best_rate[static_cast<std::size_t>(s)] = static_cast<float>(rate);
            }
        }
    }
    std::nth_element(powers.begin(), powers.begin() + static_cast<long>(powers.size() / 2), powers.end());
    // The median of an exponential is ln 2 of its mean.
    *noise_power = powers.empty() ? 1.0 : powers[powers.size() / 2] / std::log(2.0);

    std::vector<Candidate> all;
    for (long long s = 0; s < n; s += 2)
        all.push_back({static_cast<int>(s), best_offset[static_cast<std::size_t>(s)],
                       best_rate[static_cast<std::size_t>(s)], best[static_cast<std::size_t>(s)]});
    std::sort(all.begin(), all.end(),
              [](const Candidate& a, const Candidate& b) { return a.metric > b.metric; });
    std::vector<Candidate> chosen;
    for (const Candidate& c : all) {
        bool near = false;
        for (const Candidate& k : chosen)
            if (std::abs(k.start - c.start) < candidate_spacing) {
                near = true;
                break;
            }
        if (!near)
            chosen.push_back(c);
        if (static_cast<int>(chosen.size()) == candidates_tried)
            break;
    }
    return chosen;
}

// One frame, refined: its start to a fraction of a sample, its rate, its
// offset, its phase, and the soft bits.
struct Frame {
    double start = 0;
    double offset_hz = 0;
    double rate_error = 0;
    double sync_snr = 0;  // the sync words' energy over the noise's
    float soft[frame_bit_count]{};
};

double boundary_time(double start, double rate_error, int m)
{
    return start + m * samples_per_symbol / (1 + rate_error);
}

// The sync words' coherent sum for a start, rate and offset.
Complex sync_sum(const std::vector<Complex>& z, const std::vector<SyncBoundary>& sync,
                 double start, double rate_error, double offset_hz)
{
    Complex acc = 0;
    for (const SyncBoundary& b : sync)
        acc += matched_at(z, boundary_time(start, rate_error, b.boundary), offset_hz) *
               axis_turn(b.boundary) * b.sign;
    return acc;
}

Frame refine(const std::vector<Complex>& z, const Candidate& c, double noise_power, double start_range,
             double rate_range, double offset_range)
{
    static const std::vector<SyncBoundary> sync = sync_boundaries();
    const std::size_t count = sync.size();
    double best_start = c.start, best_rate = c.rate_error, best_offset = c.offset_hz;
    double best_value = -1;
    std::vector<Complex> unturned(count);
    std::vector<Complex> turns;
    if (offset_range > 0) {
        // The offset first, at the coarse start and rate: the three words'
        // spread over 76 ms tells it to a fraction of a hertz, and the
        // boundaries inside each word keep it from repeating every 250 Hz
        // (the words' spacing).
        for (std::size_t i = 0; i < count; ++i)
            unturned[i] = matched_at(z, boundary_time(best_start, best_rate, sync[i].boundary), 0) *
                          axis_turn(sync[i].boundary) * sync[i].sign;
        for (double f = -offset_range; f <= offset_range + 1e-9; f += 0.5) {
            Complex acc = 0;
            for (std::size_t i = 0; i < count; ++i)
                acc += unturned[i] * std::polar(1.0f, static_cast<float>(-2 * pi * f *
                                                    boundary_time(0, best_rate, sync[i].boundary) /
                                                    audio_sample_rate));
            if (std::norm(acc) > best_value) {
                best_value = std::norm(acc);
                best_offset = f;
            }
        }
    }
    for (int round = 0; round < 2; ++round) {
        // Round 0 over the coarse search's cell, round 1 around its best.
        const double rate_step = round == 0 ? 2.5e-4 : 5e-5;
        const double start_step = round == 0 ? 0.25 : 0.0625;
        const double offset_step = round == 0 ? 0.5 : 0.1;
        const double rates = round == 0 ? rate_range : 2.5e-4;
        const double starts = round == 0 ? start_range : 0.25;
        const double offsets = round == 0 ? 1.5 : 0.5;
        const double start_centre = best_start, rate_centre = best_rate, offset_centre = best_offset;
        const int offset_count = static_cast<int>(std::lround(2 * offsets / offset_step)) + 1;
        for (double r = rate_centre - rates; r <= rate_centre + rates + 1e-12; r += rate_step) {
            if (std::fabs(r) > widest_rate_error)
                continue;
            // The offsets' turns at each sync boundary, from the frame's start.
            turns.resize(count * static_cast<std::size_t>(offset_count));
            for (int o = 0; o < offset_count; ++o) {
                const double f = offset_centre - offsets + o * offset_step;
                for (std::size_t i = 0; i < count; ++i)
                    turns[static_cast<std::size_t>(o) * count + i] =
                        std::polar(1.0f, static_cast<float>(-2 * pi * f * boundary_time(0, r, sync[i].boundary) /
                                                            audio_sample_rate));
            }
            for (double s = start_centre - starts; s <= start_centre + starts + 1e-9; s += start_step) {
                for (std::size_t i = 0; i < count; ++i)
                    unturned[i] = matched_at(z, boundary_time(s, r, sync[i].boundary), 0) *
                                  axis_turn(sync[i].boundary) * sync[i].sign;
                for (int o = 0; o < offset_count; ++o) {
                    Complex acc = 0;
                    const Complex* t = &turns[static_cast<std::size_t>(o) * count];
                    for (std::size_t i = 0; i < count; ++i)
                        acc += unturned[i] * t[i];
                    double value = std::norm(acc);
                    if (value > best_value) {
                        best_value = value;
                        best_start = s;
                        best_rate = r;
                        best_offset = offset_centre - offsets + o * offset_step;
                    }
                }
            }
        }
    }
    // The start between the last round's steps: the peak of a parabola
    // through the sync's energy there and a step either side.
    {
        const double h = 0.0625;
        auto energy = [&](double start) {
            return std::norm(sync_sum(z, sync, start, best_rate, best_offset));
        };
        const double before = energy(best_start - h), at = energy(best_start),
                     after = energy(best_start + h);
        const double curve = before - 2 * at + after;
        if (curve < 0)
            best_start += std::clamp(0.5 * h * (before - after) / curve, -h, h);
    }
    Frame frame;
    frame.start = best_start;
    frame.rate_error = best_rate;
    frame.offset_hz = best_offset;
    const Complex sum = sync_sum(z, sync, best_start, best_rate, best_offset);
    frame.sync_snr = std::norm(sum) / (static_cast<double>(sync.size()) * noise_power);
    const Complex unturn = std::conj(sum) / std::abs(sum == Complex(0) ? Complex(1) : sum);
    for (int k = 0; k < frame_bit_count; ++k) {
        Complex m = matched_at(z, boundary_time(best_start, best_rate, k + 1), best_offset);
        frame.soft[k] = (m * axis_turn(k + 1) * unturn).real();
    }
    return frame;
}

struct Decoded {
    bool ok = false;
    Msk144Frame message;
    FrameBits bits{};
    double snr_db = 0;
};

// The code's decoder on soft bits, and the checks that keep noise out.
Decoded decode_soft(const float soft[frame_bit_count])
{
    Decoded out;
    FrameDecode d = decode_frame_bits(soft);
    double total = 0;
    for (int k = 0; k < frame_bit_count; ++k)
        total += std::fabs(soft[k]);
    if (d.hard_errors > most_hard_errors || total <= 0 || d.cost / total > largest_cost_share)
        return out;
    Msk144Symbols symbols = symbols_of_frame_bits(d.bits);
    out.message = msk144_read_frame(symbols, "");
    if (out.message.distance != 0 || !out.message.sends_known || out.message.type_name.empty() ||
        symbols == msk144_empty_frame())
        return out;
    out.ok = true;
    out.bits = d.bits;
    // The signal's amplitude and the noise's spread in the soft bits; a soft
    // bit's signal-to-noise ratio is 2 Es/N0, and Es/N0 is the SNR in
    // 2,500 Hz times 2,500 / 2,000.
    double amplitude = 0;
    for (int k = 0; k < frame_bit_count; ++k)
        amplitude += frame_bit(d.bits, k) ? -soft[k] : soft[k];
    amplitude /= frame_bit_count;
    double spread = 0;
    for (int k = 0; k < frame_bit_count; ++k) {
        double e = soft[k] - (frame_bit(d.bits, k) ? -amplitude : amplitude);
        spread += e * e;
    }
    spread /= frame_bit_count - 1;
    double es_n0 = amplitude * amplitude / (2 * std::max(spread, 1e-12));
    out.snr_db = 10 * std::log10(std::max(es_n0 * audio_symbol_rate / 2500, 1e-3));
    return out;
}

// The channel symbols that the frame's own tone decisions got wrong: each
// symbol judged alone, by which way the phase turned across it.
std::vector<int> wrong_symbols(const std::vector<Complex>& z, const Frame& frame, const FrameBits& bits)
{
    Msk144Symbols sent = symbols_of_frame_bits(bits);
    std::vector<int> wrong;
    Complex before = matched_at(z, boundary_time(frame.start, frame.rate_error, 0), frame.offset_hz);
    for (int k = 0; k < frame_bit_count; ++k) {
        Complex after = matched_at(z, boundary_time(frame.start, frame.rate_error, k + 1), frame.offset_hz);
        // A 1 turns the phase by +90 degrees, a 0 by -90. A symbol with an
        // end outside the recording is not judged.
        bool one = (after * std::conj(before)).imag() > 0;
        bool judged = before != Complex(0) && after != Complex(0);
        if (judged && one != sent.symbol(k))
            wrong.push_back(k);
        before = after;
    }
    return wrong;
}

struct Found {
    Frame frame;
    Decoded decoded;
    int averaged = 1;
};

// The train of frames that each decoded message's first frame belongs to,
// walked from it both ways to the ends of the recording, each step from the
// last frame that stood out: the frames the candidates left, found and
// decoded (the same message alone), for the counts and for the rate.
void walk_trains(const std::vector<Complex>& z, double noise_power, std::vector<Found>* found,
                 AudioReport* report)
{
    std::vector<std::string> walked_texts;
    const std::size_t seeds = found->size();
    for (std::size_t i = 0; i < seeds; ++i) {
        const Found seed = (*found)[i];
        const std::string& text = seed.decoded.message.text;
        if (std::find(walked_texts.begin(), walked_texts.end(), text) != walked_texts.end())
            continue;
        walked_texts.push_back(text);
        const double period = frame_samples / (1 + seed.frame.rate_error);
        for (int direction : {-1, 1}) {
            double last = seed.frame.start;  // the last frame that stood out
            int since = 0;  // frames since it
            for (;;) {
                ++since;
                const double at = last + direction * since * period;
                if (at < -samples_per_symbol || at + frame_samples > static_cast<double>(z.size()))
                    break;
                bool known = false;
                for (const Found& f : *found)
                    if (std::fabs(f.frame.start - at) < 3 && f.decoded.message.text == text)
                        known = true;
                if (known) {
                    last = at;
                    since = 0;
                    continue;
                }
                Candidate step{static_cast<int>(std::lround(at)), seed.frame.offset_hz,
                               seed.frame.rate_error, 0};
                Frame frame = refine(z, step, noise_power, 1, 0, 0);
                Decoded decoded = decode_soft(frame.soft);
                const bool same = decoded.ok && decoded.message.text == text;
                if (same || frame.sync_snr > sync_found_level) {
                    ++report->frames_found;
                    last = frame.start;
                    since = 0;
                }
                if (same) {
                    ++report->frames_decoded;
                    found->push_back({frame, decoded, 1});
                }
            }
        }
    }
}

}  // namespace

bool audio_read_recording(const std::string& wav_bytes, AudioReport* report, std::string* err)
{
    Recording recording;
    if (!load_recording(wav_bytes, &recording, err))
        return false;
    *report = AudioReport{};
    report->source_sample_rate = recording.source_rate;
    report->duration_s = static_cast<double>(recording.samples.size()) / audio_sample_rate;
    const std::vector<Complex> z = baseband_of(recording.samples);

    double noise_power = 1;
    std::vector<Candidate> candidates = coarse_candidates(z, &noise_power);
    std::vector<Found> found;
    for (const Candidate& c : candidates) {
        Frame frame = refine(z, c, noise_power, 2, 1.5e-3, widest_offset_hz + offset_step_hz);
        const bool strong_sync = frame.sync_snr > sync_found_level;
        Decoded decoded = decode_soft(frame.soft);
        int averaged = 1;
        if (!decoded.ok) {
            // The frames either side, where this one's rate puts them, each
            // refined a little and turned by its own sync words.
            const double period = frame_samples / (1 + frame.rate_error);
            std::vector<Frame> sides;
            for (int k = -averaged_either_side; k <= averaged_either_side; ++k) {
                if (k == 0)
                    continue;
                Candidate side{static_cast<int>(std::lround(frame.start + k * period)), frame.offset_hz,
                               frame.rate_error, 0};
                if (side.start < 0 || side.start + frame_samples > static_cast<int>(z.size()))
                    continue;
                sides.push_back(refine(z, side, noise_power, 1, 0, 0));
            }
            std::sort(sides.begin(), sides.end(),
                      [&](const Frame& a, const Frame& b) {
                          return std::fabs(a.start - frame.start) < std::fabs(b.start - frame.start);
                      });
            float sum[frame_bit_count];
            std::copy(frame.soft, frame.soft + frame_bit_count, sum);
            int added = 1;
            for (const Frame& f : sides) {
                for (int k = 0; k < frame_bit_count; ++k)
                    sum[k] += f.soft[k];
                ++added;
                if (added == 3 || added == 5 || added == 2 * averaged_either_side + 1) {
                    decoded = decode_soft(sum);
                    if (decoded.ok) {
                        averaged = added;
                        break;
                    }
                }
            }
        }
        if (strong_sync || decoded.ok)
            ++report->frames_found;
        if (!decoded.ok)
            continue;
        ++report->frames_decoded;
        found.push_back({frame, decoded, averaged});
    }
    if (found.empty())
        return true;
    walk_trains(z, noise_power, &found, report);

    // One report per message: its strongest frame, the messages with the
    // most frames first.
    std::vector<std::pair<std::string, int>> counts;
    for (const Found& f : found) {
        auto it = std::find_if(counts.begin(), counts.end(),
                               [&](const auto& p) { return p.first == f.decoded.message.text; });
        if (it == counts.end())
            counts.push_back({f.decoded.message.text, 1});
        else
            ++it->second;
    }
    std::stable_sort(counts.begin(), counts.end(),
                     [](const auto& a, const auto& b) { return a.second > b.second; });
    for (const auto& entry : counts) {
        const Found* strongest = nullptr;
        std::vector<const Found*> frames;
        for (const Found& f : found)
            if (f.decoded.message.text == entry.first) {
                frames.push_back(&f);
                if (!strongest || f.decoded.snr_db > strongest->decoded.snr_db)
                    strongest = &f;
            }
        AudioFrameReport r;
        r.text = strongest->decoded.message.text;
        r.type = strongest->decoded.message.type;
        r.type_name = strongest->decoded.message.type_name;
        r.symbols = strongest->decoded.message.symbols;
        // (A frame may start a fraction of a sample before the recording.)
        r.start_s = std::max(0.0, strongest->frame.start / audio_sample_rate);
        r.frames_averaged = strongest->averaged;
        // The SNR of the message: the median of its frames' (the best
        // frame's alone flatters a steady signal).
        std::vector<double> snrs;
        for (const Found* f : frames)
            snrs.push_back(f->decoded.snr_db);
        std::nth_element(snrs.begin(), snrs.begin() + static_cast<long>(snrs.size() / 2), snrs.end());
        r.snr_db = snrs[snrs.size() / 2];
        r.centre_hz = audio_default_centre_hz + strongest->frame.offset_hz;
        r.wrong_symbols = wrong_symbols(z, strongest->frame, strongest->decoded.bits);
        report->messages.push_back(r);

        if (report->symbol_rate == 0) {
            // The rate from the frames' spacing: a straight line through
            // their starts against their numbers, when they span more than
            // one frame; the one frame's own rate otherwise. Each start is
            // found again at the frames' median rate, so that a frame whose
            // own rate came out off (one at an end of the recording, short
            // of a sync word) is not off in its start for it.
            std::vector<double> rates;
            for (const Found* f : frames)
                rates.push_back(f->frame.rate_error);
            std::nth_element(rates.begin(), rates.begin() + static_cast<long>(rates.size() / 2),
                             rates.end());
            double rate_error = rates[rates.size() / 2];
            const double period = frame_samples / (1 + rate_error);
            const double first = strongest->frame.start;
            double sn = 0, sk = 0, ss = 0, skk = 0, sks = 0;
            long long lowest = 0, highest = 0;
            // Frames whose sync words reach the recording's first or last
            // samples, where the low-pass filter ran short of input, are
            // left out when others are there.
            const double edge = 30;
            auto inside = [&](const Found* f) {
                return f->frame.start >= edge &&
                       boundary_time(f->frame.start, rate_error, frame_bit_count + 8) + edge <=
                           static_cast<double>(z.size());
            };
            const long long inside_count = std::count_if(frames.begin(), frames.end(), inside);
            for (const Found* f : frames) {
                if (inside_count >= 2 && !inside(f))
                    continue;
                const Candidate again{static_cast<int>(std::lround(f->frame.start)), f->frame.offset_hz,
                                      rate_error, 0};
                const double at = refine(z, again, noise_power, 1, 0, 0).start;
                long long k = std::llround((at - first) / period);
                lowest = std::min(lowest, k);
                highest = std::max(highest, k);
                sn += 1;
                sk += static_cast<double>(k);
                ss += at;
                skk += static_cast<double>(k) * static_cast<double>(k);
                sks += static_cast<double>(k) * at;
            }
            if (highest > lowest) {
                double slope = (sn * sks - sk * ss) / (sn * skk - sk * sk);
                // Frames whose spacing disagrees with their own symbols'
                // timing are not one sender's: the frame's own rate then.
                double fitted = frame_samples / slope - 1;
                if (std::fabs(fitted - rate_error) < 2e-3)
                    rate_error = fitted;
            }
            report->rate_error_ppm = rate_error * 1e6;
            report->symbol_rate = audio_symbol_rate * (1 + rate_error);
        }
    }
    return true;
}
