// A minor, 125 BPM (speed 6, 4 rows a beat, 16 rows a bar, 4 bars an order: 7.68 s an order).
// The main progression is Am F C G; the break walks Dm Em F G and Dm Em F E back home.
#include "Composition.h"

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>

#include "Instruments.h"

namespace musicgen {

namespace {

// Channel indices within each pattern row. The value kChannels (8) is also the song's channel
// count, which compose() sets, and the size of the panning table.
enum Channel { kDrums = 0, kHats, kBassCh, kLeadCh, kPad1, kPad2, kPad3, kBellCh, kChannels };
// Bar b of an order covers rows b*16 to b*16+15. order() writes four such bars into each pattern.
constexpr int kBarRows = 16;

// "A-2", "G#3": a MOD note; "..." and "===" are no note.
int parseNote(const std::string& name) {
    // The first two characters pick the semitone from this table and the third is the octave
    // digit, so "G#3" becomes modfile::note(3, 8). Anything else, including "..." and "===",
    // returns 0, which the Writer treats as no note.
    static const char* const names[12] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "B-"};
    if (name.size() != 3) return 0;
    for (int s = 0; s < 12; ++s)
        if (name.compare(0, 2, names[s]) == 0) return modfile::note(name[2] - '0', s);
    return 0;
}

// One chord per bar: a bass note for the bass channel and three notes, one per pad channel, which
// bell() also arpeggiates.
struct Chord {
    int bass;   // on the bass sample (MOD A-1 sounds A1)
    int pad[3]; // on the pad sample (MOD C-3 sounds C4); the bell plays them an octave higher
};

const Chord kAm{parseNote("A-1"), {parseNote("A-2"), parseNote("C-3"), parseNote("E-3")}};
const Chord kF{parseNote("F-1"), {parseNote("A-2"), parseNote("C-3"), parseNote("F-3")}};
const Chord kC{parseNote("C-2"), {parseNote("G-2"), parseNote("C-3"), parseNote("E-3")}};
const Chord kG{parseNote("G-1"), {parseNote("G-2"), parseNote("B-2"), parseNote("D-3")}};
const Chord kDm{parseNote("D-2"), {parseNote("A-2"), parseNote("D-3"), parseNote("F-3")}};
const Chord kEm{parseNote("E-2"), {parseNote("G-2"), parseNote("B-2"), parseNote("E-3")}};
const Chord kE{parseNote("E-2"), {parseNote("G#2"), parseNote("B-2"), parseNote("E-3")}};

using Progression = const Chord* [4];
// A progression gives the chords of bars 0 to 3 of an order, and Arrangement::chords points at one
// of these arrays.
const Progression kMain = {&kAm, &kF, &kC, &kG};
const Progression kBreak1 = {&kDm, &kEm, &kF, &kG};
const Progression kBreak2 = {&kDm, &kEm, &kF, &kE};

// Four bars of lead, 16 tokens a bar.
using Melody = const char* [4];
// lead() reads one token per row. A note starts the lead, "..." holds it and "===" cuts it to
// silence.
const Melody kMelodyA = {
    "A-2 ... ... ... C-3 ... E-3 ... ... ... D-3 ... C-3 ... ... ...",
    "A-2 ... ... ... ... ... ... ... C-3 ... A-2 ... G-2 ... ... ...",
    "G-2 ... ... ... E-2 ... G-2 ... C-3 ... ... ... D-3 ... E-3 ...",
    "D-3 ... ... ... ... ... ... ... B-2 ... ... ... G-2 ... ... ...",
};
const Melody kMelodyA2 = {
    "A-2 ... ... ... C-3 ... E-3 ... ... ... G-3 ... E-3 ... ... ...",
    "F-3 ... ... ... E-3 ... C-3 ... ... ... A-2 ... C-3 ... ... ...",
    "E-3 ... ... ... D-3 ... C-3 ... ... ... G-2 ... A-2 ... B-2 ...",
    "B-2 ... ... ... ... ... ... ... D-3 ... ... ... B-2 ... ... ...",
};
const Melody kMelodyB = {
    "E-3 ... ... ... ... ... ... ... ... ... ... ... D-3 ... C-3 ...",
    "C-3 ... ... ... ... ... ... ... A-2 ... ... ... C-3 ... ... ...",
    "G-3 ... ... ... ... ... ... ... E-3 ... ... ... G-3 ... ... ...",
    "F-3 ... ... ... ... ... ... ... E-3 ... D-3 ... ... ... B-2 ...",
};
const Melody kMelodyB2 = {
    "C-3 ... ... ... ... ... ... ... E-3 ... ... ... A-3 ... ... ...",
    "A-3 ... ... ... G-3 ... F-3 ... ... ... E-3 ... ... ... ... ...",
    "E-3 ... ... ... ... ... ... ... D-3 ... ... ... C-3 ... ... ...",
    "D-3 ... ... ... ... ... ... ... ... ... ... ... B-2 ... === ...",
};
const Melody kMelodyBreak = {
    "F-3 ... ... ... ... ... ... ... ... ... ... ... E-3 ... D-3 ...",
    "E-3 ... ... ... ... ... ... ... ... ... ... ... G-3 ... ... ...",
    "A-3 ... ... ... ... ... ... ... G-3 ... F-3 ... ... ... ... ...",
    "G#3 ... ... ... ... ... ... ... E-3 ... ... ... B-2 ... ... ...",
};

// What plays in one order.
struct Arrangement {
    const Progression* chords = &kMain;
    const Melody* melody = nullptr;
    // Used only when melody is set.
    int leadVolume = 40;
    int padFrom = 26, padTo = 26;   // the pads' volume runs from the first row to the last
    // The bell plays only when bellFrom is above 0, so a bellTo alone does nothing.
    int bellFrom = 0, bellTo = 0;   // 0: no bell
    // Bars before this one get no bell, which is how intro1 delays it to bar 2.
    int bellFromBar = 0;
    int bassVolume = 0;             // 0: no bass
    // When 0 or more, the bass volume ramps from bassVolume at the first row to this value at the
    // last.
    int bassFadeTo = -1;            // -1: no fade
    enum Bass { Whole, Half, Groove } bass = Groove;
    enum Drums { None, FourOnFloor, Beat } drums = None;
    int hats = 0;                   // 0 none, 1 soft off-beats, 2 full
    // Hats play only in bars from hatsFromBar up to, but not including, fadeOutHatsFromBar.
    int hatsFromBar = 0;
    bool snareRoll = false;         // in the last bar
    int fadeOutHatsFromBar = 4;     // bars before this one keep their hats
};

// Writes each Arrangement into a new pattern of the song it holds by reference. pattern_ names the
// pattern the private helpers write into, so they only make sense while order() runs.
class Writer {
public:
    explicit Writer(modfile::Song& song) : song_(song) {}

