// The show's timeline: a fixed list of timed events, played strictly in list order.
#pragma once

#include <cstdint>

constexpr float PARAM_UNSET = -69.0f;  // a parameter the script did not give
constexpr int EVENT_CAPACITY = 4096;
constexpr int EVENT_PARAMS = 12;
constexpr int EVENT_NAME_MAX = 9;      // characters, without the terminator

// Class codes of 2D events (is3D == 0)
enum EventClass2D : uint8_t { FX_FLASH = 0, FX_SKIN = 1, FX_LAYER = 2, FX_GLOW = 3, FX_RADIAL = 4, FX_R2TXT = 5, FX_SHADER = 6 };
// Class codes of 3D events (is3D == 1)
enum EventClass3D : uint8_t { FX3D_PLAIN = 0, FX3D_HITCAM = 1, FX3D_FPS = 6 };

struct Event {
    float start;
    float end;
    // Until when what it starts is on screen, as far as is known: a flash or skin holds and
    // fades out after its end (set by the engine); the end for everything else.
    float shownUntil;
    float params[EVENT_PARAMS];
    char name[EVENT_NAME_MAX + 1];
    uint8_t is3D;
    uint8_t classCode;
    uint8_t handled;
};

class EventList {
public:
    EventList();
    virtual ~EventList();

    void rewind();
    // Back to the first record with every record due again; unlike rewind, the parameters stay.
    void restart();
    // Adds a record at the end. Refuses (returns false) when the list is full or the name does
    // not fit; nothing is written then.
    bool add(uint8_t is3D, uint8_t classCode, float start, float end, const char* name,
             const float* params);
    // Sets record i's shownUntil (ignored for a record the list does not hold).
    void setShownUntil(int i, float t);
    // Forgets every record (a reload replaces the list's records with the script's).
    void clear();

    // Whether the next record in list order starts at or before `now`; it then becomes the
    // current record. An earlier record behind a later one waits for it.
    bool nextDue(float now);
    // The next record to fall due becomes `index` (kept within the list).
    void skipTo(int index);
    void markHandled();

    int count() const { return count_; }
    // The record nextDue made current (only meaningful after it said yes).
    int current() const { return current_; }
    const Event& record(int i) const { return records_[i]; }

private:
    Event records_[EVENT_CAPACITY];
    int count_ = 0;
    int next_ = 0;
    int current_ = 0;
};
