#include "sound/RowStarts.h"

#include <libopenmpt/libopenmpt.h>
#include <libopenmpt/libopenmpt_ext.h>

#include <algorithm>
#include <array>

namespace audio {
namespace {

// Frames a read while a row's length is foretold: a row found to start within one is looked for
// again frame by frame on the second player.
constexpr uint64_t kPiece = 1024;
// Frames a read where no length is foretold (1.5 ms at 44.1 kHz): shorter than any row.
constexpr uint64_t kCoarse = 64;
// Replays allowed (each seeks the second player, which works out the song up to the row, and
// plays at most kPiece frames one by one: about a millisecond); past them a row start is known
// to within kCoarse frames. Songs whose every row differs in length (tempo slides) reach it.
constexpr int kReplaysMax = 256;
constexpr size_t kLengthsKept = 64;

struct Position {
    int32_t order = 0, row = 0;
    bool operator==(const Position& o) const { return order == o.order && row == o.row; }
    bool operator!=(const Position& o) const { return !(*this == o); }
};

// A player that makes no sound: every channel muted and the cheapest resampler, for the mix
// plays no part in when a row starts, only the patterns' speed, tempo and delays do. It plays
// the song as the heard player does (once, stopping at its end).
class SilentPlayer {
public:
    SilentPlayer(const std::string& bytes, int32_t rate) : rate_(rate) {
        ext_ = openmpt_module_ext_create_from_memory(bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr,
                                                     openmpt_error_func_ignore, nullptr, nullptr, nullptr, nullptr);
        if (!ext_) return;
        mod_ = openmpt_module_ext_get_module(ext_);
        openmpt_module_set_repeat_count(mod_, 0);
        openmpt_module_ctl_set_text(mod_, "play.at_end", "stop");
        openmpt_module_set_render_param(mod_, OPENMPT_MODULE_RENDER_INTERPOLATIONFILTER_LENGTH, 1);
        openmpt_module_set_render_param(mod_, OPENMPT_MODULE_RENDER_VOLUMERAMPING_STRENGTH, 0);
        openmpt_module_ext_interface_interactive interactive{};
        if (openmpt_module_ext_get_interface(ext_, LIBOPENMPT_EXT_C_INTERFACE_INTERACTIVE, &interactive,
                                             sizeof interactive) &&
            interactive.set_channel_mute_status) {
            const int32_t channels = openmpt_module_get_num_channels(mod_);
            for (int32_t c = 0; c < channels; ++c) interactive.set_channel_mute_status(ext_, c, 1);
        }
    }
    ~SilentPlayer() {
        if (ext_) openmpt_module_ext_destroy(ext_);
    }
    SilentPlayer(const SilentPlayer&) = delete;
    SilentPlayer& operator=(const SilentPlayer&) = delete;

    bool ok() const { return mod_ != nullptr; }
    Position position() const {
        return {openmpt_module_get_current_order(mod_), openmpt_module_get_current_row(mod_)};
    }
    int32_t speed() const { return openmpt_module_get_current_speed(mod_); }
    int32_t tempo() const { return openmpt_module_get_current_tempo(mod_); }
    uint64_t frame() const { return frame_; }

    // Plays `frames` on; the frames played (fewer once the song has ended).
    uint64_t play(uint64_t frames) {
        uint64_t done = 0;
        while (done < frames) {
            const size_t want = size_t(std::min<uint64_t>(frames - done, quiet_.size()));
            const size_t got = openmpt_module_read_float_mono(mod_, rate_, want, quiet_.data());
            done += got;
            if (got < want) break;
        }
        frame_ += done;
        return done;
    }
    // To the start of a row whose first frame is known.
    bool seekRow(Position p, uint64_t frame) {
        frame_ = frame;
        return openmpt_module_set_position_order_row(mod_, p.order, p.row) >= 0 && position() == p;
    }

private:
    openmpt_module_ext* ext_ = nullptr;
    openmpt_module* mod_ = nullptr;
    int32_t rate_;
    uint64_t frame_ = 0;
    std::array<float, kPiece> quiet_{};
};

// The frames read where the row changed: [from, to); to - from == 1 is the row's first frame.
struct Window {
    uint64_t from = 0, to = 0;
    bool changed = false;
};

class RowFinder {
public:
    RowFinder(const std::string& bytes, int32_t rate, uint64_t framesMax)
        : lead_(bytes, rate), replay_(bytes, rate), framesMax_(framesMax) {}

