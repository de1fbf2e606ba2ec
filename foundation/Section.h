// CSection: reads the section-record syntax in which the SETTINGS resource,
// the column and option lists and CPropertyString are written. A record is a
// run of fields, each ended by ";"; "#" makes the next character literal
// ("#;" is a ";" inside a field, "# " stands for "#"); a carriage return right
// after a field's ";" ends the record. The text is not owned and is never read
// outside [begin, end): a range cut short (a truncated file) simply ends.
#pragma once
#include "foundation/Cp1250.h"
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

    // Records are lines: the last field's ";" is followed by CR LF. Lines
    // that are empty or begin with "//" are skipped; a line beginning with
    // "@" ends the section being searched (a resource may hold several).

    // Stands pos on the first record of the range. False when the range or
    // the section holds none.
    bool FirstLine(const Char*& pos) const {
        const Char* p = m_begin;
        if (!SkipToRecord(p)) return false;
        pos = p;
        return true;
    }

    // Moves pos to the next record: past the next ";" followed by CR LF
    // (a line without that ending runs on into the next), then past empty
    // and comment lines. False (pos unchanged) at the end of the range or of
    // the section.
    bool NextLine(const Char*& pos) const {
        const Char* p = pos;
        for (;;) {
            if (p >= m_end) return false;
            if (*p == Char('#')) {
                p += m_end - p < 2 ? 1 : 2;
                continue;
            }
            if (*p == Char(';') && m_end - p >= 3 && p[1] == Char('\r') && p[2] == Char('\n')) {
                p += 3;
                break;
            }
            ++p;
        }
        if (!SkipToRecord(p)) return false;
        pos = p;
        return true;
    }

    // True when the field at pos, its escapes resolved, equals name exactly
    // (8-bit text compared through the Windows-1250 table).
    bool CompareField(const wchar_t* name, const Char* pos) const {
        const wchar_t* n = name ? name : L"";
        const Char* p = pos;
        while (p < m_end && *p != Char(';') && *p != Char(0)) {
            Char c = *p;
            if (c == Char('#')) {
                if (++p >= m_end) break;
                c = *p == Char(' ') ? Char('#') : *p;
            }
            if (*n == 0 || *n != Wide(c)) return false;
            ++n;
            ++p;
        }
        return *n == 0;
    }

    // Searches for the record whose first field equals name: from the first
    // record of the range, or with fromPos from the record after pos. True
    // with pos on it; false when the end of the range or of the section comes first.
    bool FindLine(const wchar_t* name, const Char*& pos, bool fromPos = false) const {
        const Char* p = pos;
        if (fromPos ? !NextLine(p) : !FirstLine(p)) return false;
        for (;;) {
            if (CompareField(name, p)) {
                pos = p;
                return true;
            }
            if (!NextLine(p)) return false;
        }
    }

private:
    static wchar_t Wide(Char c) {
        if constexpr (sizeof(Char) == 1) return cp1250::Widen(static_cast<unsigned char>(c));
        else return static_cast<wchar_t>(c);
    }

    // From the start of a line: past empty and comment lines. False at the
    // end of the range or at a section line.
    bool SkipToRecord(const Char*& p) const {
        for (;;) {
            if (p >= m_end) return false;
            if (*p == Char('\r') && m_end - p >= 2 && p[1] == Char('\n')) {
                p += 2;
                continue;
            }
            if (*p == Char('/') && m_end - p >= 2 && p[1] == Char('/')) {
                while (p < m_end && !(*p == Char('\n') && p > m_begin && p[-1] == Char('\r'))) ++p;
                if (p < m_end) ++p;
                continue;
            }
            return *p != Char('@');
        }
    }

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
