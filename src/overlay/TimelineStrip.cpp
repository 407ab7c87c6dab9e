#include "overlay/TimelineStrip.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "overlay/OverlayGlState.h"
#include "engine/script/EventClasses.h"
#include "timeline/ZYL_Events.h"

namespace overlay {

namespace {

constexpr Rgb kUnknownKind = {110, 110, 110};
constexpr float kBackgroundAlpha = 0.6f;
constexpr float kTickSeconds[] = {10, 60, 600};  // the finest spacing at least kMinTickGap apart
constexpr int kMinTickGap = 6;
constexpr int kTickHeight = 3;

int xOf(float t, float length, int width) {
    if (!(length > 0)) return 0;
    const float x = std::clamp(t / length, 0.0f, 1.0f) * float(width);
    return int(std::floor(x));
}

// A quad inside glBegin(GL_QUADS): thousands of bars go down in one batch.
void quad(int x0, int y0, int x1, int y1, Rgb c) {
    glColor3ub(c.r, c.g, c.b);
    glVertex2i(x0, y0);
    glVertex2i(x1, y0);
    glVertex2i(x1, y1);
    glVertex2i(x0, y1);
}

}  // namespace

Rgb eventColour(uint8_t is3D, uint8_t classCode) {
    const EventClass* kind = eventClassOf(is3D, classCode);
    return kind ? Rgb{kind->colour.r, kind->colour.g, kind->colour.b} : kUnknownKind;
}

float TimelineStrip::timeAt(int mouseX, int windowWidth, float lengthSeconds) {
    if (windowWidth <= 0 || !(lengthSeconds > 0)) return 0;
    // The pixel's centre, so that the time of a drawn x maps back to that x.
    const float t = (float(mouseX) + 0.5f) / float(windowWidth) * lengthSeconds;
    return std::clamp(t, 0.0f, lengthSeconds);
}

bool TimelineStrip::contains(int x, int y, int windowWidth, int windowHeight) {
    return x >= 0 && x < windowWidth && y < windowHeight && y >= windowHeight - kHeight;
}

void TimelineStrip::draw(const EventList& events, float lengthSeconds, float now, int windowWidth,
                         int windowHeight, const float* keyMarks, int keyMarkCount) {
    if (windowWidth <= 0 || windowHeight <= 0) return;
    OverlayGlState state(windowWidth, windowHeight);
    OverlayGlState::flatBlended();

    glColor4f(0, 0, 0, kBackgroundAlpha);
    glRecti(0, 0, windowWidth, kHeight);
    glDisable(GL_BLEND);

    glBegin(GL_QUADS);
    if (lengthSeconds > 0) {
        for (float spacing : kTickSeconds) {
            if (spacing / lengthSeconds * float(windowWidth) < kMinTickGap) continue;
            for (float t = spacing; t < lengthSeconds; t += spacing) {
                const int x = xOf(t, lengthSeconds, windowWidth);
                quad(x, 0, x + 1, kTickHeight, {90, 90, 90});
            }
            break;
        }
    }

    // Each bar takes the first row whose last bar ends before it; with every row taken, the row
    // that frees first.
    std::fill(std::begin(rowEnd_), std::end(rowEnd_), -1);
    for (int i = 0; i < events.count(); ++i) {
        const Event& e = events.record(i);
        const int x0 = xOf(e.start, lengthSeconds, windowWidth);
        // A bar lasts while what the event starts is on screen: a flash or skin past its end.
        const int x1 = std::max(x0 + kMinBarWidth, xOf(e.shownUntil, lengthSeconds, windowWidth));
        int row = 0;
        for (int r = 0; r < kRows; ++r) {
            if (rowEnd_[r] <= x0) {
                row = r;
                break;
            }
            if (rowEnd_[r] < rowEnd_[row]) row = r;
        }
        rowEnd_[row] = std::max(rowEnd_[row], x1);
        const int top = kHeight - kRowTop - row * kRowPitch;
        quad(x0, top - kRowPitch + 1, x1, top, eventColour(e.is3D, e.classCode));
    }

    // The tracks' keys: a tick each along the top, over the bars.
    for (int i = 0; keyMarks && i < std::min(keyMarkCount, kMaxKeyMarks); ++i) {
        const int x = std::min(xOf(keyMarks[i], lengthSeconds, windowWidth), windowWidth - 1);
        quad(x, kHeight - kKeyMarkHeight, x + 1, kHeight, kKeyMark);
    }

    // At the music's end the playhead stays inside the window.
    const int playhead = std::min(xOf(now, lengthSeconds, windowWidth), windowWidth - kPlayheadWidth);
    quad(playhead, 0, playhead + kPlayheadWidth, kHeight, kPlayhead);
    glEnd();
}

}  // namespace overlay
