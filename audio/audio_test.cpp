// The modulator and the receiver against each other, with noise of a fixed
// seed, in every sample format a recording comes in; the frame code's
// decoder on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "audio.h"
#include "dr_wav.h"
#include "frame_code.h"
#include "msk144/msk144.h"

namespace {

const char* const message = "CQ K1ABC FN42";

Msk144Symbols symbols_of(const std::string& text)
{
    return msk144_encode(text).symbols;
}

// The samples with white Gaussian noise for an SNR in 2,500 Hz.
std::vector<float> with_noise(const std::vector<int16_t>& clean, double snr_db, unsigned seed,
                              double scale = 0.25)
{
    double power = 0;
    for (int16_t s : clean)
        power += (s * scale) * (s * scale);
    power /= static_cast<double>(clean.size());
    const double n0 = power / (2500 * std::pow(10, snr_db / 10));
    std::normal_distribution<double> noise(0, std::sqrt(n0 * audio_sample_rate / 2));
    std::mt19937 random(seed);
    std::vector<float> out(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i)
        out[i] = static_cast<float>((clean[i] * scale + noise(random)) / 32768);
    return out;
}

// A WAV file of float samples as some other program writes it: a format,
// a sample rate and a channel count, the signal in the first channel.
std::string wav_of(const std::vector<float>& samples, drwav_uint32 rate, drwav_uint16 channels,
                   drwav_uint32 format, drwav_uint16 bits)
{
    drwav_data_format f{};
    f.container = drwav_container_riff;
    f.format = format;
    f.channels = channels;
    f.sampleRate = rate;
    f.bitsPerSample = bits;
    std::vector<float> frames(samples.size() * channels, 0.0f);
    for (std::size_t i = 0; i < samples.size(); ++i)
        frames[i * channels] = samples[i];
    // In the file's own sample type.
    std::vector<unsigned char> raw(frames.size() * (bits / 8));
    for (std::size_t i = 0; i < frames.size(); ++i) {
        double v = std::max(-1.0, std::min(1.0, static_cast<double>(frames[i])));
        unsigned char* at = &raw[i * (bits / 8)];
        if (format == DR_WAVE_FORMAT_IEEE_FLOAT) {
            float value = static_cast<float>(v);
            std::memcpy(at, &value, 4);
        } else if (bits == 8) {
            at[0] = static_cast<unsigned char>(std::lround(v * 127) + 128);
        } else {
            long long value = std::llround(v * (std::pow(2.0, bits - 1) - 1));
            for (int b = 0; b < bits / 8; ++b)
                at[b] = static_cast<unsigned char>((value >> (8 * b)) & 0xff);
        }
    }
    void* data = nullptr;
    size_t size = 0;
    drwav wav;
    EXPECT_TRUE(drwav_init_memory_write(&wav, &data, &size, &f, nullptr));
    drwav_write_pcm_frames(&wav, samples.size(), raw.data());
    drwav_uninit(&wav);
    std::string bytes(static_cast<const char*>(data), size);
    drwav_free(data, nullptr);
    return bytes;
}

// Linear interpolation to another rate: enough for a test signal that the
// receiver's own resampler then brings back.
std::vector<float> at_rate(const std::vector<float>& in, double rate)
{
    std::vector<float> out(static_cast<std::size_t>(in.size() * rate / audio_sample_rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        double t = i * audio_sample_rate / rate;
        std::size_t k = static_cast<std::size_t>(t);
        double f = t - static_cast<double>(k);
        out[i] = static_cast<float>(in[k] * (1 - f) + (k + 1 < in.size() ? in[k + 1] : 0) * f);
    }
    return out;
}

AudioReport read(const std::string& bytes)
{
    AudioReport report;
    std::string err;
    EXPECT_TRUE(audio_read_recording(bytes, &report, &err)) << err;
    return report;
}

TEST(Modulator, EachSymbolTurnsThePhaseByAQuarterTowardsItsTone)
{
    const Msk144Symbols symbols = symbols_of(message);
    AudioSignal signal;
    signal.period_s = 1;
    std::vector<int16_t> samples = audio_modulate(symbols, signal);
    ASSERT_EQ(samples.size(), 12000u);
    // A tone's frequency over one symbol, from the zero crossings' spacing
    // would be noisy; the phase integral is exact: cos(phase) at each
    // sample, with phase stepping by 2 pi f / 12000.
    double phase = 0;
    for (std::size_t n = 0; n < samples.size(); ++n) {
        const std::size_t symbol = (n / 6) % 144;
        EXPECT_NEAR(samples[n], 20000 * std::cos(phase), 1.0) << "sample " << n;
        phase += 2 * 3.14159265358979323846 * (symbols.symbol(static_cast<int>(symbol)) ? 2000 : 1000) / 12000.0;
    }
}

TEST(Modulator, RefusesSignalsOutsideItsRanges)
{
    AudioSignal low;
    low.centre_hz = 100;
    AudioSignal long_period;
    long_period.period_s = 1000;
    AudioSignal far_clock;
    far_clock.rate_error_ppm = 50000;
    for (const AudioSignal& s : {low, long_period, far_clock}) {
        EXPECT_FALSE(audio_signal_problem(s).empty());
        EXPECT_TRUE(audio_modulate(symbols_of(message), s).empty());
    }
    EXPECT_EQ(audio_signal_problem(AudioSignal{}), "");
}

struct SignalCase {
    const char* name;
    double centre_hz;
    double ppm;
};

class CleanSignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(CleanSignal, DecodesWithItsCentreAndRate)
{
    AudioSignal signal;
    signal.centre_hz = GetParam().centre_hz;
    signal.rate_error_ppm = GetParam().ppm;
    AudioReport report = read(audio_wav_file(audio_modulate(symbols_of(message), signal)));
    ASSERT_EQ(report.messages.size(), 1u);
    EXPECT_EQ(report.messages[0].text, message);
    EXPECT_EQ(report.messages[0].type, "1.");
    EXPECT_EQ(report.messages[0].symbols, symbols_of(message));
    EXPECT_TRUE(report.messages[0].wrong_symbols.empty());
    EXPECT_NEAR(report.messages[0].centre_hz, signal.centre_hz, 1);
    EXPECT_NEAR(report.rate_error_ppm, signal.rate_error_ppm, 2);
    EXPECT_EQ(report.frames_decoded, report.frames_found);
    EXPECT_GT(report.frames_decoded, 10);
}

INSTANTIATE_TEST_SUITE_P(Signals, CleanSignal,
                         ::testing::Values(SignalCase{"nominal", 1500, 0},
                                           SignalCase{"slow_500_ppm", 1500, -500},
                                           SignalCase{"fast_2000_ppm_high", 1580, 2000},
                                           SignalCase{"low_100_hz_off", 1400, 0},
                                           SignalCase{"slow_one_percent", 1500, -10000}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Receiver, FindsTheMessageInNoiseAtZeroDecibels)
{
    std::vector<float> noisy = with_noise(audio_modulate(symbols_of("TNX 73 GL"), AudioSignal{}), 0, 7);
    AudioReport report = read(wav_of(noisy, audio_sample_rate, 1, DR_WAVE_FORMAT_PCM, 16));
    ASSERT_FALSE(report.messages.empty());
    EXPECT_EQ(report.messages[0].text, "TNX 73 GL");
    EXPECT_NEAR(report.messages[0].snr_db, 0, 3);
    // Symbols came in wrong, and the frame decoded is the one sent.
    EXPECT_FALSE(report.messages[0].wrong_symbols.empty());
    EXPECT_EQ(report.messages[0].symbols, symbols_of("TNX 73 GL"));
}

TEST(Receiver, FindsNothingInNoiseAlone)
{
    for (unsigned seed = 1; seed <= 3; ++seed) {
        // The signal 40 dB under the noise: noise alone, at a recording's level.
        std::vector<float> noise = with_noise(audio_modulate(symbols_of(message), AudioSignal{}), -40, seed);
        AudioReport report = read(wav_of(noise, audio_sample_rate, 1, DR_WAVE_FORMAT_PCM, 16));
        EXPECT_TRUE(report.messages.empty()) << report.messages.front().text;
        EXPECT_EQ(report.frames_decoded, 0);
    }
}

struct FormatCase {
    const char* name;
    drwav_uint32 rate;
    drwav_uint16 channels;
    drwav_uint32 format;
    drwav_uint16 bits;
};

class RecordingFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(RecordingFormat, IsReadInTheFirstChannelAtAnyRate)
{
    const FormatCase& c = GetParam();
    std::vector<float> noisy = with_noise(audio_modulate(symbols_of(message), AudioSignal{}), 6, 3);
    AudioReport report = read(wav_of(at_rate(noisy, c.rate), c.rate, c.channels, c.format, c.bits));
    EXPECT_EQ(report.source_sample_rate, static_cast<int>(c.rate));
    EXPECT_NEAR(report.duration_s, 15, 0.01);
    ASSERT_FALSE(report.messages.empty());
    EXPECT_EQ(report.messages[0].text, message);
    EXPECT_NEAR(report.rate_error_ppm, 0, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RecordingFormat,
    ::testing::Values(FormatCase{"pcm8_12k", 12000, 1, DR_WAVE_FORMAT_PCM, 8},
                      FormatCase{"pcm16_48k_stereo", 48000, 2, DR_WAVE_FORMAT_PCM, 16},
                      FormatCase{"pcm24_44k1", 44100, 1, DR_WAVE_FORMAT_PCM, 24},
                      FormatCase{"pcm32_11k025", 11025, 1, DR_WAVE_FORMAT_PCM, 32},
                      FormatCase{"float32_96k_stereo", 96000, 2, DR_WAVE_FORMAT_IEEE_FLOAT, 32}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Receiver, RefusesWhatIsNotARecording)
{
    AudioReport report;
    std::string err;
    EXPECT_FALSE(audio_read_recording("de  b'11000011'\n", &report, &err));
    EXPECT_EQ(err, "it is not a WAV file");
    std::string truncated = audio_wav_file(std::vector<int16_t>(100, 0)).substr(0, 30);
    EXPECT_FALSE(audio_read_recording(truncated, &report, &err));
    EXPECT_FALSE(err.empty());
    EXPECT_FALSE(audio_read_recording(audio_wav_file({}), &report, &err));
    EXPECT_FALSE(err.empty());
    // More than two minutes, at a low rate that keeps the file small.
    std::string long_one = wav_of(std::vector<float>(121 * 1000, 0.0f), 1000, 1, DR_WAVE_FORMAT_PCM, 8);
    EXPECT_FALSE(audio_read_recording(long_one, &report, &err));
    EXPECT_EQ(err, "it is longer than 2 minutes");
}

TEST(WavFile, IsSixteenBitMonoAtTwelveKilohertz)
{
    std::string bytes = audio_wav_file(std::vector<int16_t>{1, -2, 3});
    EXPECT_TRUE(audio_looks_like_wav(bytes));
    drwav wav;
    ASSERT_TRUE(drwav_init_memory(&wav, bytes.data(), bytes.size(), nullptr));
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.sampleRate, 12000u);
    EXPECT_EQ(wav.bitsPerSample, 16);
    EXPECT_EQ(wav.translatedFormatTag, DR_WAVE_FORMAT_PCM);
    int16_t samples[3];
    EXPECT_EQ(drwav_read_pcm_frames_s16(&wav, 3, samples), 3u);
    drwav_uninit(&wav);
    EXPECT_EQ(samples[2], 3);
}

TEST(FrameCode, RunningParityRoundTripsAndKeepsTheSyncWords)
{
    for (const char* text : {"CQ K1ABC FN42", "TNX 73 GL", "123456789ABCDEF012", "<K1ABC> W9XYZ"}) {
        const Msk144Symbols symbols = symbols_of(text);
        FrameBits bits = frame_bits_of_symbols(symbols);
        EXPECT_EQ(symbols_of_frame_bits(bits), symbols) << text;
        for (int w = 0; w < 3; ++w)
            EXPECT_EQ(bits[w] & frame_code().sync_mask[w], frame_code().constant[w] & frame_code().sync_mask[w]);
    }
    int sync_bits = 0;
    for (int k = 0; k < frame_bit_count; ++k)
        sync_bits += frame_bit(frame_code().sync_mask, k);
    EXPECT_EQ(sync_bits, 16);
}

TEST(FrameCode, DecoderCorrectsWeakWrongBits)
{
    const FrameBits sent = frame_bits_of_symbols(symbols_of(message));
    float soft[frame_bit_count];
    std::mt19937 random(5);
    for (int k = 0; k < frame_bit_count; ++k)
        soft[k] = (frame_bit(sent, k) ? -1.0f : 1.0f) * (0.5f + (random() % 100) / 100.0f);
    // Eight bits wrong, each less sure than the right ones.
    for (int k : {9, 20, 33, 47, 70, 88, 101, 130})
        soft[k] = -soft[k] * 0.2f;
    FrameDecode d = decode_frame_bits(soft);
    EXPECT_EQ(d.bits, sent);
    EXPECT_EQ(d.hard_errors, 8);
}

}  // namespace