    void order(const Arrangement& a) {
        // Each call appends one pattern and one order entry naming it, so pattern and order
        // indices stay equal. The pattern gets song_.channels channels, which compose() sets
        // before creating the Writer.
        const int p = int(song_.patterns.size());
        song_.patterns.emplace_back(song_.channels);
        song_.orders.push_back(p);
        pattern_ = p;
        for (int bar = 0; bar < 4; ++bar) {
            // chords points to an array of four chord pointers, hence the double dereference.
            const Chord& chord = *(*a.chords)[bar];
            // Each helper writes only its own channels, so the order of these calls doesn't change
            // the result.
            pads(a, bar, chord);
            if (a.bellFrom > 0 && bar >= a.bellFromBar) bell(a, bar, chord);
            if (a.bassVolume > 0) bass(a, bar, chord);
            drums(a, bar);
            hats(a, bar);
            if (a.melody) lead(a, bar);
        }
        if (!a.melody) volume(0, kLeadCh, 0);  // no lead note rings on from the order before
    }

    // Centres the drums, bass and lead, spreads the pads and the bell.
    void panning() {
        // Written as effect 8 on row 1 of pattern 0, the first order played, so call this only
        // after order() has created that pattern. It replaces any effect already in those cells
        // but leaves their notes.
        const int pan[kChannels] = {0x80, 0x98, 0x80, 0x78, 0x40, 0x80, 0xC0, 0x58};
        for (int c = 0; c < kChannels; ++c) {
            modfile::Cell& cell = song_.at(0, 1, c);
            cell.effect = 0x8;
            cell.param = pan[c];
        }
    }

private:
    modfile::Cell& cell(int row, int channel) { return song_.at(pattern_, row, channel); }

