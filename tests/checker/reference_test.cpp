// The script reference, docs/script.md, against the checker's own tables: every section, element
// and attribute the checker knows is documented, and the reference's attribute tables name
// nothing the checker does not know. The reference's form, kept simple for this reading:
//   ## `section` …                 one heading a section of <demoproject>
//   ### `<element>` …              one heading an element, under its section
//   | attribute | … |              its table: the first cell of each row names the attribute(s)
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "checker/Vocabulary.h"
#include "engine/script/EventClasses.h"
#include "support/TestSupport.h"

namespace {

// The words between backticks in `text`, without angle brackets.
std::vector<std::string> backticked(const std::string& text) {
    // Pairs backticks from left to right. After each pair the search restarts past the closing
    // one, and a last unmatched backtick is ignored. Angle brackets are stripped only from words
    // longer than two characters, so "<>" stays as it is. Example: "### `<model>` and `fit`" gives
    // model and fit.
    std::vector<std::string> words;
    for (size_t at = text.find('`'); at != std::string::npos; at = text.find('`', at + 1)) {
        const size_t end = text.find('`', at + 1);
        if (end == std::string::npos) break;
        std::string w = text.substr(at + 1, end - at - 1);
        if (w.size() > 2 && w.front() == '<' && w.back() == '>') w = w.substr(1, w.size() - 2);
        words.push_back(w);
        at = end;
    }
    return words;
}

// Returns the text between the first and second '|' with its spaces kept. backticked later picks
// out the words in it. A row with no second '|' gives an empty cell.
std::string firstCell(const std::string& row) {
    const size_t start = row.find('|');
    const size_t end = row.find('|', start + 1);
    return end == std::string::npos ? "" : row.substr(start + 1, end - start - 1);
}

struct Reference {
    std::vector<std::string> sections;
    // section -> element -> its table's attributes (an element without a table: none)
    std::map<std::string, std::map<std::string, std::set<std::string>>> elements;
    std::map<std::string, int> lines;   // "section/element/attribute" -> its line, for messages
};

// Reads the file line by line, tracking the current section, element and whether a table is open.
// A "#### " line starts with neither "## " nor "### ", so it falls to the last branch and only
// closes a table. A heading without backticks clears the section or element, so the tables under
// it are skipped. An element heading before any section is dropped.
Reference readReference(const std::string& path) {
    Reference r;
    std::istringstream in(testing_support::readFile(path));
    std::string line, section, element;
    bool inTable = false;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.rfind("## ", 0) == 0) {
            const std::vector<std::string> w = backticked(line);
            section = w.empty() ? "" : w[0];
            element.clear();
            if (!section.empty()) r.sections.push_back(section);
            inTable = false;
        } else if (line.rfind("### ", 0) == 0) {
            const std::vector<std::string> w = backticked(line);
            element = w.empty() || section.empty() ? "" : w[0];
            // Using operator[] creates an empty set, so an element with no table still counts as
            // documented.
            if (!element.empty()) r.elements[section][element];
            inTable = false;
        } else if (line.rfind("|", 0) == 0 && !element.empty()) {
            const std::string cell = firstCell(line);
            // The header row is the one whose first cell says "attribute" and holds no backticked
            // word. The "---" separator row is skipped. Each later row adds every backticked word
            // of its first cell, so "`x`, `y`" documents both.
            if (cell.find("attribute") != std::string::npos && backticked(cell).empty()) inTable = true;
            else if (inTable && cell.find("---") == std::string::npos)
                for (const std::string& a : backticked(cell)) {
                    r.elements[section][element].insert(a);
                    r.lines[section + "/" + element + "/" + a] = number;
                }
        } else if (line.rfind("|", 0) != 0) {
            inTable = false;
        }
    }
    return r;
}

// Joined by the preprocessor, so DEMO_SOURCE_DIR must expand to a string literal.
const std::string kReference = DEMO_SOURCE_DIR "/docs/script.md";

TEST(ScriptReference, DocumentsEverySectionElementAndAttributeTheCheckerKnows) {
    const Reference ref = readReference(kReference);
    const checker::Vocabulary known = checker::vocabulary();
    // Without this check, an empty vocabulary would let every loop below pass without checking
    // anything.
    ASSERT_FALSE(known.elements.empty());
    for (const std::string& s : known.sections)
        EXPECT_TRUE(std::find(ref.sections.begin(), ref.sections.end(), s) != ref.sections.end())
            << "docs/script.md: add a section \"## `" << s << "`\" for the script's <" << s << ">";
    for (const checker::ElementWords& e : known.elements) {
        const auto section = ref.elements.find(e.section);
        const bool has = section != ref.elements.end() && section->second.count(e.element);
        EXPECT_TRUE(has) << "docs/script.md: add \"### `<" << e.element << ">`\" under section `" << e.section << "`";
        if (!has) continue;
        const std::set<std::string>& documented = section->second.at(e.element);
        for (const std::string& a : e.attributes)
            EXPECT_TRUE(documented.count(a)) << "docs/script.md: add attribute `" << a << "` to the table of <"
                                             << e.element << "> (section `" << e.section << "`)";
    }
}

// Works in the other direction: every element and attribute in the reference must exist in the
// vocabulary. lines.at cannot miss, because readReference records a line for each attribute it
// inserts.
TEST(ScriptReference, NamesNothingTheCheckerDoesNotKnow) {
    const Reference ref = readReference(kReference);
    const checker::Vocabulary known = checker::vocabulary();
    for (const auto& section : ref.elements)
        for (const auto& element : section.second) {
            const checker::ElementWords* words = nullptr;
            for (const checker::ElementWords& e : known.elements)
                if (e.section == section.first && e.element == element.first) words = &e;
            EXPECT_TRUE(words) << "docs/script.md: remove <" << element.first << "> from section `" << section.first
                               << "`: the checker knows no such element there";
            if (!words) continue;
            for (const std::string& a : element.second)
                EXPECT_TRUE(std::find(words->attributes.begin(), words->attributes.end(), a) != words->attributes.end())
                    << "docs/script.md:" << ref.lines.at(section.first + "/" + element.first + "/" + a)
                    << ": remove attribute `" << a << "` from the table of <" << element.first
                    << ">: the checker knows no such attribute";
        }
}

// Every FX class of the event table has its own heading in the reference.
TEST(ScriptReference, DocumentsEveryTimelineClass) {
    const std::string text = testing_support::readFile(kReference);
    // Each class needs a "#### " heading. readReference ignores those headings, so they are found
    // by a plain text search of the whole file. A class with an empty name is looked up by its
    // type.
    for (int k = 0; k < kEventClassCount; ++k) {
        const EventClass& c = kEventClasses[k];
        const std::string name = c.name[0] ? c.name : c.type;   // the plain 3D kind: "3d"
        EXPECT_TRUE(text.find("#### `" + name + "`") != std::string::npos)
            << "docs/script.md: add a heading \"#### `" << name << "`\" for the FX class " << c.type << " "
            << name;
    }
}

}  // namespace
