#include "sound/AudioSource.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "files/ShowFolder.h"
#include "sound/RowStarts.h"

namespace audio {

namespace {

constexpr uint64_t kOutRate = 44100;
constexpr uint64_t kMaxOutFrames = 0xFFFFFFFFull / 4;  // bytes must fit the player's 32 bits

// A module is read whole: only a regular file within the module's bound (never a FIFO or a
// device, which could be read forever).
bool readWholeFile(const char* path, std::string& data, std::string& error) {
    if (!files::readRegularFile(path, files::limitOf(files::Kind::Module).maxBytes, data, error)) {
        if (error.rfind("is larger", 0) == 0) error = files::overLimitText(files::Kind::Module);
        return false;
    }
    if (data.empty()) {
        error = "the file is empty";
        return false;
    }
    return true;
}

// libsndfile's view of the file: offsets count from the window's base.
sf_count_t vioLength(void* user) { return static_cast<StreamSource::Window*>(user)->size; }

sf_count_t vioSeek(sf_count_t offset, int whence, void* user) {
    auto* w = static_cast<StreamSource::Window*>(user);
    int64_t target = 0;
    if (whence == SEEK_SET) target = offset;
    else if (whence == SEEK_CUR) target = int64_t(ftello(w->file)) - w->base + offset;
    else target = w->size + offset;
    if (target < 0) return -1;
    if (fseeko(w->file, off_t(w->base + target), SEEK_SET) != 0) return -1;
    return target;
}

sf_count_t vioRead(void* ptr, sf_count_t count, void* user) {
    auto* w = static_cast<StreamSource::Window*>(user);
    return sf_count_t(std::fread(ptr, 1, size_t(count), w->file));
}

sf_count_t vioWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t vioTell(void* user) {
    auto* w = static_cast<StreamSource::Window*>(user);
    return sf_count_t(ftello(w->file)) - w->base;
}

int16_t toSample(float v) {
    const float s = std::nearbyint(v * 32768.0f);
    return int16_t(std::clamp(s, -32768.0f, 32767.0f));
}

}  // namespace

// --- ModuleSource -------------------------------------------------------------------------------

ModuleSource::~ModuleSource() { close(); }

bool ModuleSource::open(const char* path, std::string& error) {
    close();
    std::string data;
    if (!readWholeFile(path, data, error)) return false;
    int code = 0;
    const char* message = nullptr;
    mod_ = openmpt_module_create_from_memory2(data.data(), data.size(), openmpt_log_func_silent,
                                              nullptr, openmpt_error_func_ignore, nullptr, &code,
                                              &message, nullptr);
    if (!mod_) {
        error = "not a module libopenmpt can read";
        if (message && *message) error += std::string(" (") + message + ")";
        openmpt_free_string(message);
        return false;
    }
    openmpt_free_string(message);
    openmpt_module_set_repeat_count(mod_, 0);
    openmpt_module_ctl_set_text(mod_, "play.at_end", "stop");
    openmpt_module_ctl_set_boolean(mod_, "seek.sync_samples", 1);   // notes sound on across a seek
    const int32_t count = openmpt_module_get_num_orders(mod_);
    duration_ = openmpt_module_get_duration_seconds(mod_);
    if (count <= 0 || count > 0xFFFF || !(duration_ > 0)) {
        error = "the module has no song to play";
        close();
        return false;
    }
    orders_ = uint32_t(count);
    rowsBefore_.assign(orders_ + 1, 0);
    for (uint32_t o = 0; o < orders_; ++o) {
        const int32_t pattern = openmpt_module_get_order_pattern(mod_, int32_t(o));
        const int32_t rows = std::max<int32_t>(0, openmpt_module_get_pattern_num_rows(mod_, pattern));
        rowsBefore_[o + 1] = rowsBefore_[o] + rows;
    }
    rowStarts_ = {};
    rowsMade_ = false;
    ended_ = false;
    frame_ = 0;
    data_ = std::move(data);
    return true;
}

void ModuleSource::close() {
    if (mod_) openmpt_module_destroy(mod_);
    if (probe_) openmpt_module_destroy(probe_);
    mod_ = probe_ = nullptr;
    orders_ = 0;
    ended_ = false;
    frame_ = 0;
    data_ = {};
    orderSeconds_ = {};
    rowsBefore_ = {};
    rowStarts_ = {};
    rowsMade_ = false;
}

void ModuleSource::noDither() {
    if (mod_) openmpt_module_ctl_set_integer(mod_, "dither", 0);
}

int ModuleSource::render(int16_t* out, int frames) {
    if (!mod_ || ended_) return 0;
    const size_t got = openmpt_module_read_interleaved_stereo(mod_, int32_t(kOutRate), size_t(frames), out);
    if (got < size_t(frames)) ended_ = true;
    frame_ += got;
    return int(got);
}

double ModuleSource::secondsAtOrder(uint32_t order) {
    if (!mod_ || order >= orders_) return duration_;
    if (orderSeconds_.empty()) orderSeconds_.assign(orders_, -1.0);   // on first use: most shows never ask
    if (orderSeconds_[order] >= 0) return orderSeconds_[order];
    if (!openProbe()) return 0.0;
    const double seconds = openmpt_module_set_position_order_row(probe_, int32_t(order), 0);
    orderSeconds_[order] = std::isfinite(seconds) ? std::clamp(seconds, 0.0, duration_) : 0.0;
    return orderSeconds_[order];
}

bool ModuleSource::openProbe() {
    if (!probe_)
        probe_ = openmpt_module_create_from_memory2(data_.data(), data_.size(), openmpt_log_func_silent, nullptr,
                                                    openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
    return probe_ != nullptr;
}

void ModuleSource::makeRowStarts() {
    rowsMade_ = true;
    if (!openProbe()) return;
    for (uint32_t o = 0; o < orders_; ++o) secondsAtOrder(o);
    // Found to the sample frame at the rate the song is heard, on two silent copies of the song
    // (about as quick as the song's length in milliseconds: lumo.mod's 123 s take some 80 ms).
    const uint64_t framesMax = uint64_t(duration_ * double(kOutRate)) + kOutRate;
    const std::vector<PlayedRowStart> found = findRowStarts(data_, int32_t(kOutRate), framesMax);
    rowStarts_.reserve(found.size());
    int32_t lastOrder = -1;
    for (const PlayedRowStart& p : found) {
        if (p.order < 0 || p.order >= int32_t(orders_)) break;
        double at = double(p.frame) / double(kOutRate);
        // At the song's end the player may stand on the first row again before it stops.
        if (at >= duration_) break;
        // An order's first row starts where the timeline has the order, to within rounding.
        if (p.order != lastOrder && std::abs(orderSeconds_[size_t(p.order)] - at) < 0.5 / double(kOutRate))
            at = orderSeconds_[size_t(p.order)];
        if (!rowStarts_.empty()) at = std::max(at, rowStarts_.back().seconds);
        rowStarts_.push_back({at, p.order, rowsBefore_[size_t(p.order)] + std::max<int32_t>(0, p.row)});
        lastOrder = p.order;
    }
}

bool ModuleSource::rowAt(double seconds, int32_t& order, int64_t& rowSinceStart) {
    if (!mod_ || !std::isfinite(seconds) || seconds >= duration_) return false;
    if (!rowsMade_) makeRowStarts();
    const double target = std::max(0.0, seconds);
    // The last row that starts at or before the time.
    auto after = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), target,
                                  [](double t, const RowStart& r) { return t < r.seconds; });
    if (after == rowStarts_.begin()) return false;
    --after;
    order = after->order;
    rowSinceStart = after->row;
    return true;
}

