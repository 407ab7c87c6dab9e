// The program's entry point: runs the show with the byte sum of the script it was built with.
#include "app/Startup.h"
#include "script_sum.h"

int main(int, char**) { return runShow(SHIPPED_SCRIPT_SUM); }
