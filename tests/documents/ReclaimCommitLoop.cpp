// Helper program of the reclamation kill soak: in the given data folder it
// closes a reclamation form with OK, one generation after another, until it
// is ended.
#include <windows.h>

#include <string>

#include "foundation/Seams.h"
#include "framework/FormRecordsetFilter.h"
#include "tables/TableCatalogue.h"
#include "tests/documents/ReclaimGenerations.h"
#include "tests/support/KilledHelperRun.h"

int wmain(int argc, wchar_t** argv) {
    KilledHelperRun run(argc, argv, IDOK);
    if (run.Failure()) return run.Failure();
    reclaimgen::Form form;
    int generation = 0;
    std::string fault = reclaimgen::Check(&generation);
    if (!fault.empty()) return 6;
    CRecordsetMaster seeded(&g_dbfReclaim);
    if (seeded.MoveFirst()) ++generation;
    for (;; ++generation) {
        if (!reclaimgen::Edit(form, generation)) return 7;
        if (!CloseDetailForm(&form, 1)) return 4;
        run.Committed();
    }
}
