// Reading an XML file into a TinyXML document, as TiXmlDocument::LoadFile does (the whole file,
// line ends made "\n", the text up to its first zero byte), but from a copy followed by zero
// bytes: on some damaged UTF-8 the library steps up to three bytes at a time and can pass the
// single zero that ends its text, reading on past the end of the buffer. The padding stops it.
// Header-only: the scene engine library reads its section with it too.
#pragma once

#include <tinyxml.h>

#include "files/ShowFolder.h"
#include "xml/XmlNesting.h"

#include <cstddef>
#include <string>

namespace xml {

constexpr size_t PADDING = 16;   // zero bytes after the text: more than any step of the parser

// Why a text was not read, and where (line and column from 1; 0 when it is the whole file's).
struct Fault {
    int row = 0;
    int column = 0;
    std::string text;       // the library's description, or ours
    bool tooDeep = false;   // nested past MAX_NESTING: refused before the library saw it
    // The fault in words, after `prefix` when it is the library's ("not XML: ...").
    std::string said(const char* prefix) const { return tooDeep ? text : prefix + text; }
};

// The line and column of a byte of the text, counted as the library counts them.
inline Fault faultAt(const std::string& text, size_t at, std::string why) {
    Fault fault;
    fault.row = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < at && i < text.size(); ++i)
        if (text[i] == '\n') {
            ++fault.row;
            lineStart = i + 1;
        }
    fault.column = int(at - lineStart) + 1;
    fault.text = std::move(why);
    return fault;
}

// The text as the library reads a file: up to its first zero byte, line ends made "\n", then
// PADDING zero bytes. `length` gets the length before the padding.
inline std::string preparedText(const char* data, size_t size, size_t& length) {
    std::string text;
    text.reserve(size + PADDING);
    for (size_t i = 0; i < size && data[i] != '\0'; ++i) {
        if (data[i] != '\r') {
            text += data[i];
            continue;
        }
        text += '\n';
        if (i + 1 < size && data[i + 1] == '\n') ++i;
    }
    length = text.size();
    text.append(PADDING, '\0');
    return text;
}

// Parses `size` bytes of XML text; false with the document's error set when it does not parse,
// and then `*fault` says why (a text nested deeper than MAX_NESTING is refused unparsed).
inline bool parseText(TiXmlDocument& doc, const char* data, size_t size, Fault* fault = nullptr) {
    size_t length = 0;
    std::string text = preparedText(data, size, length);
    doc.Clear();
    const TiXmlEncoding encoding = Nesting::encodingOf(text.c_str());
    const size_t deep = Nesting::tooDeepAt(text.c_str(), encoding);
    if (deep != std::string::npos) {
        doc.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr, encoding);
        if (fault) {
            text.resize(length);
            *fault = faultAt(text, deep, "elements nested more than " + std::to_string(MAX_NESTING) +
                                             " deep: the file is refused unread");
            fault->tooDeep = true;
        }
        return false;
    }
    doc.Parse(text.c_str(), nullptr, encoding);
    if (doc.Error() && fault) {
        *fault = Fault{};
        fault->row = doc.ErrorRow();
        fault->column = doc.ErrorCol();
        fault->text = doc.ErrorDesc();
    }
    return !doc.Error();
}

// Reads and parses a file (a regular file of at most the script's bound: never a FIFO or a
// device); false with the document's error set ("Failed to open file" when it
// cannot be read, and then why in `*why`: "is not a regular file ...") otherwise, with `*fault`
// set when it was read but not parsed.
inline bool loadFile(TiXmlDocument& doc, const char* path, std::string* why = nullptr, Fault* fault = nullptr) {
    doc.ClearError();
    std::string bytes, error = "no file named";
    if (!path || !files::readRegularFile(path, files::limitOf(files::Kind::Script).maxBytes, bytes, error)) {
        if (why) *why = error.rfind("is larger", 0) == 0 ? files::overLimitText(files::Kind::Script) : error;
        doc.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    doc.SetValue(path);
    if (bytes.empty()) {
        doc.SetError(TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY, nullptr, nullptr, TIXML_ENCODING_UNKNOWN);
        return false;
    }
    return parseText(doc, bytes.data(), bytes.size(), fault);
}

}  // namespace xml
