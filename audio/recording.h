// A recording as the receiver reads it: the first channel at 12 kHz.
#pragma once

#include <string>
#include <vector>

struct Recording {
    int source_rate = 0;  // the file's own sample rate
    std::vector<float> samples;  // at audio_sample_rate
};

bool load_recording(const std::string& wav_bytes, Recording* recording, std::string* err);