double ModuleSource::playedRowAt(double seconds) {
    if (!mod_ || !std::isfinite(seconds) || seconds <= 0) return 0;
    if (!rowsMade_) makeRowStarts();
    if (rowStarts_.empty()) return 0;
    auto after = std::upper_bound(rowStarts_.begin(), rowStarts_.end(), seconds,
                                  [](double t, const RowStart& r) { return t < r.seconds; });
    if (after == rowStarts_.begin()) return 0;
    const size_t i = size_t(after - rowStarts_.begin()) - 1;
    const double from = rowStarts_[i].seconds;
    const double to = i + 1 < rowStarts_.size() ? rowStarts_[i + 1].seconds : duration_;
    if (!(to > from) || seconds >= to) return double(i + 1);
    return double(i) + (seconds - from) / (to - from);
}

double ModuleSource::secondsAtPlayedRow(double row) {
    if (!mod_ || !(row > 0)) return 0;
    if (!rowsMade_) makeRowStarts();
    if (row >= double(rowStarts_.size())) return duration_;
    const size_t i = size_t(row);
    const double from = rowStarts_[i].seconds;
    const double to = i + 1 < rowStarts_.size() ? rowStarts_[i + 1].seconds : duration_;
    const double fraction = row - double(i);
    return fraction > 0 ? from + fraction * (to - from) : from;
}

