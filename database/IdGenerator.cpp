#include "database/IdGenerator.h"

#include "database/DatabaseFile.h"
#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/DateTime.h"
#include "foundation/Seams.h"

namespace {

int Width(wchar_t digit) { return (digit >= L'0' && digit <= L'9') ? digit - L'0' : 0; }

wchar_t Upper(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The text of a code that depends on who and when: #R, #U, #Y, #M, #W. False for other letters.
bool ContextCodeText(const IdTemplateEnv& env, wchar_t letter, wchar_t digit, CString& out) {
    out.Empty();
    const int d = Width(digit);
    switch (letter) {
        case L'R':
        case L'U': {
            const CString& code = letter == L'R' ? env.representative : env.user;
            if (code.Length() > d) out.AssignText(code.Text() + d);
            return true;
        }
        case L'Y':
            out = FormatCounter(digit, d < 4 ? env.now.wYear % 100 : env.now.wYear);
            return true;
        case L'M':
            out = FormatCounter(digit, env.now.wMonth);
            return true;
        case L'W':
            out = FormatCounter(digit, CDateTime::WeekOfYear(env.now, env.firstDayOfWeek));
            return true;
        default:
            return false;
    }
}

}  // namespace

IdTemplateEnv CurrentIdTemplateEnv() {
    IdTemplateEnv env;
    env.representative = replication::CurrentUserAID();
    env.user = replication::CurrentUserUID();
    seams::GetLocalTimeNow(&env.now);
    env.firstDayOfWeek = seams::FirstDayOfWeek();
    return env;
}

CString FormatCounter(wchar_t digit, int value) {
    // The format "%0<digit>i", as the width digit builds it.
    wchar_t format[8];
    wsprintfW(format, L"%%0%ci", IsDigit(digit) ? digit : L'0');
    CString s;
    s.Format(format, value);
    return s;
}

int GetCurrentYear() { return CurrentIdTemplateEnv().now.wYear; }
int GetCurrentMonth() { return CurrentIdTemplateEnv().now.wMonth; }
int GetCurrentWeek() {
    const IdTemplateEnv env = CurrentIdTemplateEnv();
    return CDateTime::WeekOfYear(env.now, env.firstDayOfWeek);
}

CString& ExpandIdTemplate(CString& out, const wchar_t* idTemplate, int attempt, int scanCounter, int keptCounter,
                          bool withCounters) {
    return ExpandIdTemplateIn(CurrentIdTemplateEnv(), out, idTemplate, attempt, scanCounter, keptCounter,
                              withCounters);
}

CString& ExpandIdTemplateIn(const IdTemplateEnv& env, CString& out, const wchar_t* idTemplate, int attempt,
                            int scanCounter, int keptCounter, bool withCounters) {
    out.AssignText(L"");
    if (!idTemplate) return out;
    CString part;
    for (const wchar_t* p = idTemplate; *p;) {
        if (*p != L'#') {
            out.AppendChar(*p++);
            continue;
        }
        if (!p[1]) break;
        if (p[1] == L'#') {
            out.AppendChar(L'#');
            p += 2;
            continue;
        }
        if (!p[2]) break;
        const wchar_t letter = Upper(p[1]);
        const wchar_t digit = p[2];
        p += 3;
        if (letter == L'I' || letter == L'J' || letter == L'N') {
            if (!withCounters) {
                out.AppendChar(L'#');
                out.AppendChar(letter);
                out.AppendChar(digit);
            } else {
                const int value = letter == L'I' ? attempt : letter == L'J' ? scanCounter : keptCounter;
                out.AppendString(FormatCounter(digit, value));
            }
        } else if (ContextCodeText(env, letter, digit, part)) {
            out.AppendString(part);
        }
    }
    return out;
}

bool MatchIdTemplate(const wchar_t* value, const wchar_t* idTemplate, int* counter) {
    return MatchIdTemplateIn(CurrentIdTemplateEnv(), value, idTemplate, counter);
}

bool MatchIdTemplateIn(const IdTemplateEnv& env, const wchar_t* value, const wchar_t* idTemplate, int* counter) {
    if (!value) value = L"";
    if (!idTemplate) idTemplate = L"";
    const wchar_t* v = value;
    CString part;
    for (const wchar_t* p = idTemplate; *p;) {
        if (*p != L'#') {
            if (*v != *p) return false;
            ++v;
            ++p;
            continue;
        }
        if (!p[1]) return *v == 0;
        if (p[1] == L'#') {
            if (*v != L'#') return false;
            ++v;
            p += 2;
            continue;
        }
        if (!p[2]) return *v == 0;
        const wchar_t letter = Upper(p[1]);
        const wchar_t digit = p[2];
        p += 3;
        if (letter == L'I' || letter == L'J' || letter == L'N') {
            const int d = Width(digit);
            int number = 0;
            for (int i = 0; i < d; ++i) {
                if (!IsDigit(v[i])) return false;  // also stops at the end of the value
                number = number * 10 + (v[i] - L'0');
            }
            v += d;
            if (letter != L'I' && counter) *counter = number;
        } else if (ContextCodeText(env, letter, digit, part)) {
            const int n = part.Length();
            for (int i = 0; i < n; ++i)
                if (v[i] != part[i]) return false;
            v += n;
        }
    }
    return *v == 0;
}

HRESULT GenerateId(CDatabaseFile* table, int column, const wchar_t* idTemplate, CString* out) {
    if (!out) return E_POINTER;
    out->AssignText(L"");
    if (!table || !idTemplate) return E_INVALIDARG;
    const IdTemplateEnv env = CurrentIdTemplateEnv();

    // A private view of every row sorted by the identifier column.
    CRecordsetMaster master(table);
    const int rows = master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    if (rows < 0) return E_OUTOFMEMORY;
    master.SortSlotByColumn(0, column, 0);
    const int limit = rows + 16;

    // Without a kept counter row a #N counter is found by scanning, as #J.
    CString working(idTemplate);
    bool scans = false;
    for (int i = 0; i + 1 < working.Length(); ++i) {
        if (working[i] != L'#') continue;
        if (working[i + 1] == L'N') working.Buffer()[i + 1] = L'J';
        scans = scans || working[i + 1] == L'J';
        ++i;  // past the letter, so "##" never starts a code
    }
    idTemplate = working.Text();
    // The highest identifier that fits the template gives the counter to continue from.
    int counter = 0;
    if (scans) {
        for (bool on = master.MoveLast(); on; on = master.MovePrev()) {
            int found = 0;
            if (MatchIdTemplateIn(env, master.GetField(column).GetText().Text(), idTemplate, &found)) {
                counter = found;
                break;
            }
        }
    }
    ++counter;

    // Every candidate is checked: a counter that outgrew its width no longer matches the template,
    // so the scan can land on a number that is already taken.
    CString candidate;
    for (int attempt = 1; attempt < limit; ++attempt) {
        ExpandIdTemplateIn(env, candidate, idTemplate, attempt, counter + attempt - 1, 0, true);
        if (!master.Find(candidate.Text(), column)) {
            *out = candidate;
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
}
