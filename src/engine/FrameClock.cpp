// The one place the show's time is read (clockNow), and the one function that makes a FrameTime
// for a show time (timeAtSeconds), used alike by a run, a jump and the replay of a jump.
#include <algorithm>
#include <cmath>

#include "engine/ZYL_DemoEngine.h"

FrameTime DemoEngine::timeAtSeconds(double showSeconds) {
    FrameTime t;
    t.showSeconds = std::isfinite(showSeconds) ? std::max(0.0, showSeconds) : 0.0;
    t.frame = now_.frame;
    if (musicKind == MusicKind::Module && music.channel) {
        // The order whose sound holds the moment, and its row counted from the tune's start.
        if (music.moduleRowAt(t.showSeconds, t.order, t.row)) {
            t.musicTime = float(t.order);
            t.rowInOrder = int(t.row - music.rowsBeforeOrder(t.order));
        } else {
            t.musicTime = float(music.endPosition);   // past the end: the end, as the music reports it
        }
    } else if (hasMusic()) {
        // A stream's music time is its seconds; a module played on the clock (it could not be
        // read) counts whole seconds in place of orders.
        t.musicTime = musicKind == MusicKind::Module ? float(std::floor(t.showSeconds)) : float(t.showSeconds);
    }
    t.trackRow = trackRowAtSeconds(t.showSeconds);
    return t;
}

double DemoEngine::trackRowAtSeconds(double seconds) {
    // A module's rows as played; a stream's (or a show without a playable module's) from the
    // section's tempo.
    double row = 0;
    if (musicKind == MusicKind::Module && music.modulePlayedRowAt(seconds, row)) return row;
    return tracks::rowAtSeconds(seconds, tracksBpm, tracksRowsPerBeat);
}

double DemoEngine::secondsAtTrackRow(double row) {
    if (!(row > 0)) return 0;
    double seconds = 0;
    if (musicKind == MusicKind::Module && music.moduleSecondsAtPlayedRow(row, seconds)) return seconds;
    seconds = std::min(row, double(tracks::kMaxRow)) * 60.0 / (tracksBpm * tracksRowsPerBeat);
    // Rounding may leave the time a hair before the row: step up to the first time that is on it,
    // so a seek to a row shows that row.
    for (int i = 0; i < 4 && trackRowAtSeconds(seconds) < row; ++i) seconds = std::nextafter(seconds, 1e300);
    return seconds;
}

FrameTime DemoEngine::timeAtMusicTime(float musicTime) {
    // Without music a jump's time is the timeline's and the show's alike (a run's music time
    // stays 0: no music plays the timeline on).
    if (!hasMusic()) {
        FrameTime t = timeAtSeconds(musicTime);
        t.musicTime = float(t.showSeconds);
        return t;
    }
    return timeAtSeconds(music.secondsAtMusicTime(musicTime));
}

double DemoEngine::sourceSeconds(double clockMs) {
    lastClockMs_ = clockMs;
    if (timeHeld) return heldSeconds;
    if (hasMusic()) return music.playedSeconds();
    // A show without music runs on the clock, from the time of the last jump.
    if (clockPending_) {
        clockZeroMs_ = clockMs - clockPendingSeconds_ * 1000.0;
        clockPending_ = false;
    }
    return (clockMs - clockZeroMs_) / 1000.0;
}

FrameTime DemoEngine::clockNow(double clockMs) {
    FrameTime t = timeAtSeconds(sourceSeconds(clockMs));
    t.frame = now_.frame + 1;
    t.sinceLast = std::max(0.0, t.showSeconds - now_.showSeconds);
    now_ = t;
    return t;
}
