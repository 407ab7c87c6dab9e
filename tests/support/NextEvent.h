// Which record of the timeline plays next, asked the way playback asks it.
#pragma once

#include <limits>

#include "timeline/ZYL_Events.h"

namespace testing_support {

// The index of the record playback takes next (the count when none is left): nextDue, then
// current, as playback finds it. The record is taken, as playback would take it.
inline int takeNextEvent(EventList& events) {
    return events.nextDue(std::numeric_limits<float>::infinity()) ? events.current() : events.count();
}

}  // namespace testing_support
