// The <greetings> sections: their language, their lines, and what the show does with each line.
#include <cstring>
#include <set>
#include <string>

#include "checker/AttributeRules.h"
#include "checker/NearestName.h"
#include "checker/Sections.h"
#include "checker/Vocabulary.h"
#include "text/GreetingsScroller.h"

namespace checker {

namespace {

const AttributeRule kGreetings[] = {{"lang", Form::Text}};
const char* const kGreetingsChildren[] = {"line"};
const char* const kLanguages[] = {"en", "es"};
constexpr RuleTable kNoAttributes = {nullptr, 0};

// Only bytes 32-126 pass, so a tab, a newline or any byte of a multi-byte UTF-8 character fails.
// An empty text passes.
bool fontDraws(const char* text) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p < 32 || *p > 126) return false;
    return true;
}

void checkLine(const TiXmlElement& line, CheckReport& report) {
    checkAttributes(line, kNoAttributes, report);
    if (const TiXmlElement* inner = line.FirstChildElement())
        report.error(inner->Row(), "<line> holds text only: <%s> is not shown", inner->Value());
    // A line with no text is treated as empty, which yields no length warning and passes the font
    // check.
    const char* text = line.GetText() ? line.GetText() : "";
    const size_t length = std::strlen(text);
    // The two thresholds are exclusive through else-if. Past SCROLLER_LINE-1 characters the line
    // is an error; past SCROLLER_LINE_FITS it is only a warning.
    if (length > size_t(SCROLLER_LINE - 1))
        report.error(line.Row(), "the greetings line is %zu characters: the show cuts it to %d", length,
                     SCROLLER_LINE - 1);
    else if (length > size_t(SCROLLER_LINE_FITS))
        report.warning(line.Row(), "the greetings line is %zu characters: about %d fit the screen", length,
                       SCROLLER_LINE_FITS);
    if (!fontDraws(text))
        report.warning(line.Row(), "the greetings line has characters the font does not draw (printable ASCII "
                                   "only; ~ draws the letter n with tilde)");
}

}  // namespace

// Languages records each section's lang, with a missing lang stored as "". Two sections with no
// lang therefore collide just as two "en" sections do. Each section is still checked in full.
void checkGreetings(const TiXmlElement& project, CheckReport& report) {
    std::set<std::string> languages;
    for (const TiXmlElement* g = project.FirstChildElement("greetings"); g; g = g->NextSiblingElement("greetings")) {
        checkAttributes(*g, table(kGreetings), report);
        checkChildren(*g, kGreetingsChildren, report);
        const char* lang = g->Attribute("lang");
        // An unknown lang is reported and still recorded, so a repeat of the same unknown lang is
        // also warned as a duplicate.
        if (lang && std::strcmp(lang, "en") != 0 && std::strcmp(lang, "es") != 0)
            report.error(lineOf(*g, "lang"), "<greetings> lang=\"%s\" is neither en nor es%s", lang,
                         didYouMean(lang, kLanguages, 2).c_str());
        if (!languages.insert(lang ? lang : "").second)
            report.warning(g->Row(), "another <greetings> of %s%s came before: the show plays that one",
                           lang ? "lang " : "no language", lang ? lang : "");
        int count = 0;
        for (const TiXmlElement* line = g->FirstChildElement("line"); line; line = line->NextSiblingElement("line")) {
            // The overflow error fires once, on line SCROLLER_SLOTS+1. Every line is still
            // checked.
            if (++count == SCROLLER_SLOTS + 1)
                report.error(line->Row(), "greetings lines from here on are skipped: the greetings hold %d",
                             SCROLLER_SLOTS);
            checkLine(*line, report);
        }
    }
}

// This registers the section element and its <line> child, the latter with no attributes.
void greetingsWords(Vocabulary& words) {
    words.add("greetings", "greetings", table(kGreetings));
    words.add("greetings", "line", kNoAttributes);
}

}  // namespace checker
