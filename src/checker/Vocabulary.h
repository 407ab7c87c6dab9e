// What the checker knows of the script's words: its sections, each section's elements and every
// attribute of each, as the checker's own tables hold them (the scene engine's section as the
// scene engine reads it). The script reference, docs/script.md, documents each one; a test holds
// the two together.
#pragma once

#include <string>
#include <vector>

#include "checker/AttributeRules.h"

namespace checker {

struct ElementWords {
    std::string section;   // the section's element under <demoproject>
    std::string element;   // an element of it (the section's own element too)
    std::vector<std::string> attributes;
};

struct Vocabulary {
    std::vector<std::string> sections;
    std::vector<ElementWords> elements;

    void add(const char* section, const char* element, const RuleTable& rules);
    ElementWords& element(const char* section, const char* element);
};

// Every section <demoproject> may hold, in the order the show reads them.
const std::vector<std::string>& projectSections();
Vocabulary vocabulary();

}  // namespace checker
