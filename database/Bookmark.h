// A row position that survives reopening a table: ((sort slot | 8) << 28) |
// (position & 0x0FFFFFFF), where slot -1 is natural order; a real position is
// therefore always negative and 0 means no row.
#pragma once
#include <cstdint>

#include "foundation/Object.h"
#include "foundation/String.h"

class CBookmark : public CObject {
    DECLARE_CLASS_RECORD()
public:
    explicit CBookmark(int32_t value = 0) : m_value(value) { StampClassRecord(); }
    CBookmark(int sortSlot, int position) : m_value(Encode(sortSlot, position)) { StampClassRecord(); }

    static int32_t Encode(int sortSlot, int position) {
        uint32_t v = ((static_cast<uint32_t>(sortSlot) | 8u) << 28) | (static_cast<uint32_t>(position) & 0x0FFFFFFFu);
        return static_cast<int32_t>(v);
    }

    int32_t Value() const { return m_value; }
    bool IsEmpty() const { return m_value == 0; }
    // The sort slot 0-3, or -1 for natural order.
    int SortSlot() const {
        int slot = static_cast<int>((static_cast<uint32_t>(m_value) >> 28) & 7u);
        return slot == 7 ? -1 : slot;
    }
    int Position() const { return static_cast<int>(static_cast<uint32_t>(m_value) & 0x0FFFFFFFu); }

    CString m_key;

private:
    int32_t m_value;
};
