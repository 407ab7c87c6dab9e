/*
 * Lists the project's sections and builds the vocabulary of each section's elements and attribute
 * names from one table that pairs a section name with the function that supplies its words. The
 * same table's order gives projectSections, which the script check accepts as the children of
 * <demoproject>.
 */
#include "checker/Vocabulary.h"

#include "checker/Sections.h"

namespace checker {

namespace {

// The sections and the function that tells each one's words: a new section is a row.
struct SectionRow {
    const char* name;
    void (*words)(Vocabulary& words);
};
const SectionRow kSections[] = {
    {"engineDEMO", headerWords}, {"engine2D", objectWords}, {"engine3D", sceneWords},
    {"greetings", greetingsWords}, {"keys", keyWords},
    {"tracks", trackWords}, {"controls", controlWords},
};

}  // namespace

const std::vector<std::string>& projectSections() {
    // Built once, on the first call, and the same list is returned to every caller.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const SectionRow& row : kSections) n.push_back(row.name);
        return n;
    }();
    return names;
}

ElementWords& Vocabulary::element(const char* section, const char* name) {
    // Looks up the entry by both section and element name; a missing pair is appended with no
    // attributes.
    for (ElementWords& e : elements)
        if (e.section == section && e.element == name) return e;
    elements.push_back({section, name, {}});
    return elements.back();
}

void Vocabulary::add(const char* section, const char* name, const RuleTable& rules) {
    ElementWords& e = element(section, name);
    // Names are appended in table order; adding the same table twice appends them again.
    for (size_t i = 0; i < rules.count; ++i) e.attributes.push_back(rules.rows[i].name);
}

Vocabulary vocabulary() {
    Vocabulary v;
    // sections follows kSections' order; each row's function then fills in its section's elements.
    v.sections = projectSections();
    for (const SectionRow& row : kSections) row.words(v);
    return v;
}

}  // namespace checker
