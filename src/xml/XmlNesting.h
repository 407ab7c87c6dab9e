// How deep TinyXML would nest the elements of a text, found before it parses it. TinyXML recurses
// once per level with no bound (on parsing, printing and freeing a document), so 200,000 nested
// elements end the program on its stack. This walk follows the library's own steps without
// recursing: the non-element nodes are read by the library's node parsers themselves (comments,
// text and CDATA, declarations, unknown tags, attributes: none of them recurses), so quotes,
// entities and damaged UTF-8 move through the text exactly as they do in the real parse. Where
// the library would stop with an error the walk stops too: nothing past that point is nested.
// Header-only, as XmlFile.h.
#pragma once

#include <tinyxml.h>

#include <cstddef>
#include <string>

namespace xml {

constexpr int MAX_NESTING = 256;   // a script is a few levels deep; this leaves room to spare

// Where the first element past the bound opens: its byte offset in the text, or npos.
class Nesting : private TiXmlBase {
public:
    // `text` ends in a zero byte (and padding, as XmlFile.h gives it); `encoding` is the one the
    // document is parsed with (never TIXML_ENCODING_UNKNOWN, which changes on the way).
    static size_t tooDeepAt(const char* text, TiXmlEncoding encoding, int most = MAX_NESTING) {
        const char* p = SkipWhiteSpace(text, encoding);
        int depth = 0;
        while (p && *p) {
            if (depth > 0 && *p != '<') {
                p = text_(p, encoding);
            } else if (*p != '<') {
                return std::string::npos;   // text outside the root: the library stops reading there
            } else if (depth > 0 && StringEqual(p, "</", false, encoding)) {
                p = endTag(p, encoding);
                if (p) --depth;
            } else if (IsAlpha(static_cast<unsigned char>(p[1]), encoding) || p[1] == '_') {
                const char* start = p;
                bool opened = false;
                p = startTag(p, encoding, opened);
                if (opened && ++depth > most) return size_t(start - text);
            } else {
                p = otherNode(p, encoding);
            }
            if (p) p = SkipWhiteSpace(p, encoding);
        }
        return std::string::npos;
    }

private:
    // Text up to the next '<', as an element's content reads it.
    static const char* text_(const char* p, TiXmlEncoding encoding) {
        TiXmlText node("");
        return node.Parse(p, nullptr, encoding);
    }

    // "</name" (the library compares it with the open element's name: a different one is its
    // error, where the walk may go on), blanks, '>'.
    static const char* endTag(const char* p, TiXmlEncoding encoding) {
        std::string name;
        p = ReadName(p + 2, &name, encoding);
        if (!p) return nullptr;
        p = SkipWhiteSpace(p, encoding);
        return p && *p == '>' ? p + 1 : nullptr;
    }

    // "<name attributes" then "/>" (empty) or ">" (opened).
    static const char* startTag(const char* p, TiXmlEncoding encoding, bool& opened) {
        std::string name;
        p = ReadName(SkipWhiteSpace(p + 1, encoding), &name, encoding);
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
        }
        return nullptr;
    }

    // Never made: the class only lends the library's own scanning steps.
    Nesting() = delete;

public:
    // A declaration, comment, CDATA or unknown tag, told apart and read as the library does
    // (the walk of XmlWalk.h steps over them with this too).
    static const char* otherNode(const char* p, TiXmlEncoding encoding) {
        if (StringEqual(p, "<?xml", true, encoding)) {
            TiXmlDeclaration node;
            return node.Parse(p, nullptr, encoding);
        }
        if (StringEqual(p, "<!--", false, encoding)) {
            TiXmlComment node;
            return node.Parse(p, nullptr, encoding);
        }
        if (StringEqual(p, "<![CDATA[", false, encoding)) {
            TiXmlText node("");
            node.SetCDATA(true);
            return node.Parse(p, nullptr, encoding);
        }
        TiXmlUnknown node;
        return node.Parse(p, nullptr, encoding);
    }

    // The encoding the library settles on: UTF-8 after a byte-order mark or a declaration of
    // UTF-8 (or of no encoding) before the root, else the bytes as they are. Given to the parse
    // explicitly, the walk and the parse step through the text alike (left to itself the library
    // changes its encoding on the way, at a declaration met at the top).
    static TiXmlEncoding encodingOf(const char* text) {
        const unsigned char* u = reinterpret_cast<const unsigned char*>(text);
        if (u[0] == 0xefu && u[1] == 0xbbu && u[2] == 0xbfu) return TIXML_ENCODING_UTF8;
        const char* p = SkipWhiteSpace(text, TIXML_ENCODING_UNKNOWN);
        while (p && *p == '<') {
            if (StringEqual(p, "<?xml", true, TIXML_ENCODING_UNKNOWN)) {
                TiXmlDeclaration declaration;
                declaration.Parse(p, nullptr, TIXML_ENCODING_UNKNOWN);
                const char* name = declaration.Encoding();
                const bool utf8 = !*name || StringEqual(name, "UTF-8", true, TIXML_ENCODING_UNKNOWN) ||
                                  StringEqual(name, "UTF8", true, TIXML_ENCODING_UNKNOWN);
                return utf8 ? TIXML_ENCODING_UTF8 : TIXML_ENCODING_LEGACY;
            }
            if (IsAlpha(static_cast<unsigned char>(p[1]), TIXML_ENCODING_UNKNOWN) || p[1] == '_') break;
            p = otherNode(p, TIXML_ENCODING_UNKNOWN);
            if (p) p = SkipWhiteSpace(p, TIXML_ENCODING_UNKNOWN);
        }
        return TIXML_ENCODING_LEGACY;
    }
};

}  // namespace xml
