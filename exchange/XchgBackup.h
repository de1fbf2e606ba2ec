// The backup of the device: one archive (gzip, enciphered with the exchange
// password) holding the word 12345678, every file of the data folder as one
// folder level of the compound layout, and the program's registry tree.
#pragma once
#include <cstdint>

inline constexpr uint32_t kBackupSignature = 12345678;

// Restores the backup at path (keyed by password) into the data folder and
// the program's registry key: unpacked and checked beside the folder first,
// then its files put in place as one set. False, with the folder and the
// values as they were, when anything failed.
[[nodiscard]] bool RestoreBackupFile(const wchar_t* path, const wchar_t* password, const wchar_t* dataFolder);

// What the backup and restore dialogs list: the default name Palvor.bkp and the older .qarc archives,
// so that a backup just made is offered for a restore.
inline constexpr wchar_t kBackupFileFilter[] = L"Palvor backup files (*.bkp;*.qarc)\0*.bkp;*.qarc\0";
