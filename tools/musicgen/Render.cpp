/*
 * Loads the composed module into libopenmpt and records its length and the second at which each
 * order begins. It renders the song once to float stereo at 44.1 kHz and scales it so the loudest
 * sample lands near -1 dBFS. It then encodes the result to Ogg Vorbis through libsndfile. The
 * order queries move the playhead, so it is rewound before any audio is read.
 */
#include "Render.h"

#include <libopenmpt/libopenmpt.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

namespace musicgen {

namespace {
constexpr int kRate = 44100;
}

bool renderToOgg(const std::vector<uint8_t>& module, const std::string& oggPath, Rendered& out,
                 std::string& error) {
    openmpt_module* mod = openmpt_module_create_from_memory2(module.data(), module.size(), openmpt_log_func_silent,
                                                             nullptr, openmpt_error_func_ignore, nullptr,
                                                             nullptr, nullptr, nullptr);
    if (!mod) {
        error = "libopenmpt cannot read the composed module";
        return false;
    }
    // A repeat count of 0 plays the song once, so the read loop below ends at the song's end.
    openmpt_module_set_repeat_count(mod, 0);
    openmpt_module_ctl_set_text(mod, "play.at_end", "stop");
    openmpt_module_ctl_set_integer(mod, "dither", 0);
    out.seconds = openmpt_module_get_duration_seconds(mod);
    out.orderStarts.clear();
    for (int32_t o = 0; o < openmpt_module_get_num_orders(mod); ++o)
        out.orderStarts.push_back(openmpt_module_set_position_order_row(mod, o, 0));
    // The seeks above leave the playhead at the last order, so without this rewind the render
    // would start there.
    openmpt_module_set_position_seconds(mod, 0.0);

    std::vector<float> audio;
    // The reserve covers one second beyond the reported duration, for both channels.
    audio.reserve(size_t(out.seconds * kRate + kRate) * 2);
    float chunk[4096 * 2];
    size_t got = 0;
    while ((got = openmpt_module_read_interleaved_float_stereo(mod, kRate, 4096, chunk)) > 0)
        audio.insert(audio.end(), chunk, chunk + got * 2);
    openmpt_module_destroy(mod);

    // Starting the peak at 1e-6 keeps the division below finite on silent audio. For example, a
    // peak of 0.5 gives a gain of 1.78.
    float peak = 1e-6f;
    for (float v : audio) peak = std::max(peak, std::fabs(v));
    const float gain = 0.89f / peak;  // about -1 dBFS
    for (float& v : audio) v *= gain;

    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SNDFILE* f = sf_open(oggPath.c_str(), SFM_WRITE, &info);
    if (!f) {
        error = "cannot create " + oggPath + ": " + sf_strerror(nullptr);
        return false;
    }
    double quality = 0.5;  // libsndfile's compression level: 0 best, 1 smallest
    sf_command(f, SFC_SET_COMPRESSION_LEVEL, &quality, sizeof quality);
    // In small pieces: the Vorbis encoder takes each write onto its stack.
    const size_t frames = audio.size() / 2;
    bool written = true;
    // The loop stops at the first short write, and the file is still closed before the error is
    // reported.
    for (size_t at = 0; at < frames && written; at += 4096) {
        const sf_count_t n = sf_count_t(std::min<size_t>(4096, frames - at));
        written = sf_writef_float(f, audio.data() + at * 2, n) == n;
    }
    const bool closed = sf_close(f) == 0;
    if (!written || !closed) {
        error = "cannot write " + oggPath;
        return false;
    }
    return true;
}

}  // namespace musicgen
