// fuzz_seeds <corpus folder>: writes the binary seeds of the harnesses' corpora (small pictures,
// Z2D files, modules, sampled streams, a binary glTF), all made here, each a few kilobytes at
// most. The script and text-model seeds are written by hand beside them.
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/Z2DScenePacker.h"
#include "musicgen/ModWriter.h"
#include "twod/Z2DSkinPacker.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Succeeds only when the file opened, every byte was written and the close succeeded; a failed
// open counts as a failed write.
bool save(const std::string& path, const Bytes& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (f && std::fclose(f) != 0) return false;
    if (!ok) std::fprintf(stderr, "fuzz_seeds: cannot write %s\n", path.c_str());
    return ok;
}

// A small JPEG of `components` channels in `space` (RGB, greyscale or CMYK), a gradient.
Bytes jpeg(int w, int h, J_COLOR_SPACE space, int components, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // With libjpeg's standard error manager a compression error ends the process, so the calls
    // below do not check for failure.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and sets out and size at the finish; it is copied and
    // freed at the end.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = components;
    c.in_color_space = space;
    // The defaults depend on in_color_space, so they must follow it, and quality and progression
    // must follow them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 60, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    // One scanline: w pixels of `components` bytes, refilled for every row.
    std::vector<unsigned char> row(size_t(w) * size_t(components));
    // Each byte is (x*37 + row*23 + k*80) & 0xFF, e.g. x=1, row 2, k=0 gives 83; the channel
    // offset makes CMYK and RGB channels differ.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x)
            for (int k = 0; k < components; ++k)
                row[size_t(x * components + k)] = (unsigned char)((x * 37 + int(c.next_scanline) * 23 + k * 80) & 0xFF);
        JSAMPROW rows[1] = {row.data()};
        // One row per call; next_scanline advances with each, which ends the loop.
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Copied before the free, since the buffer belongs to libjpeg's allocation.
    Bytes bytes(out, out + size);
    free(out);
    return bytes;
}

modfile::Song song(int channels) {
    modfile::Song s;
    s.title = "seed";
    s.channels = channels;
    std::vector<int8_t> square(32);
    // A square wave: 16 samples at 60, then 16 at -60.
    for (size_t i = 0; i < square.size(); ++i) square[i] = i < 16 ? 60 : -60;
    s.samples.push_back({"square", square, 64, 0, 0, 32});
    s.patterns.assign(2, modfile::Pattern(channels));
    s.at(0, 0, 0) = modfile::Cell{modfile::note(2, 0), 1, 0, 0};
    s.at(0, 4, 1) = modfile::Cell{modfile::note(2, 7), 1, 0xC, 0x20};
    s.at(0, 8, 0).effect = 0xD;   // pattern break
    // 2 % channels keeps the channel in range for any count: 2 for both four and eight channels.
    s.at(1, 0, 2 % channels) = modfile::Cell{modfile::note(3, 0), 1, 0xA, 0x04};
    s.at(1, 2, 0) = modfile::Cell{0, 0, 0xF, 0x06};
    // Pattern 0 plays twice, so the order list is longer than the pattern list.
    s.orders = {0, 1, 0};
    return s;
}

// A short sampled stream written through libsndfile.
bool stream(const std::string& path, int format, int channels, int rate, int frames) {
    // Zeroed first; in write mode libsndfile takes channels, rate and format from here.
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    if (!f) {
        // A null handle asks libsndfile for the error of the failed open.
        std::fprintf(stderr, "fuzz_seeds: %s: %s\n", path.c_str(), sf_strerror(nullptr));
        return false;
    }
    std::vector<float> samples(size_t(frames) * size_t(channels));
    // A sine of amplitude 0.5, 0.21 radians per interleaved sample, within the float range of -1
    // to 1.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5f * std::sin(float(i) * 0.21f);
    // Counts are frames; each frame holds `channels` interleaved samples.
    sf_writef_float(f, samples.data(), frames);
    sf_close(f);
    return true;
}

// Little-endian: 2 is written as 02 00 00 00.
void append32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}