int64_t ModuleSource::rowsBefore(int32_t order) const {
    if (order < 0 || size_t(order) >= rowsBefore_.size()) return 0;
    return rowsBefore_[size_t(order)];
}

uint32_t ModuleSource::position() {
    if (!mod_ || ended_) return orders_;
    const int32_t order = std::clamp<int32_t>(openmpt_module_get_current_order(mod_), 0, int32_t(orders_) - 1);
    const int32_t row = std::clamp<int32_t>(openmpt_module_get_current_row(mod_), 0, 0xFFFF);
    return uint32_t(order) | (uint32_t(row) << 16);
}

void ModuleSource::seekSeconds(double seconds, bool fromStart) {
    if (!mod_) return;
    if (!(seconds < duration_)) {
        ended_ = true;
        frame_ = uint64_t(std::llround(duration_ * double(kOutRate)));
        return;
    }
    // The player seeks to the start of a row, at times the one after the time asked: step back
    // until it lands at or before the time, then play the rest unheard, so that a seek lands on
    // the very sample (a jump then shows and plays what a run shows at that time).
    const double target = std::max(0.0, seconds);
    int16_t unheard[1024 * 2];
    if (fromStart) {   // bounded by the tune's length, which the test above holds it within
        openmpt_module_set_position_seconds(mod_, 0.0);
        ended_ = false;
        frame_ = 0;
        const uint64_t wanted = uint64_t(std::llround(target * double(kOutRate)));
        while (frame_ < wanted && !ended_) render(unheard, int(std::min<uint64_t>(1024, wanted - frame_)));
        return;
    }
    double asked = target;
    double landed = openmpt_module_set_position_seconds(mod_, asked);
    for (int i = 0; i < 8 && landed > target && asked > 0; ++i) {
        asked = std::max(0.0, asked - (landed - target) - 0.01 * double(1 << i));
        landed = openmpt_module_set_position_seconds(mod_, asked);
    }
    ended_ = false;
    frame_ = std::isfinite(landed) && landed > 0 ? uint64_t(std::llround(landed * double(kOutRate))) : 0;
    const uint64_t wanted = uint64_t(std::llround(target * double(kOutRate)));
    // Rows of music are well under this (2.4 s at speed 31, 32 BPM); a longer one is not played
    // through, and the seek stays at the row's start.
    constexpr uint64_t kSkipMax = kOutRate * 4;
    if (wanted <= frame_ || wanted - frame_ > kSkipMax) return;
    while (frame_ < wanted && !ended_) render(unheard, int(std::min<uint64_t>(1024, wanted - frame_)));
}

// --- StreamSource -------------------------------------------------------------------------------

StreamSource::~StreamSource() { close(); }

bool StreamSource::open(const char* path, uint64_t offset, std::string& error) {
    close();
    // Read through a window, never whole; still only a regular file within the stream's bound.
    window_.file = files::openRegularFile(path, files::limitOf(files::Kind::Stream).maxBytes, error);
    if (!window_.file) {
        if (error.rfind("is larger", 0) == 0) error = files::overLimitText(files::Kind::Stream);
        return false;
    }
    fseeko(window_.file, 0, SEEK_END);
    const int64_t fileSize = int64_t(ftello(window_.file));
    if (offset >= uint64_t(fileSize)) {
        error = "the offset " + std::to_string(offset) + " lies at or past the end of the file (" +
                std::to_string(fileSize) + " bytes)";
        close();
        return false;
    }
    window_.base = int64_t(offset);
    window_.size = fileSize - window_.base;
    fseeko(window_.file, off_t(window_.base), SEEK_SET);

    SF_VIRTUAL_IO io{vioLength, vioSeek, vioRead, vioWrite, vioTell};
    SF_INFO info{};
    sound_ = sf_open_virtual(&io, SFM_READ, &info, &window_);
    if (!sound_) {
        error = std::string("not a sound file libsndfile can read (") + sf_strerror(nullptr) + ")";
        close();
        return false;
    }
    if (info.channels < 1 || info.channels > kMaxChannels || info.samplerate < 1000 ||
        info.samplerate > 768000) {
        error = "unsupported sound format (" + std::to_string(info.channels) + " channels, " +
                std::to_string(info.samplerate) + " Hz)";
        close();
        return false;
    }
    channels_ = info.channels;
    inRate_ = uint64_t(info.samplerate);
    inFrames_ = info.frames > 0 ? uint64_t(info.frames) : 0;
    outFrames_ = inFrames_ < (uint64_t(1) << 40) ? inFrames_ * kOutRate / inRate_ : kMaxOutFrames + 1;
    if (outFrames_ == 0) {
        error = "the file holds no sound";
        close();
        return false;
    }
    if (outFrames_ > kMaxOutFrames) {
        error = "the sound is too long (over 6 hours)";
        close();
        return false;
    }
    seekFrame(0);
    return true;
}

