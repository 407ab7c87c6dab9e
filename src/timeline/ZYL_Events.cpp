/*
 * Keeps timeline records in a fixed array that is walked by a cursor. nextDue hands out at most
 * one record per call, strictly in list order, and markHandled flags the record it made current.
 * rewind, restart and skipTo move the cursor.
 */
#include "timeline/ZYL_Events.h"

#include <cstring>

EventList::EventList() {
    std::memset(records_, 0, sizeof records_);
}

EventList::~EventList() = default;

// Resets the parameters of every slot to PARAM_UNSET, including slots past count_.
void EventList::rewind() {
    next_ = 0;
    current_ = 0;
    for (Event& e : records_) {
        e.handled = 0;
        for (float& p : e.params) p = PARAM_UNSET;
    }
}

void EventList::restart() {
    next_ = 0;
    current_ = 0;
    for (int i = 0; i < count_; ++i) records_[i].handled = 0;
}

bool EventList::add(uint8_t is3D, uint8_t classCode, float start, float end, const char* name,
                    const float* params) {
    if (count_ >= EVENT_CAPACITY) return false;
    // A name of exactly EVENT_NAME_MAX (9) characters fits in name along with its terminator; a
    // name of 10 characters is refused.
    if (name && std::strlen(name) > size_t(EVENT_NAME_MAX)) return false;
    Event& e = records_[count_];
    e.start = start;
    e.end = end;
    e.shownUntil = end;
    e.classCode = classCode;
    e.is3D = is3D;
    if (params) std::memcpy(e.params, params, sizeof e.params);
    if (name) std::memcpy(e.name, name, std::strlen(name) + 1);
    ++count_;
    return true;
}

void EventList::setShownUntil(int i, float t) {
    if (i >= 0 && i < count_) records_[i].shownUntil = t;
}

void EventList::clear() {
    std::memset(records_, 0, sizeof records_);
    count_ = 0;
    rewind();
}

bool EventList::nextDue(float now) {
    if (next_ >= count_) return false;
    Event& e = records_[next_];
    if (now < e.start) return false;
    e.handled = 0;
    current_ = next_;
    ++next_;
    return true;
}

void EventList::skipTo(int index) {
    // Clamped to 0..count_; count_ means that no further record falls due.
    next_ = index < 0 ? 0 : (index > count_ ? count_ : index);
    current_ = next_;
}

void EventList::markHandled() {
    if (current_ < EVENT_CAPACITY) records_[current_].handled = 1;
}