    // Every note carries effect C (set volume) with its volume clamped to 0..64, so a snare-roll
    // value of 65 becomes 64.
    void put(int row, int channel, int note, int sample, int volume) {
        modfile::Cell& c = cell(row, channel);
        c.note = note;
        c.sample = sample;
        c.effect = 0xC;
        c.param = std::clamp(volume, 0, 64);
    }

    // Sets only the volume, on a row that may or may not hold a note. A cell that already holds
    // another effect, such as vibrato from lead(), keeps it, and the volume change is dropped.
    void volume(int row, int channel, int v) {
        modfile::Cell& c = cell(row, channel);
        if (c.effect != 0 && c.effect != 0xC) return;
        c.effect = 0xC;
        c.param = std::clamp(v, 0, 64);
    }

    // A linear ramp over the whole pattern: row 0 gives from and the last row gives to, truncating
    // in between. On a 64-row pattern, intro1's pads ramping 4 to 26 get 4 + 22*32/63 = 15 on row
    // 32.
    static int along(int from, int to, int row) { return from + (to - from) * row / (modfile::kRows - 1); }

    // Each pad voice gets its chord note once, at the bar's first row. Only when the level ramps
    // does it add a volume change every second row, so a steady pad is one note per bar.
    void pads(const Arrangement& a, int bar, const Chord& chord) {
        for (int v = 0; v < 3; ++v) {
            const int ch = kPad1 + v;
            for (int r = 0; r < kBarRows; r += 2) {
                const int row = bar * kBarRows + r;
                const int vol = along(a.padFrom, a.padTo, row);
                if (r == 0) put(row, ch, chord.pad[v], kPad, vol);
                else if (a.padFrom != a.padTo) volume(row, ch, vol);
            }
        }
    }

    void bell(const Arrangement& a, int bar, const Chord& chord) {
        // Over eight notes on every second row, the walk climbs the three pad notes, reaches the
        // lowest one raised an octave (index 3), and comes back down. Notes are capped at 36, the
        // highest note period() maps, because above it they would encode as no note.
        static const int walk[8] = {0, 1, 2, 3, 2, 1, 0, 1};
        for (int step = 0; step < 8; ++step) {
            const int row = bar * kBarRows + step * 2;
            const int i = walk[step];
            const int n = i == 3 ? chord.pad[0] + 12 : chord.pad[i];
            put(row, kBellCh, std::min(n, 36), kBell, along(a.bellFrom, a.bellTo, row));
        }
    }

    void bass(const Arrangement& a, int bar, const Chord& chord) {
        // Groove rows within the bar. octave[] raises the notes at rows 6 and 14 by 12.
        static const int groove[] = {0, 3, 6, 8, 11, 14};
        static const bool octave[] = {false, false, true, false, false, true};
        // With no fade, fadeTo equals bassVolume, so along() returns a flat level.
        const int fadeTo = a.bassFadeTo < 0 ? a.bassVolume : a.bassFadeTo;
        auto at = [&](int r, int n) {
            const int row = bar * kBarRows + r;
            put(row, kBassCh, n, kBass, along(a.bassVolume, fadeTo, row));
        };
        if (a.bass == Arrangement::Whole) {
            at(0, chord.bass);
            // A fading whole note also gets a volume step every four rows, so the held note
            // follows the ramp instead of keeping its start level.
            if (a.bassFadeTo >= 0)
                for (int r = 4; r < kBarRows; r += 4) volume(bar * kBarRows + r, kBassCh, along(a.bassVolume, fadeTo, bar * kBarRows + r));
        } else if (a.bass == Arrangement::Half) {
            at(0, chord.bass);
            at(8, chord.bass);
        } else {
            for (int i = 0; i < 6; ++i) at(groove[i], octave[i] ? chord.bass + 12 : chord.bass);
        }
    }

