// Helper program of the restore kill test: restores two backups in turn into
// the given data folder until it is ended.
#include <windows.h>

#include <string>

#include "exchange/XchgBackup.h"
#include "platform/ScopedWin.h"
#include "tests/support/PrivateUserHive.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 6) return 2;
    // The registry values a restore writes stay in a key of this process's own.
    PrivateUserHive hive;
    // Set after every restore, so that the test knows the loop is under way.
    ScopedHandle restored(OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[2]));
    if (!restored) return 5;
    for (int turn = 0;; turn ^= 1) {
        if (!RestoreBackupFile(argv[3 + turn], argv[5], argv[1])) return 4;
        SetEvent(restored.Get());
    }
}
