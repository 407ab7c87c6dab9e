/*
 * Turns a Song into the bytes of a ProTracker MOD and writes them to a file. encode() checks every
 * limit first and returns an empty vector with error set on the first failure, which is why
 * write() treats an empty result as failure. It then emits the header (title, kMaxSamples sample
 * headers, order count, 128-entry order table, channel tag), every pattern in turn, and finally
 * the sample data. Lengths and loops are stored in 16-bit words, so sample data is padded to an
 * even byte count.
 */
#include "ModWriter.h"

#include <algorithm>
#include <cstdio>

namespace modfile {

namespace {

// Each octave halves the period (856, 428, 214), and a smaller period plays higher.
const int kPeriods[36] = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // octave 1
    428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,  // octave 2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // octave 3
};

void putText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

void putWord(std::vector<uint8_t>& out, size_t value) {  // big-endian 16 bits
    out.push_back(uint8_t(value >> 8));
    out.push_back(uint8_t(value & 0xFF));
}

// Rounds up to even, so 5 bytes become 6. encode() appends the zero byte that makes the data
// match.
size_t evenLength(const Sample& s) { return (s.data.size() + 1) & ~size_t(1); }

}  // namespace

// Notes outside 1..36, including 0, give period 0, which encodes a cell with no note.
int period(int n) { return n >= 1 && n <= 36 ? kPeriods[n - 1] : 0; }

std::vector<uint8_t> encode(const Song& song, std::string& error) {
    std::vector<uint8_t> out;
    if (song.channels != 4 && song.channels != 8) {
        error = "a MOD has 4 or 8 channels";
        return out;
    }
    if (song.samples.size() > size_t(kMaxSamples)) {
        error = "a MOD holds at most 31 samples";
        return out;
    }
    if (song.orders.empty() || song.orders.size() > 128) {
        error = "a MOD has 1 to 128 orders";
        return out;
    }
    if (song.patterns.empty() || song.patterns.size() > 64) {
        error = "a MOD has 1 to 64 patterns";
        return out;
    }
    for (int o : song.orders) {
        if (o < 0 || size_t(o) >= song.patterns.size()) {
            error = "an order names a pattern that does not exist";
            return out;
        }
    }
    for (const Sample& s : song.samples) {
        const size_t length = evenLength(s);
        // 0x1FFFE bytes is the most a 16-bit word count can describe. Loops must lie inside the
        // padded data, with even start and length, because they are stored halved.
        if (length > 0x1FFFE || s.loopStart + s.loopLength > length || (s.loopStart | s.loopLength) & 1) {
            error = "sample \"" + s.name + "\" is too long or loops outside its data";
            return out;
        }
    }
    for (const Pattern& p : song.patterns) {
        if (p.cells.size() != size_t(kRows * song.channels)) {
            error = "a pattern has the wrong number of cells";
            return out;
        }
    }

    putText(out, song.title, 20);
    for (int i = 0; i < kMaxSamples; ++i) {
        const Sample* s = size_t(i) < song.samples.size() ? &song.samples[size_t(i)] : nullptr;
        putText(out, s ? s->name : std::string(), 22);
        putWord(out, s ? evenLength(*s) / 2 : 0);
        // Finetune -8..7 is stored as a 4-bit two's-complement nibble, so -1 becomes 0x0F.
        out.push_back(s ? uint8_t(std::clamp(s->finetune, -8, 7) & 0x0F) : 0);
        out.push_back(s ? uint8_t(std::clamp(s->volume, 0, 64)) : 0);
        putWord(out, s && s->loopLength ? s->loopStart / 2 : 0);
        // A sample without a loop is stored with loop start 0 and a length of 1 word.
        putWord(out, s && s->loopLength ? s->loopLength / 2 : 1);
    }
    out.push_back(uint8_t(song.orders.size()));
    out.push_back(127);
    for (int i = 0; i < 128; ++i) out.push_back(size_t(i) < song.orders.size() ? uint8_t(song.orders[size_t(i)]) : 0);
    // The tag tells players whether the file has 4 or 8 channels.
    putText(out, song.channels == 4 ? "M.K." : "8CHN", 4);

    for (const Pattern& p : song.patterns) {
        for (const Cell& c : p.cells) {
            const int per = period(c.note);
            const int smp = std::clamp(c.sample, 0, kMaxSamples);
            // The sample number's high nibble shares the first byte with the top of the period.
            // Sample 5, period 428 (0x1AC), effect C, param 40 encodes as 0x01 0xAC 0x5C 0x28.
            out.push_back(uint8_t((smp & 0xF0) | ((per >> 8) & 0x0F)));
            out.push_back(uint8_t(per & 0xFF));
            out.push_back(uint8_t(((smp & 0x0F) << 4) | (c.effect & 0x0F)));
            out.push_back(uint8_t(c.param & 0xFF));
        }
    }
    for (const Sample& s : song.samples) {
        for (int8_t v : s.data) out.push_back(uint8_t(v));
        // An odd-length sample gets one zero byte so its data matches evenLength().
        if (s.data.size() & 1) out.push_back(0);
    }
    return out;
}

bool write(const std::string& path, const Song& song, std::string& error) {
    const std::vector<uint8_t> bytes = encode(song, error);
    // On failure encode() has already set error, and no file is created.
    if (bytes.empty()) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create " + path;
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose() is checked too, because buffered bytes may fail to reach the file only at close.
    const bool closed = std::fclose(f) == 0;
    if (!ok || !closed) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace modfile
