/*
 * Turns templates into identifiers and keeps the counters that number them. One routine expands a
 * template, and its mirror walks the same codes to test an existing value and read the number
 * back. GenerateId joins the two: it takes the next number from a stored counter row or from the
 * highest matching identifier in the table, then probes candidates until one is free. The counter
 * rows are reached through a single shared recordset, and part of their key is the template
 * expanded with its counter codes left in place, so a new year or month in the template starts a
 * new count.
 */
#include "database/IdGenerator.h"

#include "database/Criteria.h"
#include "database/DatabaseFile.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "database/Recordset.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"
#include "foundation/DateTime.h"
#include "foundation/Seams.h"

namespace {

// A character that is no digit counts as width 0, the same fallback FormatCounter uses.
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
            // Here the digit is an offset, not a width: with the code "AB12", #R2 gives "12". A
            // code no longer than the offset gives empty text but still returns true, because the
            // letter is known.
            const CString& code = letter == L'R' ? env.representative : env.user;
            if (code.Length() > d) out.AssignText(code.Text() + d);
            return true;
        }
        case L'Y':
            // In 2025, #Y2 gives "25", #Y3 gives "025" and #Y4 gives "2025".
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

// Callers take this once per operation and pass it on, so that all codes of one identifier, and
// its counter key, see the same user and the same moment even across midnight.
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
    // The digit 4 builds "%04i", so 42 becomes "0042" and 12345 stays "12345". The digit 0 builds
    // "%00i", which does not pad.
    wsprintfW(format, L"%%0%ci", IsDigit(digit) ? digit : L'0');
    CString s;
    s.Format(format, value);
    return s;
}

// Each of these three calls reads the clock anew, so a year and a week from separate calls can
// fall on either side of midnight. Use one IdTemplateEnv where they must agree.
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

// With "CL#Y2#N4" in 2025 and a kept counter of 17, the result is "CL250017"; without counters it
// is "CL25#N4". A code with an unknown letter is consumed and writes nothing.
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
        // A code cut off by the end of the template writes nothing. MatchIdTemplateIn treats it
        // the same way.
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
            // The letter goes out in upper case, so "#n4" and "#N4" give the same key text.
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

// Each code stands for a known number of characters, so one pass from left to right is enough and
// nothing is retried. "CL#J3" matches "CL042" and yields 42, but not "CL42", which lacks a digit,
// nor "CL1000", which has one left over.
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
        // Expansion drops a cut code, so the value has to end here as well.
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
            // The width is at most 9, so the number stays within 999999999 and cannot overflow an
            // int.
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
            // The zero that ends a short value differs from the character expected there, so the
            // comparison stops before it reads past the end.
            for (int i = 0; i < n; ++i)
                if (v[i] != part[i]) return false;
            v += n;
        }
    }
    return *v == 0;
}

namespace {

// Whether a template holds a counter code: '#' then the letter (upper case only), "##" being no code.
bool HasCode(const CString& t, wchar_t letter) {
    for (int i = 0; i + 1 < t.Length(); ++i) {
        if (t[i] != L'#') continue;
        if (t[i + 1] == letter) return true;
        ++i;  // past the letter, so "##" never starts a code
    }
    return false;
}

// Every #N code turned into #J: the counter is found by scanning.
CString KeptToScanned(const CString& t) {
    // Only the letter changes, so the copy keeps its length and can be edited in place. "CP#N4"
    // becomes "CP#J4", and the width digit stays.
    CString out(t);
    for (int i = 0; i + 1 < out.Length(); ++i) {
        if (out[i] != L'#') continue;
        if (out[i + 1] == L'N') out.Buffer()[i + 1] = L'J';
        ++i;
    }
    return out;
}

// A table without a definition or a code gives the empty string, never null, so the result can go
// straight into the counter key.
const wchar_t* TableCode(CDatabaseFile* table) {
    const TABLE_DEFINITION* definition = table->Definition();
    return definition && definition->code ? definition->code : L"";
}

}  // namespace