    void drums(const Arrangement& a, int bar) {
        const int base = bar * kBarRows;
        // The snare roll replaces the whole last bar. It hits every second row up to row 8, then
        // every row, at 20 + 3*r: row 0 gives 20, row 8 gives 44, and row 15's 65 is clamped to
        // 64.
        if (a.snareRoll && bar == 3) {
            for (int r = 0; r < kBarRows; r += r < 8 ? 2 : 1) put(base + r, kDrums, parseNote("C-3"), kSnare, 20 + r * 3);
            return;
        }
        if (a.drums == Arrangement::FourOnFloor) {
            for (int r = 0; r < kBarRows; r += 4) put(base + r, kDrums, parseNote("C-3"), kKick, 64);
        } else if (a.drums == Arrangement::Beat) {
            put(base + 0, kDrums, parseNote("C-3"), kKick, 64);
            put(base + 4, kDrums, parseNote("C-3"), kSnare, 50);
            put(base + 8, kDrums, parseNote("C-3"), kKick, 64);
            if (bar % 2 == 1) put(base + 10, kDrums, parseNote("C-3"), kKick, 48);
            put(base + 12, kDrums, parseNote("C-3"), kSnare, 50);
            if (bar == 3) put(base + 15, kDrums, parseNote("C-3"), kSnare, 28);
        }
    }

    void hats(const Arrangement& a, int bar) {
        if (a.hats == 0 || bar < a.hatsFromBar || bar >= a.fadeOutHatsFromBar) return;
        const int base = bar * kBarRows;
        for (int r = 0; r < kBarRows; r += 2) {
            // Off-beats are rows 2, 6, 10 and 14. Level 1 plays only those. Level 2 plays all
            // eight even rows, louder on the off-beats (34 against 22), with an open hat on row 14
            // of bars 1 and 3.
            const bool offBeat = r % 4 == 2;
            if (a.hats == 1 && !offBeat) continue;
            const bool open = a.hats == 2 && r == 14 && bar % 2 == 1;
            put(base + r, kHats, parseNote("C-3"), open ? kOpenHat : kClosedHat, offBeat ? 34 : 22);
        }
    }

    void lead(const Arrangement& a, int bar) {
        // Tokens are read one per row until 16 rows or the string runs out. A shorter string
        // leaves the remaining rows empty.
        std::istringstream tokens((*a.melody)[bar]);
        std::string token;
        // Counts "..." rows since the latest note. From the fourth such row onward, each held row
        // gets effect 4 with 0x34 (vibrato); "A-2 ... ... ... ... ..." gets it on rows 4 and 5.
        // After "===", -100 keeps the silence that follows from ever reaching 4 within the bar.
        // The count restarts at 0 in every bar.
        int held = 0;  // rows since the latest note began
        for (int r = 0; r < kBarRows && tokens >> token; ++r) {
            const int row = bar * kBarRows + r;
            if (token == "===") {
                modfile::Cell& c = cell(row, kLeadCh);
                // Volume 0 silences the ringing note without starting a new one.
                c.effect = 0xC;
                c.param = 0;
                held = -100;
            } else if (const int n = parseNote(token)) {
                put(row, kLeadCh, n, kLead, a.leadVolume);
                held = 0;
            } else if (++held >= 4) {  // a long note sings
                modfile::Cell& c = cell(row, kLeadCh);
                c.effect = 0x4;
                c.param = 0x34;
            }
        }
    }

    modfile::Song& song_;
    int pattern_ = 0;
};

}  // namespace

