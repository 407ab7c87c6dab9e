/*
 * Checks an element's attributes and child elements against tables of known names, reporting each
 * unknown name with the nearest known one when one is near. checkAttributes finds each attribute's
 * row in its RuleTable by a linear search and hands the known ones to checkValue, which reads the
 * text by the rule's form and then checks its range or length. checkChildren applies the same
 * naming check to child tags. All findings go into the CheckReport in document order, and no check
 * stops at the first problem.
 */
#include "checker/AttributeRules.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "checker/NearestName.h"

namespace checker {

namespace {

// True when only whitespace is left, so a number may be followed by spaces but by nothing else:
// "1.5 " passes, "1.5x" does not.
bool onlySpacesFrom(const char* p) {
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    return *p == '\0';
}

void checkValue(const TiXmlElement& e, const TiXmlAttribute& a, const AttributeRule& rule, CheckReport& report) {
    const char* text = a.Value();
    // An attribute that TinyXML left without a row (0 or less) is reported on its element's line.
    const int line = a.Row() > 0 ? a.Row() : e.Row();
    // Equal bounds, such as the default 0 and 0, allow any value.
    const bool ranged = rule.lo != rule.hi;
    switch (rule.form) {
        case Form::Decimal: {
            double v;
            if (!readDecimal(text, v)) {
                report.error(line, "<%s> %s=\"%s\" is not a number", e.Value(), rule.name, text);
            } else if (ranged && (v < rule.lo || v > rule.hi)) {
                report.error(line, "<%s> %s=\"%s\" is outside %g..%g", e.Value(), rule.name, text, rule.lo, rule.hi);
            }
            break;
        }
        case Form::Integer:
        case Form::Switch: {
            long v;
            if (!readInteger(text, v)) {
                report.error(line, "<%s> %s=\"%s\" is not a whole number", e.Value(), rule.name, text);
            } else if (rule.form == Form::Switch && v != 0 && v != 1) {
                report.warning(line, "<%s> %s=\"%s\": only 1 switches it on; this is off", e.Value(), rule.name, text);
            } else if (ranged && (double(v) < rule.lo || double(v) > rule.hi)) {
                report.error(line, "<%s> %s=\"%s\" is outside %g..%g", e.Value(), rule.name, text, rule.lo, rule.hi);
            }
            break;
        }
        case Form::Text:
        case Form::File:
            // Length is counted in bytes, as strlen counts it; a rule whose longest is 0 or less
            // has no limit.
            if (rule.longest > 0 && std::strlen(text) > size_t(rule.longest))
                report.error(line, "<%s> %s=\"%s\" is longer than %d characters", e.Value(), rule.name, text,
                             rule.longest);
            // An empty value passes for Text but is an error for File, on top of any length error.
            if (rule.form == Form::File && !*text) report.error(line, "<%s> %s is empty", e.Value(), rule.name);
            break;
    }
}

}  // namespace

// A linear search by exact, case-sensitive name: the first row with that name wins, and null means
// the element has no such attribute.
const AttributeRule* RuleTable::find(const char* name) const {
    for (size_t i = 0; i < count; ++i)
        if (std::strcmp(rows[i].name, name) == 0) return &rows[i];
    return nullptr;
}

bool readDecimal(const char* text, double& out) {
    if (!text) return false;
    char* end = nullptr;
    // errno is cleared first, so an ERANGE seen below can only come from this strtod call.
    errno = 0;
    out = std::strtod(text, &end);
    // end == text means nothing was read, so "" and "abc" fail; " 2.5 " gives 2.5; "1e999" fails
    // on overflow; isfinite also rejects the "inf" and "nan" that strtod accepts.
    return end != text && errno == 0 && std::isfinite(out) && onlySpacesFrom(end);
}

bool readInteger(const char* text, long& out) {
    if (!text) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtol(text, &end, 10);
    // The value must lie in -2147483647..2147483647 and fill the text: " 12 " gives 12, while
    // "12.5" fails because ".5" is left over.
    return end != text && errno == 0 && out >= -2147483647L && out <= 2147483647L && onlySpacesFrom(end);
}

int lineOf(const TiXmlElement& e, const char* attribute) {
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next())
        if (std::strcmp(a->Name(), attribute) == 0 && a->Row() > 0) return a->Row();
    return e.Row();
}

void checkAttributes(const TiXmlElement& e, const RuleTable& rules, CheckReport& report) {
    // The rows' names are gathered once per element, so nearestName can suggest among them for
    // every unknown attribute.
    std::vector<const char*> names;
    for (size_t i = 0; i < rules.count; ++i) names.push_back(rules.rows[i].name);
    for (const TiXmlAttribute* a = e.FirstAttribute(); a; a = a->Next()) {
        if (const AttributeRule* rule = rules.find(a->Name())) {
            checkValue(e, *a, *rule, report);
            // A known attribute gets its value checked and skips the name hint below.
            continue;
        }
        const int line = a->Row() > 0 ? a->Row() : e.Row();
        // With a row named "speed", an attribute "sped" is reported with "did you mean 'speed'?";
        // a name with nothing near gets the plain message.
        if (const char* near = nearestName(a->Name(), names.data(), names.size()))
            report.error(line, "<%s> has no attribute '%s': did you mean '%s'?", e.Value(), a->Name(), near);
        else
            report.error(line, "<%s> has no attribute '%s'", e.Value(), a->Name());
    }
}

void checkChildren(const TiXmlElement& e, const char* const* known, size_t count, CheckReport& report) {
    for (const TiXmlElement* c = e.FirstChildElement(); c; c = c->NextSiblingElement()) {
        bool found = false;
        // Tags are compared exactly and case-sensitively against the whole list.
        for (size_t i = 0; i < count; ++i) found = found || std::strcmp(c->Value(), known[i]) == 0;
        if (found) continue;
        if (const char* near = nearestName(c->Value(), known, count))
            report.error(c->Row(), "<%s> has no element <%s>: did you mean <%s>?", e.Value(), c->Value(), near);
        else
            report.error(c->Row(), "<%s> has no element <%s>", e.Value(), c->Value());
    }
}

}  // namespace checker
