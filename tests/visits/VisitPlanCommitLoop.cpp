// Helper program of the visit plan's kill soak: in the given data folder it
// saves the route detail with OK, one generation after another, until it is
// ended.
#include <windows.h>

#include <string>

#include "tests/support/KilledHelperRun.h"
#include "tests/visits/PlanGenerations.h"

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDOK);
    if (run.Failure()) return run.Failure();
    int generation = 0;
    if (!plangen::Check(&generation).empty()) return 6;
    for (++generation;; ++generation) {
        if (!plangen::Edit(generation)) return 7;
        if (!plangen::Save()) return 4;
        run.Committed();
    }
}
