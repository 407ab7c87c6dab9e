// Reading an XML file into a TinyXML document, as TiXmlDocument::LoadFile does (the whole file,
// line ends made "\n", the text up to its first zero byte), but from a copy followed by zero
// bytes: on some damaged UTF-8 the library steps up to three bytes at a time and can pass the
// single zero that ends its text, reading on past the end of the buffer. The padding stops it.
// Header-only: the scene engine library reads its section with it too.
#pragma once

#include <tinyxml.h>

#include "files/ShowFolder.h"

#include <cstddef>
#include <string>

namespace xml {

constexpr size_t PADDING = 16;   // zero bytes after the text: more than any step of the parser

// Parses `size` bytes of XML text; false with the document's error set when it does not parse.
inline bool parseText(TiXmlDocument& doc, const char* data, size_t size) {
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
    text.append(PADDING, '\0');
    doc.Clear();
    doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
    return !doc.Error();
}

// Reads and parses a file (a regular file of at most the script's bound: never a FIFO or a
// device); false with the document's error set ("Failed to open file" when it
// cannot be read, and then why in `*why`: "is not a regular file ...") otherwise.
inline bool loadFile(TiXmlDocument& doc, const char* path, std::string* why = nullptr) {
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
    return parseText(doc, bytes.data(), bytes.size());
}

}  // namespace xml
