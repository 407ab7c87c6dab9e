// The two decoders of the audio back end. Both render 44.1 kHz 16-bit stereo and stop exactly at
// their end; neither allocates while rendering.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <sndfile.h>

struct openmpt_module;

namespace audio {

// A tracker module (IT, XM, S3M, MOD, ... whatever libopenmpt reads), played once to its end.
class ModuleSource {
public:
    ModuleSource() = default;
    ModuleSource(const ModuleSource&) = delete;
    ModuleSource& operator=(const ModuleSource&) = delete;
    ~ModuleSource();

    bool open(const char* path, std::string& error);
    void close();
    // Renders without dither from now on: libopenmpt's default dithers 16-bit output with a noise
    // generator that runs on, so the same time would render a little differently after a seek.
    void noDither();
    // Frames rendered; fewer than asked once the song has ended.
    int render(int16_t* out, int frames);
    uint32_t orders() const { return orders_; }
    // Order in the low 16 bits, row in the high 16 bits; `orders()` once ended.
    uint32_t position();
    bool ended() const { return ended_; }
    double durationSeconds() const { return duration_; }
    // To the sample: from the row before, or (`fromStart`) from the tune's start, played unheard.
    void seekSeconds(double seconds, bool fromStart = false);
    // Frames of sound from the song's start to where rendering stands: the module's clock in
    // samples, counted rather than asked of the player so that it is exact and the same every run.
    uint64_t frame() const { return frame_; }
    // Seconds from the song's start to the first row of `order` as the song plays (the song's
    // length for an order past its end). Worked out on a second copy of the module, so the one
    // playing is not disturbed; answers are kept. Main thread only.
    double secondsAtOrder(uint32_t order);
    // The order and the row that play at `seconds` of the song; the row counts from the song's
    // start: every earlier order's rows (its pattern's rows), then the row within its order.
    // Looked up in a table of where each row starts, made on first use by playing the song
    // through once, silently, at the rate it is heard (rows found to the sample frame: see
    // RowStarts.h). False past the end.
    bool rowAt(double seconds, int32_t& order, int64_t& rowSinceStart);
    // The rows of every order before `order` (its pattern's rows each); 0 out of range.
    int64_t rowsBefore(int32_t order) const;
    // The rows as played: row n is the n-th row the song plays from its start (every order's
    // rows, tempo changes, pattern breaks and jumps as they play), with the share of the row the
    // sound has reached as its fraction; the rows played in all at or past the end. From the same
    // table as rowAt.
    double playedRowAt(double seconds);
    // Its exact inverse: the song's seconds at a (fractional) played row; a whole row is where
    // the row starts, and playedRowAt gives that row back from it.
    double secondsAtPlayedRow(double row);

private:
    openmpt_module* mod_ = nullptr;
    uint32_t orders_ = 0;
    double duration_ = 0;
    bool ended_ = false;
    uint64_t frame_ = 0;
    std::string data_;   // the file, for the copy that answers secondsAtOrder
    openmpt_module* probe_ = nullptr;
    std::vector<double> orderSeconds_;  // negative: not asked yet
    std::vector<int64_t> rowsBefore_;   // rows of the orders before each order, made at open
    struct RowStart {
        double seconds;
        int32_t order;
        int64_t row;   // counted from the song's start
    };
    std::vector<RowStart> rowStarts_;   // in time order; made on first use
    bool rowsMade_ = false;
    void makeRowStarts();
    bool openProbe();
};

// A sampled file (WAV, OGG Vorbis, FLAC, MP3, ... whatever libsndfile reads) whose data start at
// a byte offset of the file, converted to 44.1 kHz stereo by linear interpolation. Output frame j
// takes input frame j * rate / 44100, so the length and every seek are exact frame counts.
class StreamSource {
public:
    StreamSource() = default;
    StreamSource(const StreamSource&) = delete;
    StreamSource& operator=(const StreamSource&) = delete;
    ~StreamSource();

    bool open(const char* path, uint64_t offset, std::string& error);
    void close();
    // Frames rendered; never past the end.
    int render(int16_t* out, int frames);
    uint64_t frame() const { return outFrame_; }
    uint64_t frames() const { return outFrames_; }
    void seekFrame(uint64_t frame);

    // The part of the file the decoder sees: from `base` to the end.
    struct Window {
        FILE* file = nullptr;
        int64_t base = 0;
        int64_t size = 0;
    };

private:
    void inputFrame(uint64_t index, float& left, float& right);
    void refill();
    void seekInput(uint64_t index);

    static constexpr int kWindowFrames = 1024;
    static constexpr int kReadSamples = 4096;
    static constexpr int kMaxChannels = 16;

    Window window_;
    SNDFILE* sound_ = nullptr;
    int channels_ = 0;
    uint64_t inRate_ = 0;
    uint64_t inFrames_ = 0;
    uint64_t outFrames_ = 0;
    uint64_t outFrame_ = 0;
    uint64_t winStart_ = 0;  // input frame held in win_[0]
    int winCount_ = 0;
    float win_[kWindowFrames * 2] = {};
    float read_[kReadSamples] = {};
};

}  // namespace audio
