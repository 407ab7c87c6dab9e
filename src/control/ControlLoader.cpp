// Reading the script's <controls> section into the engine's control map. A row the show cannot
// use is skipped with a message naming its line; the rest still plays. A track a control names
// is added to the show's tracks, so it exists (and takes live values) even without keys.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "control/ControlMap.h"
#include "engine/script/ScriptFile.h"
#include "engine/ZYL_DemoEngine.h"

namespace control {

namespace {

// A whole number from lo to hi, the attribute's whole text.
bool readInt(const TiXmlElement& e, const char* name, long lo, long hi, long& out) {
    // Fails on a missing or empty attribute, on text after the digits ("12a"), on overflow (strtol
    // sets errno) and outside lo..hi, e.g. channel="17" against 1..16; out is written only on
    // success.
    const char* text = e.Attribute(name);
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno || *end || v < lo || v > hi) return false;
    out = v;
    return true;
}

// Unlike readInt, an absent attribute succeeds and leaves out as it was; empty text, trailing text
// or a value outside ±1e9 (NaN too) fails.
bool readFloat(const TiXmlElement& e, const char* name, float& out) {
    const char* text = e.Attribute(name);
    if (!text) return true;   // the default stays
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!*text || *end || !(v > -1e9 && v < 1e9)) return false;
    out = float(v);
    return true;
}

// Builds "<what> skipped: <why>" in a 200-byte buffer, which snprintf cuts short rather than
// overruns, and passes it with the element and detail to script::warn.
void skip(const TiXmlElement& e, const char* what, const char* why, const char* detail = nullptr) {
    char text[200];
    std::snprintf(text, sizeof text, "%s skipped: %s", what, why);
    script::warn(&e, text, detail);
}

// The track or the action a control drives, and how a recording of it moves.
bool readMapping(const TiXmlElement& e, DemoEngine& engine, const char* what, Feel feel, Mapping& m) {
    m.line = e.Row();
    m.feel = feel;
    // An explicit record attribute overrides the kind's default feel: step gives Button, linear
    // gives Fader, anything else skips the row.
    if (const char* record = e.Attribute("record")) {
        if (std::strcmp(record, "step") == 0) m.feel = Feel::Button;
        else if (std::strcmp(record, "linear") == 0) m.feel = Feel::Fader;
        else return skip(e, what, "record is step or linear, not", record), false;
    }
    if (!readFloat(e, "min", m.min) || !readFloat(e, "max", m.max))
        return skip(e, what, "min and max are numbers"), false;
    const char* track = e.Attribute("track");
    const bool action = e.Attribute("action") != nullptr;
    if (track && action) return skip(e, what, "a control sets a track or presses an action, not both"), false;
    if (!track && !action) return skip(e, what, "it names no track and no action"), false;
    // An action row keeps its key from readKeyAction plus the row's line and action index; track
    // stays -1.
    if (action) {
        if (!readKeyAction(e, engine, what, m.key)) return false;
        m.key.line = m.line;
        m.action = m.key.action;
        return true;
    }
    // A track row keeps both the index and the name, so trackOf can find the track again after the
    // set changes.
    if (const char* problem = tracks::nameProblem(track)) return skip(e, what, problem, track), false;
    if (!engine.tracks.add(track)) return skip(e, what, "the show holds no more tracks", track), false;
    m.track = engine.tracks.indexOf(track);
    std::memcpy(m.trackName, track, std::strlen(track) + 1);
    return true;
}

bool readOsc(const TiXmlElement& e, DemoEngine& engine, OscControl& row) {
    const char* path = e.Attribute("path");
    // The path is checked before the copy; the check caps it at kMaxPathBytes, so it and its
    // terminator fit in path. OSC rows default to Fader.
    if (const char* problem = oscPathProblem(path)) return skip(e, "control", problem, path), false;
    std::memcpy(row.path, path, std::strlen(path) + 1);
    return readMapping(e, engine, "control", Feel::Fader, row.to);
}

bool readMidi(const TiXmlElement& e, DemoEngine& engine, MidiControl& row) {
    const MidiKindName* kind = nullptr;
    // Exactly one kind attribute may be present; a second one or none skips the row.
    for (int i = 0; i < kMidiKindCount; ++i)
        if (e.Attribute(kMidiKinds[i].attribute)) {
            if (kind) return skip(e, "control", "a <midi> row is one of cc, note or bend"), false;
            kind = &kMidiKinds[i];
        }
    if (!kind) return skip(e, "control", "a <midi> row needs cc, note or bend"), false;
    row.kind = kind->kind;
    long v = 0;
    // Kinds with highest -1 (bend) read no number, so the attribute's text is not checked; cc and
    // note must be 0-127.
    if (kind->highest >= 0) {
        if (!readInt(e, kind->attribute, 0, kind->highest, v))
            return skip(e, "control", kind->kind == MidiKind::Note ? "a note is 0-127" : "a controller is 0-127",
                        e.Attribute(kind->attribute)),
                   false;
        row.number = uint8_t(v);
    }
    // Channel defaults to 1 and is stored zero-based: channel="10" becomes 9.
    long channel = 1;
    if (e.Attribute("channel") && !readInt(e, "channel", 1, 16, channel))
        return skip(e, "control", "a channel is 1-16", e.Attribute("channel")), false;
    row.channel = uint8_t(channel - 1);
    if (const char* bits = e.Attribute("bits")) {
        const bool fine = std::strcmp(bits, "14") == 0;
        if (!fine && std::strcmp(bits, "7") != 0) return skip(e, "control", "bits is 7 or 14", bits), false;
        // A 14-bit pair needs controller 0-31 so its fine part N + 32 stays within 32-63; bits="7"
        // leaves fine false.
        if (fine && (row.kind != MidiKind::ControlChange || row.number > 31))
            return skip(e, "control", "a 14-bit pair is a controller 0-31 (its fine part is 32 above)"), false;
        row.fine = fine;
    }
    return readMapping(e, engine, "control", row.kind == MidiKind::Note ? Feel::Button : Feel::Fader, row.to);
}

}  // namespace

void readControls(const TiXmlElement* section, DemoEngine& engine, ControlMap& map) {
    // An empty <controls> still counts as present; counts are reset, so loading again replaces the
    // old rows.
    map.present = section != nullptr;
    map.oscCount = map.midiCount = 0;
    if (!section) return;
    for (const TiXmlElement* e = section->FirstChildElement(); e; e = e->NextSiblingElement()) {
        const bool osc = std::strcmp(e->Value(), "osc") == 0;
        if (!osc && std::strcmp(e->Value(), "midi") != 0) {
            skip(*e, "control", "a control is <osc> or <midi>, not", e->Value());
            continue;
        }
        int& count = osc ? map.oscCount : map.midiCount;
        // OSC and MIDI rows have separate limits; once one is full, each further row of that kind
        // is warned about and skipped.
        if (count == kMaxControls) {
            char text[80];
            std::snprintf(text, sizeof text, "skipped: the map holds %d <%s> controls", kMaxControls, e->Value());
            script::warn(e, text);
            continue;
        }
        if (osc) {
            // The slot is reset before reading and the count grows only on success, so a skipped
            // row's partial writes are overwritten by the next row.
            map.osc[count] = OscControl();
            if (readOsc(*e, engine, map.osc[count])) ++count;
        } else {
            map.midi[count] = MidiControl();
            if (readMidi(*e, engine, map.midi[count])) ++count;
        }
    }
}

}  // namespace control

void DemoEngine::loadControls(const TiXmlDocument& doc) {
    control::readControls(script::child(script::child(&doc, "demoproject"), "controls"), *this, controls);
}
