// What the messages of a pass ask of the show, in the order they came: a track's live value, a
// press of an action, or a built-in transport address. Read by the message handlers, applied by
// ControlDispatch; a fixed queue, so a flood is read a queue at a time and never grows memory.
#pragma once

#include <cstdint>

#include "control/ControlMap.h"

namespace control {

enum class InputKind : uint8_t { Track, Action, Seek, Pause, Speed, Row };

struct Input {
    InputKind kind = InputKind::Track;
    const Mapping* mapping = nullptr;    // Track and Action
    double value = 0;                    // the track's value, seconds, the pause flag, speed, row
};

struct InputQueue {
    static constexpr int kCapacity = 2048;
    Input items[kCapacity];
    int count = 0;

    bool full() const { return count == kCapacity; }
    bool push(const Input& input) {
        if (full()) return false;
        items[count++] = input;
        return true;
    }
    void clear() { count = 0; }
};

}  // namespace control
