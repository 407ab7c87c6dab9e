// The show's one piece of music: a tracker module or a sampled stream, its music time, its end
// and its loop. Music time is the module's order number (whole numbers from 0) or the stream's
// position in seconds. The sound output opens with the first music and stays open to the end of
// the program: loading and freeing only change what it plays.
#pragma once

#include <cstdint>
#include <string>

// What the show's music is: none, a sampled stream (WAV, OGG, FLAC, MP3; music time in seconds)
// or a tracker module (IT, XM, S3M, MOD; music time counts orders). The script's mp3="1" and
// it="1" choose it.
enum class MusicKind { None, Stream, Module };

class MusicPlayer {
public:
    MusicPlayer();
    virtual ~MusicPlayer();

    // Loads the music of that kind and plays it (a stream from `offset` bytes, a module from its
    // start); None loads nothing. Music that cannot be loaded runs on the clock (see musicTime).
    void loadAndPlay(MusicKind musicKind, const char* path, unsigned offset);
    // Stops and releases the music; the output stays open.
    void free();
    // Silences the music where it is, keeping it loaded (its length and a module's order times
    // stay known); it neither ends nor loops until it is loaded again.
    void pause();
    // True only when the music has ended and looping is off. With looping on the music goes on
    // from its start the moment it ends, with no gap, and `restarted` is set once that is heard:
    // the music is then already playing from music time 0 and needs nothing more.
    bool update();
    void setPositionSeconds(const float& seconds);
    // Music time: the stream's position in seconds, or the module's order (a whole number).
    float musicTime();
    // Seconds of sound since the tune's start, as heard (a module's clock; a stream's music time).
    double playedSeconds();
    // The tune's length in seconds.
    double lengthSeconds();
    // The seconds of sound at a music time: itself for a stream, where the order (rounded up, as
    // the timeline reaches it) begins for a module.
    double secondsAtMusicTime(float musicTime);
    // Plays on from a music time (an order for a module).
    void setPositionMusicTime(float musicTime);
    // A playing module's order and row as heard; false (both -1) for a stream, no music, or a
    // module that has ended.
    bool modulePosition(int& order, int& row);
    // A module's order and row at `seconds` of its sound (the row counted from the tune's start,
    // every earlier order's rows included); false (both -1) for a stream, no music or past the end.
    bool moduleRowAt(double seconds, int& order, long& row);
    // The rows of a module's orders before `order` (0 for a stream, no music or out of range):
    // a row counted from the tune's start, less these, is the row within its order.
    long rowsBeforeOrder(int order);
    // A module's rows as played (row n: the n-th row played since the start, with its fraction)
    // at `seconds` of its sound, and the seconds of such a row; false for a stream, no music or
    // a module played on the clock.
    bool modulePlayedRowAt(double seconds, double& row);
    bool moduleSecondsAtPlayedRow(double row, double& seconds);
    void setLooping(bool on);
    // Plays the loaded music again from `seconds`, keeping the file and the output open.
    void restartAt(float seconds);

    MusicKind kind = MusicKind::None;   // of the music loaded last
    bool looping = false;
    bool restarted = false;
    uint32_t channel = 0;      // back-end handle; 0 = nothing loaded
    uint32_t endPosition = 0;  // channel length reported at load
    // The file and byte offset of the music loaded last: the spectrum decodes it a second time.
    std::string file;
    unsigned fileOffset = 0;

private:
    void releaseChannel();
    void runOnClock(const char* path, float fromSeconds);

    uint32_t loopsSeen_ = 0;

    // The music could not be loaded: music time runs on the system clock from 0 and never ends.
    bool onClock_ = false;
    bool paused_ = false;
    double clockZeroMs_ = 0;
};
