// Carries out at most one due event per frame.
#include "engine/script/EventClasses.h"
#include "engine/ZYL_DemoEngine.h"

void DemoEngine::playRecord(const Event& record) {
    const EventClass* kind = eventClassOf(record.is3D, record.classCode);
    if (!kind) return;  // a record of no known kind is consumed and does nothing
    const EventCall call{record.name, record.params, record.end - record.start, record.classCode};
    kind->play(*this, call);
}

void DemoEngine::playEvents(const FrameTime& frame) {
    if (!playActions) return;
    const float now = frame.musicTime;
    if (!events.nextDue(now)) return;
    const Event& record = events.record(events.current());
    playRecord(record);
    if (onEventPlayed) onEventPlayed(onEventPlayedBy, record.name, now);
    events.markHandled();
}
