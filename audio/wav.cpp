// WAV files through dr_wav, and any sample rate brought to 12 kHz through
// the Speex resampler.
#include <algorithm>
#include <cstring>

#include "audio.h"
#include "recording.h"

#define DR_WAV_IMPLEMENTATION
#define DR_WAV_NO_STDIO
#include "dr_wav.h"
#include "speex_resampler.h"

namespace {

// The longest recording read: four T/R periods of 30 s. The receiver holds
// about 60 bytes a sample at 12 kHz, some 90 MB for two minutes.
constexpr double longest_recording_s = 120;

// Speex's quality 8: the passband flat to well beyond the signal's 2.5 kHz
// at every common rate, and a few milliseconds for a 15 s file.
constexpr int resampler_quality = 8;

std::vector<float> resampled(const std::vector<float>& in, unsigned rate, std::string* err)
{
    int status = 0;
    SpeexResamplerState* resampler =
        speex_resampler_init(1, rate, audio_sample_rate, resampler_quality, &status);
    if (!resampler) {
        *err = "its sample rate cannot be converted";
        return {};
    }
    // The filter's delay is left out, so that times in the output are times
    // in the recording; the input ends with zeros that push its tail out.
    speex_resampler_skip_zeros(resampler);
    std::vector<float> input = in;
    input.resize(in.size() + static_cast<std::size_t>(speex_resampler_get_input_latency(resampler)) + 1, 0.0f);
    const std::size_t wanted = static_cast<std::size_t>(
        static_cast<double>(in.size()) * audio_sample_rate / rate);
    std::vector<float> out(wanted + 64);
    spx_uint32_t in_done = 0, out_done = 0;
    std::size_t in_at = 0, out_at = 0;
    while (in_at < input.size() && out_at < out.size()) {
        spx_uint32_t in_len = static_cast<spx_uint32_t>(std::min<std::size_t>(input.size() - in_at, 1 << 16));
        spx_uint32_t out_len = static_cast<spx_uint32_t>(std::min<std::size_t>(out.size() - out_at, 1 << 16));
        speex_resampler_process_float(resampler, 0, input.data() + in_at, &in_len,
                                      out.data() + out_at, &out_len);
        in_done = in_len;
        out_done = out_len;
        in_at += in_done;
        out_at += out_done;
        if (in_done == 0 && out_done == 0)
            break;
    }
    speex_resampler_destroy(resampler);
    out.resize(std::min(out_at, wanted));
    return out;
}

}  // namespace

bool audio_looks_like_wav(const std::string& bytes)
{
    static const unsigned char wave64[16] = {0x72, 0x69, 0x66, 0x66, 0x2e, 0x91, 0xcf, 0x11,
                                             0xa5, 0xd6, 0x28, 0xdb, 0x04, 0xc1, 0x00, 0x00};
    if (bytes.size() >= 16 && std::memcmp(bytes.data(), wave64, 16) == 0)
        return true;
    if (bytes.size() < 12 || bytes.compare(8, 4, "WAVE") != 0)
        return false;
    return bytes.compare(0, 4, "RIFF") == 0 || bytes.compare(0, 4, "RIFX") == 0 ||
           bytes.compare(0, 4, "RF64") == 0;
}

bool load_recording(const std::string& bytes, Recording* recording, std::string* err)
{
    if (!audio_looks_like_wav(bytes)) {
        *err = "it is not a WAV file";
        return false;
    }
    drwav wav;
    if (!drwav_init_memory(&wav, bytes.data(), bytes.size(), nullptr)) {
        *err = "its WAV header cannot be read";
        return false;
    }
    const unsigned channels = wav.channels;
    const unsigned rate = wav.sampleRate;
    const drwav_uint64 frames = wav.totalPCMFrameCount;
    bool ok = true;
    if (channels == 0 || rate < 1000 || rate > 1000000) {
        *err = "its sample rate or channel count is not one of a recording";
        ok = false;
    } else if (frames == 0) {
        *err = "it holds no samples";
        ok = false;
    } else if (static_cast<double>(frames) / rate > longest_recording_s) {
        *err = "it is longer than 2 minutes";
        ok = false;
    }
    std::vector<float> first;
    if (ok) {
        std::vector<float> interleaved(static_cast<std::size_t>(frames) * channels);
        drwav_uint64 read = drwav_read_pcm_frames_f32(&wav, frames, interleaved.data());
        if (read == 0) {
            *err = "its samples are in a format that cannot be read";
            ok = false;
        }
        first.resize(static_cast<std::size_t>(read));
        for (std::size_t i = 0; i < first.size(); ++i)
            first[i] = interleaved[i * channels];
    }
    drwav_uninit(&wav);
    if (!ok)
        return false;
    recording->source_rate = static_cast<int>(rate);
    recording->samples = rate == audio_sample_rate ? std::move(first) : resampled(first, rate, err);
    if (recording->samples.empty()) {
        if (err->empty())
            *err = "it holds no samples";
        return false;
    }
    return true;
}

std::string audio_wav_file(const std::vector<int16_t>& samples)
{
    drwav_data_format format{};
    format.container = drwav_container_riff;
    format.format = DR_WAVE_FORMAT_PCM;
    format.channels = 1;
    format.sampleRate = audio_sample_rate;
    format.bitsPerSample = 16;
    void* data = nullptr;
    size_t size = 0;
    drwav wav;
    if (!drwav_init_memory_write_sequential(&wav, &data, &size, &format, samples.size(), nullptr))
        return {};
    drwav_uint64 written = drwav_write_pcm_frames(&wav, samples.size(), samples.data());
    drwav_uninit(&wav);
    std::string bytes;
    if (written == samples.size() && data)
        bytes.assign(static_cast<const char*>(data), size);
    drwav_free(data, nullptr);
    return bytes;
}