// One triangle as binary glTF: the JSON chunk, then the positions and indices.
Bytes glb() {
    Bytes bin;
    // Three vertices of three floats: 36 bytes, the first buffer view.
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const unsigned char* p = reinterpret_cast<const unsigned char*>(positions);
    bin.insert(bin.end(), p, p + sizeof positions);
    // Three indices need 6 bytes (the second view at offset 36); the fourth pads the buffer to 44,
    // the byteLength in the JSON.
    const uint16_t indices[4] = {0, 1, 2, 0};   // padded to four bytes
    const unsigned char* q = reinterpret_cast<const unsigned char*>(indices);
    bin.insert(bin.end(), q, q + sizeof indices);
    std::string json =
        R"({"asset":{"version":"2.0"},"scene":0,"scenes":[{"nodes":[0]}],"nodes":[{"mesh":0,"name":"tri"}],)"
        R"("meshes":[{"primitives":[{"attributes":{"POSITION":0},"indices":1}]}],)"
        R"("buffers":[{"byteLength":44}],"bufferViews":[{"buffer":0,"byteLength":36},{"buffer":0,"byteOffset":36,"byteLength":6}],)"
        R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3","min":[0,0,0],"max":[1,1,0]},)"
        R"({"bufferView":1,"componentType":5123,"count":3,"type":"SCALAR"}]})";
    while (json.size() % 4) json += ' ';
    // The JSON was padded with spaces to a multiple of four so the BIN chunk starts aligned.
    Bytes out;
    out.push_back('1');   // the harness's first byte: 1 names the file .glb
    append32(out, 0x46546C67);   // "glTF"
    append32(out, 2);
    // Total length: 12-byte header, 8-byte JSON chunk header and text, 8-byte BIN chunk header and
    // data.
    append32(out, uint32_t(12 + 8 + json.size() + 8 + bin.size()));
    append32(out, uint32_t(json.size()));
    append32(out, 0x4E4F534A);   // JSON
    out.insert(out.end(), json.begin(), json.end());
    append32(out, uint32_t(bin.size()));
    append32(out, 0x004E4942);   // BIN
    out.insert(out.end(), bin.begin(), bin.end());
    return out;
}

}  // namespace

// Exits 2 on bad arguments, 1 if any seed failed, else 0; ok &= keeps going so every seed is
// tried.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;

    const Bytes rgb = jpeg(8, 8, JCS_RGB, 3, false);
    // 17x5 is not a whole number of 8x8 blocks, so partial blocks reach the decoder.
    const Bytes odd = jpeg(17, 5, JCS_RGB, 3, false);
    const Bytes grey = jpeg(8, 8, JCS_GRAYSCALE, 1, false);
    const Bytes cmyk = jpeg(8, 8, JCS_CMYK, 4, false);
    const Bytes progressive = jpeg(16, 16, JCS_RGB, 3, true);
    ok &= save(dir + "/jpeg/rgb_8x8.jpg", rgb);
    ok &= save(dir + "/jpeg/rgb_17x5.jpg", odd);
    ok &= save(dir + "/jpeg/grey_8x8.jpg", grey);
    ok &= save(dir + "/jpeg/cmyk_8x8.jpg", cmyk);
    ok &= save(dir + "/jpeg/progressive_16x16.jpg", progressive);

    ok &= save(dir + "/z2d_skin/base.z2d", skinFileBytes(rgb, nullptr));
    ok &= save(dir + "/z2d_skin/base_and_mask.z2d", skinFileBytes(odd, &grey));

    // Dot-named pictures written first because the packer is given paths; removed after so the
    // folder keeps only the .z2d seeds.
    const std::string a = dir + "/z2d_scene/.a.jpg", b = dir + "/z2d_scene/.b.jpg";
    // With &&, b is written only when a was.
    ok &= save(a, rgb) && save(b, cmyk);
    ok &= packSceneFile(dir + "/z2d_scene/one.z2d", {{0, "logo", a}});
    ok &= packSceneFile(dir + "/z2d_scene/two.z2d", {{1, "back", a}, {9, "front", b}});
    std::remove(a.c_str());
    std::remove(b.c_str());

    std::string error;
    ok &= modfile::write(dir + "/music_module/four.mod", song(4), error);
    ok &= modfile::write(dir + "/music_module/eight.mod", song(8), error);
    if (!error.empty()) std::fprintf(stderr, "fuzz_seeds: %s\n", error.c_str());

    // Formats differ in sample size, channel count and rate: 16-bit stereo, unsigned 8-bit mono,
    // FLAC, Ogg Vorbis.
    ok &= stream(dir + "/music_stream/stereo16.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 22050, 64);
    ok &= stream(dir + "/music_stream/mono8.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_U8, 1, 8000, 32);
    ok &= stream(dir + "/music_stream/stereo.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, 44100, 64);
    ok &= stream(dir + "/music_stream/mono.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 11025, 256);

    // Starts with the model harness's selector byte, so the file reaches the importer as
    // model.glb.
    ok &= save(dir + "/model/triangle.glb", glb());
    return ok ? 0 : 1;
}
