// The data package: the table text files of an exchange in one compressed,
// enciphered archive. Decoded it holds "FCAC", then per packed folder level
// the tag "ELIF" and the level in the compound package layout, and " DNE".
#pragma once
#include <cstdint>

#include "foundation/CompoundFile.h"

class CXchgPackage : public CCompoundFile {
    DECLARE_CLASS_RECORD()
public:
    static constexpr uint32_t kSignature = 0x43414346;  // "FCAC"
    static constexpr uint32_t kSection = 0x46494C45;    // "ELIF"
    static constexpr uint32_t kEnd = 0x454E4420;        // " DNE"

    CXchgPackage() { StampClassRecord(); }
};

// True for a work folder an exchange may empty and fill: not empty and not
// the root of a drive or share.
bool IsUsableWorkFolder(const wchar_t* folder);