    std::vector<PlayedRowStart> find() {
        std::vector<PlayedRowStart> rows;
        if (!lead_.ok() || !replay_.ok()) return rows;
        // The second player is set to the rate before it first seeks, so its ticks are the lead's.
        replay_.play(1);
        const Position first = lead_.position();
        rows.push_back({0, first.order, first.row});
        bool exact = true;   // whether the last row's start is known to the frame
        while (!ended_ && lead_.frame() < framesMax_) {
            const PlayedRowStart current = rows.back();
            const Position at{current.order, current.row};
            const int32_t speed = lead_.speed(), tempo = lead_.tempo();
            // A row as long as the last one of the same speed and tempo: read to the frame before
            // it would end, then that frame.
            Window w;
            const uint64_t foretold = lengthOf(speed, tempo);
            if (exact && foretold > 0 && lead_.frame() < current.frame + foretold) {
                w = advance(current.frame + foretold, kPiece, at);
                if (!w.changed) w = advance(current.frame + foretold + 1, 1, at);
            }
            if (!w.changed) w = advance(framesMax_, kCoarse, at);
            if (!w.changed) break;
            const size_t before = rows.size();
            if (w.to - w.from == 1 && !ended_) {
                const Position p = lead_.position();
                rows.push_back({w.from, p.order, p.row});
            } else if (!exact || !replay(current, w, rows)) {
                if (ended_) break;   // the player's position moves at the song's end: no row starts there
                const Position p = lead_.position();   // known to within the window
                rows.push_back({w.from, p.order, p.row});
                exact = false;
                continue;
            }
            if (exact && rows.size() == before + 1) learn(speed, tempo, rows.back().frame - current.frame);
            exact = true;
        }
        return rows;
    }

private:
    // Reads on from where the lead stands, `piece` frames at a time up to `limit`, until its row
    // is no longer `at`.
    Window advance(uint64_t limit, uint64_t piece, Position at) {
        while (!ended_ && lead_.frame() < limit) {
            const uint64_t from = lead_.frame();
            const uint64_t want = std::min(piece, limit - from);
            if (lead_.play(want) < want) ended_ = true;
            if (lead_.position() != at) return {from, lead_.frame(), true};
        }
        return {};
    }

    // Plays the window again on the second player, a frame at a time from the row's start, and
    // adds every row that starts in it. False when it does not play as the lead did (or finds
    // no row).
    bool replay(const PlayedRowStart& current, const Window& w, std::vector<PlayedRowStart>& rows) {
        if (replays_ >= kReplaysMax) return false;
        ++replays_;
        const Position at{current.order, current.row};
        if (!replay_.seekRow(at, current.frame)) return false;
        if (replay_.play(w.from - current.frame) < w.from - current.frame || replay_.position() != at) return false;
        const size_t before = rows.size();
        Position last = at;
        while (replay_.frame() < w.to) {
            const uint64_t f = replay_.frame();
            if (replay_.play(1) < 1) break;
            const Position p = replay_.position();
            if (p != last) rows.push_back({f, p.order, p.row});
            last = p;
        }
        // At the song's end the lead's position is no row's; the rows found before it count.
        if (rows.size() == before || (!ended_ && last != lead_.position())) {
            rows.resize(before);
            return false;
        }
        return true;
    }

    struct Length {
        int32_t speed, tempo;
        uint64_t frames;
    };
    uint64_t lengthOf(int32_t speed, int32_t tempo) const {
        for (const Length& l : lengths_)
            if (l.speed == speed && l.tempo == tempo) return l.frames;
        return 0;
    }
    void learn(int32_t speed, int32_t tempo, uint64_t frames) {
        for (Length& l : lengths_)
            if (l.speed == speed && l.tempo == tempo) {
                l.frames = frames;
                return;
            }
        if (lengths_.size() < kLengthsKept) lengths_.push_back({speed, tempo, frames});
    }

    SilentPlayer lead_, replay_;
    uint64_t framesMax_;
    bool ended_ = false;
    int replays_ = 0;
    std::vector<Length> lengths_;
};

}  // namespace

std::vector<PlayedRowStart> findRowStarts(const std::string& moduleBytes, int32_t rate, uint64_t framesMax) {
    return RowFinder(moduleBytes, rate, framesMax).find();
}

}  // namespace audio
