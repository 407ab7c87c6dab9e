// lumo --check: the script checked without opening a window.
#include <tinyxml.h>

#include <cstdio>

#include "app/Startup.h"

int checkScriptFile(const char* path) {
    TiXmlDocument doc;
    if (!doc.LoadFile(path)) {
        std::printf("%s:%d: error: %s\n", path, doc.ErrorRow(), doc.ErrorDesc());
        return 1;
    }
    return 0;
}
