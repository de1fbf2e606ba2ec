// CSection: reads the section-record syntax in which the SETTINGS resource,
// the column and option lists and CPropertyString are written. A record is a
// run of fields, each ended by ";"; "#" makes the next character literal
// ("#;" is a ";" inside a field, "# " stands for "#"); a carriage return right
// after a field's ";" ends the record. The text is not owned and is never read
// outside [begin, end): a range cut short (a truncated file) simply ends.
#pragma once
#include "foundation/Object.h"

template <class Char>
class CSection : public CObject {
public:
    CSection(const Char* begin, const Char* end) : m_begin(begin), m_end(end) {}

    const Char* Begin() const { return m_begin; }
    const Char* End() const { return m_end; }

    // Moves pos past the ";" that ends the field at pos. False (pos unchanged)
    // when the field runs to the end of the range, when that ";" is the range's
    // last character, or when a carriage return follows it (end of record).
    bool NextField(const Char*& pos) const {
        const Char* p = FieldEnd(pos);
        if (p >= m_end || p + 1 >= m_end || p[1] == Char('\r')) return false;
        pos = p + 1;
        return true;
    }

    // Copies the field at pos into out with its escapes resolved, up to the
    // ending ";", a zero character or the end of the range; terminates out and
    // returns the length. out must hold (End() - pos) + 1 characters.
    int CopyField(Char* out, const Char* pos) const {
        int n = 0;
        for (const Char* p = pos; p < m_end && *p != Char(0) && *p != Char(';'); ++p) {
            if (*p == Char('#')) {
                if (++p >= m_end) break;  // a lone "#" at the very end stands for nothing
                out[n++] = *p == Char(' ') ? Char('#') : *p;
            } else {
                out[n++] = *p;
            }
        }
        out[n] = Char(0);
        return n;
    }

private:
    // The ";" ending the field at pos, or m_end. An escape consumes the
    // character after "#", exactly as CopyField reads it, so both agree on
    // where a field ends ("##;" is "#" ended by ";").
    const Char* FieldEnd(const Char* pos) const {
        const Char* p = pos;
        while (p < m_end && *p != Char(';')) {
            if (*p == Char('#') && m_end - p < 2) return m_end;
            p += *p == Char('#') ? 2 : 1;
        }
        return p;
    }

    const Char* m_begin;
    const Char* m_end;
};
