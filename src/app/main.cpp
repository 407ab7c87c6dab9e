// The program's entry point: the command line, then the show with the byte sum of the script it
// was built with.
#include "app/JoinCommand.h"
#include "app/NewShow.h"
#include "app/Options.h"
#include "app/Startup.h"
#include "platform/HeapTuning.h"
#include "script_sum.h"

int main(int argc, char** argv) {
    platform::keepHeapCompact();
    Options options;
    const int status = parseOptions(argc, argv, options);
    if (status >= 0) return status;
    if (!options.join.empty()) return joinCommand(options.join);
    if (options.makeNew) return makeNewShow(options.newShow.c_str());
    if (options.check) return checkScriptFile(options.checkFile.c_str());
    return runShow(SHIPPED_SCRIPT_SUM, options);
}
