#include "text/GreetingsScroller.h"

#include <cmath>

#include <cstdio>

#include "files/ShowFolder.h"
#include "platform/Text.h"
#include "text/FontSystem.h"
#include "text/GreetingsText.h"

namespace {

constexpr double kAdvanceMs = 4000.0;
constexpr int kRows = 16;
constexpr int kTopRowY = 256;
constexpr int kRowHeight = 16;
constexpr int kLeftMargin = 3;

}  // namespace

double GreetingsScroller::lastAdvanceMs = -1e12;

GreetingsScroller::GreetingsScroller() {
    for (int i = 0; i < SPANISH_LINES; ++i)
        std::snprintf(lines_[i], SCROLLER_LINE, "%s", spanishGreetings[i]);
    lastLine_ = SPANISH_LINES - 1;
}

GreetingsScroller::~GreetingsScroller() = default;

void GreetingsScroller::useEnglish() {
    english_ = true;
    scriptLines_ = false;
    // Slots past the English text keep their Spanish lines; they are never reached.
    for (int i = 0; i < ENGLISH_LINES; ++i)
        std::snprintf(lines_[i], SCROLLER_LINE, "%s", englishGreetings[i]);
    first_ = last_ = shownOnPage_ = pages_ = 0;
    pageLimit_ = 9;
    lastLine_ = ENGLISH_LINES - 1;
    active_ = true;
}

void GreetingsScroller::useLines(const char* const* lines, int count) {
    if (count < 0) count = 0;
    if (count > SCROLLER_SLOTS) count = SCROLLER_SLOTS;
    for (int i = 0; i < SCROLLER_SLOTS; ++i)
        platform::copyCut(lines_[i], SCROLLER_LINE, i < count ? lines[i] : "");
    scriptLines_ = true;
    pageLimit_ = 9;
    active_ = count > 0;
    lastLine_ = active_ ? unsigned(count - 1) : 0;
    if (last_ > lastLine_) first_ = last_ = shownOnPage_ = pages_ = 0;
}

void GreetingsScroller::useBuiltIn() {
    if (!scriptLines_) return;
    if (english_) {
        useEnglish();
        return;
    }
    for (int i = 0; i < SCROLLER_SLOTS; ++i)
        std::snprintf(lines_[i], SCROLLER_LINE, "%s", i < SPANISH_LINES ? spanishGreetings[i] : "");
    first_ = last_ = shownOnPage_ = pages_ = 0;
    pageLimit_ = 9;
    lastLine_ = SPANISH_LINES - 1;
    active_ = true;
    scriptLines_ = false;
}

void GreetingsScroller::createFont() {
    // The font lives until the process ends, as the lists it owns are shared by every frame.
    // It is the program's own, unless the show's folder brings its own copy.
    if (!font_)
        font_ = new FontSystem(files::programDataFile("Data/font.jpg").c_str(),
                               files::programDataFile("Data/font_alpha.jpg").c_str());
}

void GreetingsScroller::setFontExtent(int width, int height) {
    if (font_) font_->setExtent(width, height);
}

void GreetingsScroller::updateAt(double nowMs) {
    if (!active_) return;
    if (nowMs - lastAdvanceMs >= kAdvanceMs) {
        lastAdvanceMs = nowMs;
        showNextLine();
    }
    roundAgainAfterLast();
}

void GreetingsScroller::showNextLine() {
    ++shownOnPage_;
    ++last_;
    if (shownOnPage_ > pageLimit_) {
        first_ = last_;
        shownOnPage_ = 0;
        ++pages_;
    }
}

void GreetingsScroller::roundAgainAfterLast() {
    if (pages_ > lastLine_ || last_ > lastLine_) first_ = last_ = shownOnPage_ = pages_ = 0;
}

void GreetingsScroller::showAt(double seconds) {
    if (!active_ || !(seconds >= 0)) return;
    // The lines come round again after lastLine_ + 1 advances, back to an empty page; so only
    // the advances since the last time round are made.
    const double advances = std::floor(seconds * 1000.0 / kAdvanceMs) + 1.0;
    const unsigned cycle = lastLine_ + 1;
    const unsigned wanted = unsigned(std::fmod(advances, double(cycle)));
    first_ = last_ = shownOnPage_ = pages_ = 0;
    for (unsigned n = 0; n < wanted; ++n) {
        showNextLine();
        roundAgainAfterLast();
    }
}

void GreetingsScroller::draw() {
    if (!active_ || !font_ || !(alpha_ > 0)) return;
    font_->setAlpha(alpha_);
    unsigned i = first_;
    for (int row = 0; row < kRows; ++row, ++i) {
        if (i > last_ || i >= unsigned(SCROLLER_SLOTS)) break;
        font_->print(kLeftMargin, kTopRowY - row * kRowHeight, "%s", lines_[i]);
    }
    font_->setAlpha(1);   // the font is shared: the display's text is drawn whole
}