void StreamSource::close() {
    if (sound_) sf_close(sound_);
    sound_ = nullptr;
    if (window_.file) std::fclose(window_.file);
    window_ = Window{};
    channels_ = 0;
    inFrames_ = outFrames_ = outFrame_ = 0;
    winStart_ = 0;
    winCount_ = 0;
}

void StreamSource::seekFrame(uint64_t frame) {
    if (!sound_) return;
    outFrame_ = std::min(frame, outFrames_);
    winStart_ = std::min(outFrame_ * inRate_ / kOutRate, inFrames_);
    winCount_ = 0;
    seekInput(winStart_);
}

// libsndfile 1.2 lands a Vorbis seek of a few thousand to some 90000 frames forward from where it
// stands on wrong samples (slightly, or wholly); a seek from the start lands on the samples
// decoding through gives. Two seeks cost about 0.7 ms.
void StreamSource::seekInput(uint64_t index) {
    sf_seek(sound_, 0, SEEK_SET);
    if (index > 0) sf_seek(sound_, sf_count_t(index), SEEK_SET);
}

// Moves the window on, keeping its last frame for the interpolation. A file that holds fewer
// frames than it announced is padded with silence, so the end still comes exactly on time.
void StreamSource::refill() {
    if (winCount_ > 0) {
        win_[0] = win_[(winCount_ - 1) * 2];
        win_[1] = win_[(winCount_ - 1) * 2 + 1];
        winStart_ += uint64_t(winCount_ - 1);
        winCount_ = 1;
    }
    const int want = std::min(kWindowFrames - winCount_, kReadSamples / channels_);
    const sf_count_t got = sf_readf_float(sound_, read_, want);
    const int n = got > 0 ? int(got) : 0;
    for (int i = 0; i < n; ++i) {
        const float l = read_[i * channels_];
        const float r = channels_ > 1 ? read_[i * channels_ + 1] : l;
        win_[(winCount_ + i) * 2] = l;
        win_[(winCount_ + i) * 2 + 1] = r;
    }
    if (n == 0) {
        std::fill(win_ + winCount_ * 2, win_ + (winCount_ + want) * 2, 0.0f);
        winCount_ += want;
        return;
    }
    winCount_ += n;
}

void StreamSource::inputFrame(uint64_t index, float& left, float& right) {
    if (index < winStart_) {  // only after an outside seek; costs one file seek
        winStart_ = index;
        winCount_ = 0;
        seekInput(index);
    }
    while (index >= winStart_ + uint64_t(winCount_)) refill();
    const size_t at = size_t(index - winStart_) * 2;
    left = win_[at];
    right = win_[at + 1];
}

int StreamSource::render(int16_t* out, int frames) {
    if (!sound_) return 0;
    const int n = int(std::min<uint64_t>(uint64_t(frames), outFrames_ - outFrame_));
    for (int k = 0; k < n; ++k) {
        const uint64_t scaled = (outFrame_ + uint64_t(k)) * inRate_;
        const uint64_t index = scaled / kOutRate;
        const uint64_t rest = scaled % kOutRate;
        float l = 0, r = 0;
        inputFrame(index, l, r);
        if (rest != 0 && index + 1 < inFrames_) {
            float l1 = 0, r1 = 0;
            inputFrame(index + 1, l1, r1);
            const float t = float(rest) / float(kOutRate);
            l += (l1 - l) * t;
            r += (r1 - r) * t;
        }
        out[k * 2] = toSample(l);
        out[k * 2 + 1] = toSample(r);
    }
    outFrame_ += uint64_t(n);
    return n;
}

}  // namespace audio