// The result is cleared first and filled only when a free candidate is found, so it stays empty on
// every error.
HRESULT GenerateId(CDatabaseFile* table, int column, const wchar_t* idTemplate, CString* out) {
    if (!out) return E_POINTER;
    out->AssignText(L"");
    if (!table || !idTemplate) return E_INVALIDARG;
    const IdTemplateEnv env = CurrentIdTemplateEnv();
    CModIDGenerator& counters = ModIDGenerator();
    const wchar_t* tableCode = TableCode(table);

    // A private view of every row sorted by the identifier column.
    CRecordsetMaster master(table);
    const int rows = master.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    if (rows < 0) return E_OUTOFMEMORY;
    master.SortSlotByColumn(0, column, 0);
    // A table of n rows can hold at most n of the candidates, so a counter that gives a new text
    // each time finds a free one within n + 1 attempts. The margin also ends the loop for a
    // template without a counter, whose candidate never changes. Ten rows give a limit of 26, so
    // 25 attempts.
    const int limit = rows + 16;

    // A kept counter continues from its row. Without a row the counter is found by scanning, as
    // for #J, and the row is seeded with it.
    const CString given(idTemplate);
    CString key;
    bool keeps = HasCode(given, L'N');
    bool seed = false;
    CString working(given);
    if (keeps) {
        // The key keeps "#N4" as text but has the user and date codes filled in. It must be built
        // just as GetLastGeneratedId and ReleaseGeneratedId build it, or they would look at
        // another row.
        ExpandIdTemplateIn(env, key, given.Text(), 0, 0, 0, false);
        if (!counters.FindCounterRow(tableCode, key.Text())) {
            working = KeptToScanned(given);
            keeps = false;
            // When the counter table is closed or the key is too long for its column, nothing is
            // seeded and the scanned counter serves alone.
            seed = counters.CanKeep(tableCode, key.Text());
        }
    }
    const bool scans = HasCode(working, L'J');

    // The highest identifier that fits the template gives the counter to continue from.
    int counter = 0;
    if (scans) {
        // Zero padding makes text order follow number order for counters of one width, so walking
        // back from the end meets the highest match first. Rows that do not fit the template are
        // passed over.
        for (bool on = master.MoveLast(); on; on = master.MovePrev()) {
            int found = 0;
            if (MatchIdTemplateIn(env, master.GetField(column).GetText().Text(), working.Text(), &found)) {
                counter = found;
                break;
            }
        }
    }
    // The row is seeded with the last number in use, not the next one: if "CL0041" is the highest,
    // it stores 41 and NextCounter then gives 42. If the seeding fails, the loop goes on from the
    // scanned counter, also at 42.
    if (seed && counters.SetCounter(tableCode, key.Text(), counter)) keeps = true;
    ++counter;

    // Every candidate is checked: a counter that outgrew its width no longer matches the template,
    // so the scan can land on a number that is already taken.
    CString candidate;
    for (int attempt = 1; attempt < limit; ++attempt) {
        if (keeps) {
            // Each attempt writes the new number to the counter row, so a number skipped because
            // it is taken stays used up and the next call starts after it.
            const int kept = counters.NextCounter(tableCode, key.Text());
            ExpandIdTemplateIn(env, candidate, given.Text(), 0, 0, kept, true);
        } else {
            ExpandIdTemplateIn(env, candidate, working.Text(), attempt, counter + attempt - 1, 0, true);
        }
        if (!master.Find(candidate.Text(), column)) {
            *out = candidate;
            return S_OK;
        }
    }
    return HRESULT_FROM_WIN32(ERROR_ALREADY_EXISTS);
}

HRESULT GenerateIdForForm(IContext* form, CDatabaseFile* table, int column, const wchar_t* defaultTemplate,
                          CString* out) {
    CString idTemplate(defaultTemplate ? defaultTemplate : L"");
    if (form) {
        if (CString* registryPath = form->GetSettingsPath()) {
            CSettingValue setting(CStringFromRegistryPath(registryPath->Text()).Text(), L"IDTemplate");
            // An empty setting would give every row the empty identifier: the default serves then.
            if (setting.Exists()) {
                CString own = setting.GetString();
                if (!own.IsEmpty()) idTemplate = own;
            }
        }
    }
    return GenerateId(table, column, idTemplate.Text(), out);
}

HRESULT GenerateIdForFormByResource(IContext* form, CDatabaseFile* table, int column, UINT stringId, CString* out) {
    CString defaultTemplate;
    // A null module handle means the running program's executable, so the string must be in its
    // own string table.
    defaultTemplate.LoadResourceText(GetModuleHandleW(nullptr), stringId);
    return GenerateIdForForm(form, table, column, defaultTemplate.Text(), out);
}

