// The backup of the device: one archive (gzip, enciphered with the exchange
// password) holding the word 12345678, every file of the data folder as one
// folder level of the compound layout, and the program's registry tree.
#pragma once
#include <cstdint>

inline constexpr uint32_t kBackupSignature = 12345678;
