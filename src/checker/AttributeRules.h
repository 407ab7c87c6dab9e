// What an element of the script may carry: each attribute's name, the form of its value and its
// range or length. One table per element; one function checks an element against its table.
#pragma once

#include <tinyxml.h>

#include <cstddef>

#include "checker/CheckReport.h"

namespace checker {

enum class Form {
    Decimal,   // read with atof
    Integer,   // read with atoi: a fraction would be cut
    Switch,    // an integer of which only 1 switches on
    Text,      // at most `longest` characters when longest > 0
    File,      // a path beside the script
};

struct AttributeRule {
    const char* name;
    Form form;
    double lo = 0, hi = 0;   // for numbers; lo == hi: any value
    int longest = 0;         // for texts
};

struct RuleTable {
    const AttributeRule* rows;
    size_t count;
    const AttributeRule* find(const char* name) const;
};
template <size_t N>
RuleTable table(const AttributeRule (&rows)[N]) {
    return {rows, N};
}

// Reports every attribute of `e` the table does not know (naming the nearest known one), every
// value that is not of its form or lies outside its range, and every text over its length.
void checkAttributes(const TiXmlElement& e, const RuleTable& rules, CheckReport& report);

// Reports every child element of `e` whose tag is not among known[0 .. count-1].
void checkChildren(const TiXmlElement& e, const char* const* known, size_t count, CheckReport& report);
template <size_t N>
void checkChildren(const TiXmlElement& e, const char* const (&known)[N], CheckReport& report) {
    checkChildren(e, known, N, report);
}

// The line of an attribute (its element's line when TinyXML kept none).
int lineOf(const TiXmlElement& e, const char* attribute);

// Strict readings: the whole text (spaces around allowed) must be the number.
bool readDecimal(const char* text, double& out);
bool readInteger(const char* text, long& out);

}  // namespace checker