Tune compose() {
    Tune tune;
    modfile::Song& song = tune.song;
    song.title = "lumo";
    song.channels = kChannels;
    // Fills the samples so their numbers match the Instrument values the Writer uses.
    addInstruments(song);
    Writer w(song);

    using A = Arrangement;
    // intro: the pads swell in, the bell joins, then soft hats
    A intro1;
    intro1.padFrom = 4;
    intro1.padTo = 26;
    intro1.bellFrom = 8;
    intro1.bellTo = 16;
    intro1.bellFromBar = 2;
    // Each arrangement copies an earlier one and inherits whatever it doesn't overwrite. For
    // example, main keeps build2's full hats and Groove bass.
    A intro2 = intro1;
    intro2.padFrom = intro2.padTo = 26;
    intro2.bellFrom = intro2.bellTo = 18;
    intro2.bellFromBar = 0;
    intro2.hats = 1;
    // build: kick on every beat, the bass comes in, a snare roll into the main part
    A build1 = intro2;
    build1.drums = A::FourOnFloor;
    build1.hats = 2;
    build1.bassVolume = 44;
    build1.bass = A::Half;
    A build2 = build1;
    build2.bass = A::Groove;
    build2.snareRoll = true;
    // main: the full beat and the lead
    A main = build2;
    main.snareRoll = false;
    main.drums = A::Beat;
    main.bellFrom = main.bellTo = 0;
    main.padFrom = main.padTo = 22;
    main.bassVolume = 48;
    // break: no drums, long bass notes, the bell and then the lead alone over the pads
    A break1;
    break1.chords = &kBreak1;
    break1.padFrom = break1.padTo = 30;
    break1.bellFrom = break1.bellTo = 20;
    break1.bassVolume = 36;
    break1.bass = A::Whole;
    A break2 = break1;
    break2.chords = &kBreak2;
    break2.melody = &kMelodyBreak;
    break2.leadVolume = 30;
    break2.hats = 1;
    break2.hatsFromBar = 2;
    // With drums None, the roll is the only drum part, filling break2's last bar before main 2.
    break2.snareRoll = true;
    // second main: as the first, with the bell on top
    A main2 = main;
    main2.bellFrom = main2.bellTo = 14;
    // outro: one last chorus, then everything thins out and fades into the intro's silence
    A outro1 = main2;
    // Starts from the defaults, so it has no drums and no melody. order() therefore silences the
    // lead on its first row.
    A outro2;
    outro2.padFrom = 24;
    outro2.padTo = 0;
    outro2.bellFrom = 16;
    outro2.bellTo = 0;
    outro2.bassVolume = 36;
    outro2.bassFadeTo = 0;
    outro2.bass = A::Whole;
    outro2.hats = 1;
    // Limits the hats to bars 0 and 1.
    outro2.fadeOutHatsFromBar = 2;

    // Takes the arrangement by value, so main and main2 themselves never get a melody.
    auto with = [](A a, const Melody* m) {
        a.melody = m;
        return a;
    };
    // Each section records the order index where it begins, so each push_back must come before
    // that section's orders.
    tune.sections.push_back({"intro", int(song.orders.size())});
    w.order(intro1);
    w.order(intro2);
    tune.sections.push_back({"build", int(song.orders.size())});
    w.order(build1);
    w.order(build2);
    tune.sections.push_back({"main", int(song.orders.size())});
    w.order(with(main, &kMelodyA));
    w.order(with(main, &kMelodyA2));
    w.order(with(main, &kMelodyB));
    w.order(with(main, &kMelodyB2));
    tune.sections.push_back({"break", int(song.orders.size())});
    w.order(break1);
    w.order(break2);
    tune.sections.push_back({"main 2", int(song.orders.size())});
    w.order(with(main2, &kMelodyA));
    w.order(with(main2, &kMelodyA2));
    w.order(with(main2, &kMelodyB));
    w.order(with(main2, &kMelodyB2));
    tune.sections.push_back({"outro", int(song.orders.size())});
    w.order(with(outro1, &kMelodyA2));
    w.order(outro2);
    w.panning();
    return tune;
}

}  // namespace musicgen
