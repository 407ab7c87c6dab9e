// A text's elements in order, without building TinyXML's nodes: for a document too large to hold
// as them (a tracks file's two million keys are 1.2 GB of nodes for 60 MB of text). The walk
// reads as XmlNesting.h does, with the library's own node readers, so it sees what the library
// would; it gives up wherever the library might see a fault (the caller then asks the library,
// for its words). Header-only, as XmlFile.h.
#pragma once

#include <tinyxml.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "xml/XmlNesting.h"

namespace xml {

struct WalkElement {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;   // as the library reads them
    size_t attributeCount = 0;                                      // of `attributes` in use
    int row = 0;                                                    // from 1, the library's Row()
    int depth = 0;                                                  // 1 for the root

    const char* attribute(const char* key) const {
        for (size_t i = 0; i < attributeCount; ++i)
            if (attributes[i].first == key) return attributes[i].second.c_str();
        return nullptr;
    }
};

class Walk : private TiXmlBase {
public:
    // Calls visitor.start(const WalkElement&) at each start tag and visitor.end(depth) at each
    // element's end (an empty one's too). `text` ends in zero bytes (XmlFile.h's copy) and nests
    // within MAX_NESTING. True when the text was walked to its end as the library parses it
    // without a fault; false when the walk gave up (a fault, or what it does not follow), and
    // then `*brokenAt` is the byte where it stopped when that is surely the library's fault too
    // (in a start tag, or inside the root, where every stop is one), else npos.
    template <class Visitor>
    static bool walk(const char* text, TiXmlEncoding encoding, Visitor& visitor, size_t* brokenAt = nullptr) {
        std::vector<std::string> open;   // the names of the open elements (their ends must match)
        WalkElement element;
        const char* counted = text;      // rows are counted up to here
        int row = 1;
        bool rootSeen = false;
        const char* p = SkipWhiteSpace(text, encoding);
        const char* at = p;              // where the node being read starts
        const auto broken = [&](bool sure) {
            if (brokenAt) *brokenAt = sure ? size_t(at - text) : std::string::npos;
            return false;
        };
        while (p && *p) {
            at = p;
            if (!open.empty() && *p != '<') {
                TiXmlText node("");
                p = node.Parse(p, nullptr, encoding);
            } else if (*p != '<') {
                return rootSeen || broken(false);   // text after the root: the library stops reading, content
            } else if (!open.empty() && StringEqual(p, "</", false, encoding)) {
                const std::string& name = open.back();
                if (std::strncmp(p + 2, name.c_str(), name.size()) != 0) return broken(true);
                p = SkipWhiteSpace(p + 2 + name.size(), encoding);
                if (!p || *p != '>') return broken(true);
                ++p;
                open.pop_back();
                visitor.end(int(open.size()) + 1);
            } else if (IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') {
                for (; counted < p; ++counted) row += *counted == '\n';
                element.row = row;
                element.depth = int(open.size()) + 1;
                bool opened = false;
                p = startTag(p, encoding, element, opened);
                if (!p) return broken(true);
                rootSeen = true;
                visitor.start(element);
                if (opened) open.push_back(element.name);
                else visitor.end(element.depth);
            } else {
                p = Nesting::otherNode(p, encoding);
            }
            if (p) p = SkipWhiteSpace(p, encoding);
        }
        if (!open.empty()) {
            if (p) at = p;   // the text ends inside an element
            return broken(true);
        }
        return (p && rootSeen) || broken(false);
    }

private:
    static const char* startTag(const char* p, TiXmlEncoding encoding, WalkElement& e, bool& opened) {
        p = ReadName(SkipWhiteSpace(p + 1, encoding), &e.name, encoding);
        e.attributeCount = 0;
        while (p && *p) {
            p = SkipWhiteSpace(p, encoding);
            if (!p || !*p) return nullptr;
            if (*p == '/') return p[1] == '>' ? p + 2 : nullptr;
            if (*p == '>') {
                opened = true;
                return p + 1;
            }
            TiXmlAttribute attribute;
            p = attribute.Parse(p, nullptr, encoding);
            if (!p || !*p) return nullptr;
            if (e.attribute(attribute.Name())) return nullptr;   // twice: the library's fault
            if (e.attributeCount == e.attributes.size()) e.attributes.emplace_back();
            e.attributes[e.attributeCount].first = attribute.Name();
            e.attributes[e.attributeCount].second = attribute.Value();
            ++e.attributeCount;
        }
        return nullptr;
    }

    Walk() = delete;
};

}  // namespace xml