CString GetLastGeneratedId(const wchar_t* idTemplate) {
    // One environment serves both expansions, so the key and the identifier cannot differ in date.
    // With no counter row the last number is 0, and "ZA#N4" gives "ZA0000".
    const IdTemplateEnv env = CurrentIdTemplateEnv();
    CString key, id;
    ExpandIdTemplateIn(env, key, idTemplate, 0, 0, 0, false);
    const int last = ModIDGenerator().ReadCounter(kOrderTableCode, key.Text());
    ExpandIdTemplateIn(env, id, idTemplate, 0, 0, last, true);
    return id;
}

int ReleaseGeneratedId(const wchar_t* idTemplate) {
    CString key;
    ExpandIdTemplate(key, idTemplate, 0, 0, 0, false);
    CModIDGenerator& counters = ModIDGenerator();
    const int last = counters.ReadCounter(kOrderTableCode, key.Text());
    // A last number of 17 becomes 16, so NextCounter gives 17 again. If the row cannot be written,
    // the unchanged last number is returned.
    const int released = last > 0 ? last - 1 : 0;
    return counters.SetCounter(kOrderTableCode, key.Text(), released) ? released : last;
}

// ---------------------------------------------------------------------------
// Counter rows

DEFINE_CLASS_RECORD(CModIDGenerator, CRecordsetMaster);

CModIDGenerator::CModIDGenerator(CDatabaseFile* table) : CRecordsetMaster(table), IContextModule("mod_id_generator") {
    StampClassRecord();
}

// All callers share this recordset's criteria and current row, so each counter operation looks its
// row up again and does not rely on where an earlier call stopped.
CModIDGenerator& ModIDGenerator() {
    // Built on first use, after the counter table, and destroyed before it.
    static CModIDGenerator module(&g_dbfIDGenerator);
    return module;
}

bool CModIDGenerator::CanKeep(const wchar_t* tableCode, const wchar_t* key) {
    if (!m_table || !m_table->IsOpen() || !tableCode || !key) return false;
    // A text exactly as long as the column is wide still fits.
    auto fits = [this](int column, const wchar_t* text) {
        return static_cast<int>(wcslen(text)) <= m_table->GetFieldInfo(column, CDatabaseFile::kInfoDisplayWidth);
    };
    return fits(kTableName, tableCode) && fits(kTemplate, key);
}

bool CModIDGenerator::FindCounterRow(const wchar_t* tableCode, const wchar_t* key) {
    if (!CanKeep(tableCode, key)) return false;
    SetCriteria(-1, nullptr, 0, false);
    // The logged-in representative is part of the key, so two representatives count separately
    // even for the same table and template.
    SetCriteria(kAid, std::make_unique<CCriteriaString>(replication::CurrentUserAID().Text()), 0, false);
    SetCriteria(kTableName, std::make_unique<CCriteriaString>(tableCode), 0, false);
    SetCriteria(kTemplate, std::make_unique<CCriteriaString>(key), 0, false);
    SelectSortSlot(kNaturalOrder);
    return MoveFirst(true);
}

int CModIDGenerator::ReadCounter(const wchar_t* tableCode, const wchar_t* key) {
    return FindCounterRow(tableCode, key) ? GetField(kLastId).GetInt() : 0;
}

bool CModIDGenerator::CreateCounterRow(const wchar_t* tableCode, const wchar_t* key) {
    if (!CanKeep(tableCode, key) || !AddNew()) return false;
    GetField(kAid).SetText(replication::CurrentUserAID().Text());  // as the stamp sets it, also where nothing stamps
    GetField(kTableName).SetText(tableCode);
    GetField(kTemplate).SetText(key);
    GetField(kLastId).SetInt(0);
    // If the new row cannot be written it is deleted again. The result of that delete is dropped,
    // since the caller gets false either way.
    if (Update()) return true;
    (void)Delete();
    return false;
}

int CModIDGenerator::NextCounter(const wchar_t* tableCode, const wchar_t* key) {
    // Whether the row is found or created, the module then stands on it, and the GetField calls
    // below depend on that. A created row starts at 0, so its first number is 1.
    if (!FindCounterRow(tableCode, key) && !CreateCounterRow(tableCode, key)) return 0;
    const int next = GetField(kLastId).GetInt() + 1;
    GetField(kLastId).SetInt(next);
    // A new row counts from 1, which leaves 0 to report that the number could not be kept.
    return Update() ? next : 0;
}

bool CModIDGenerator::SetCounter(const wchar_t* tableCode, const wchar_t* key, int value) {
    if (!FindCounterRow(tableCode, key) && !CreateCounterRow(tableCode, key)) return false;
    GetField(kLastId).SetInt(value);
    return Update();
}
