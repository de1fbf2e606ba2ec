/*
 * Plain functions over the texts and numbers passed in; none of them touches a window, a table or
 * shared state. EditMode yields the mode bits that IsEnabled tests first, before the lock letters
 * and the row's sync state decide for the single control. The opening-hours pair and the
 * coordinate pair each read back what the other half writes, so a change to one half needs the
 * matching change in the other.
 */
#include "clients/ClientCardRules.h"

#include <cwchar>
#include <cwctype>

#include "foundation/PropertyString.h"

namespace clientcard {

namespace {

bool Has(const wchar_t* letters, wchar_t letter) { return letters && std::wcschr(letters, letter); }
// Null counts as empty, so a null and an empty text are equal; EditMode therefore makes sure AID
// is non-empty before comparing it with the representative.
bool Same(const wchar_t* a, const wchar_t* b) { return std::wcscmp(a ? a : L"", b ? b : L"") == 0; }

}  // namespace

// Refusals come first: ROWSTAT "B" gives read-only even when the AID is the representative's own.
// A null setting restricts nothing, whereas an empty one holds no C and makes the card read-only.
unsigned EditMode(const wchar_t* options, const wchar_t* rowStat, const wchar_t* aid, const wchar_t* representative) {
    if (options && !Has(options, L'C')) return kModeReadOnly;
    if (Same(rowStat, L"B")) return kModeReadOnly;
    if (Same(aid, L"*") || (aid && *aid && Same(aid, representative))) return kModeFull;
    return kModeReadOnly;
}

bool IsEnabled(Control control, const ControlState& state) {
    // kModeReadOnly is 8 and 8 & 4 is 0, so no lock letter matters then; kModeFull is 15 and
    // passes.
    if (!(state.mode & kModeChange)) return false;
    const wchar_t* locks = state.formLocks;
    const bool notSent = Same(state.syncStat, L"N");
    switch (control) {
    case Control::ClientId:
    case Control::State: return !Has(locks, L'I');
    case Control::ClientGroups: return !Has(locks, L'G');
    case Control::Contact: return !Has(locks, L'C');
    case Control::Address: return !Has(locks, L'A');
    case Control::Coordinates: return !Has(locks, L'S');
    case Control::GpsButton: return !Has(locks, L'S') && state.gpsConfigured;
    case Control::Billing: return !Has(locks, L'F');
    // With locks "PR" the combo is enabled while the sync state is N and disabled otherwise; "P"
    // alone disables it in both cases.
    case Control::PriceList: return !Has(locks, L'P') || (Has(locks, L'R') && notSent);
    case Control::VisitHours: return !Has(locks, L'V');
    case Control::Listing: return !Has(locks, L'L');
    case Control::CreditActive: return notSent;
    case Control::CreditAmount: return notSent && state.creditActive != 0;
    case Control::NotPaying:
    case Control::Blocked: return false;
    }
    return false;
}

unsigned ValidateClient(const wchar_t* idClient, const wchar_t* name) {
    if (!idClient || !*idClient) return kStringNoClientId;
    if (!name || !*name) return kStringNoClientName;
    return 0;
}

// ---- Visiting hours -------------------------------------------------------------

CString EncodeOpeningHours(const CString (&days)[kOpeningHoursDays]) {
    CString value;
    for (const CString& day : days) {
        const wchar_t* text = day.Text();
        for (int i = 0; text && text[i]; ++i) {
            // The added space tells a literal # from an escaped ";": the text "a#;b" is stored as
            // "a# #;b;".
            if (text[i] == L'#') value.AppendText(L"# ");
            else if (text[i] == L';') value.AppendText(L"#;");
            else value.AppendChar(text[i]);
        }
        // Written after an empty day too, so later days keep their place.
        value.AppendChar(L';');
    }
    return value;
}

void DecodeOpeningHours(const wchar_t* value, CString (&days)[kOpeningHoursDays]) {
    for (CString& day : days) day = L"";
    int field = 0;
    for (int i = 0; value && value[i] && field < kOpeningHoursDays; ++i) {
        const wchar_t c = value[i];
        // A # at the very end has nothing to escape and is kept as typed.
        if (c == L'#' && value[i + 1]) {
            ++i;
            days[field].AppendChar(value[i] == L' ' ? L'#' : value[i]);
        } else if (c == L';') {
            ++field;
        } else {
            days[field].AppendChar(c);
        }
    }
}

// ---- Coordinates --------------------------------------------------------------------

CString FormatCoordinate(int32_t value) {
    // Widened before negating, because the lowest 32-bit value has no positive counterpart in 32
    // bits.
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    wchar_t text[32];
    // The sign is written apart since the whole part may be 0: -123 gives "-0.001230".
    swprintf(text, 32, L"%ls%lld.%05lld0", value < 0 ? L"-" : L"", static_cast<long long>(magnitude / 100000),
             static_cast<long long>(magnitude % 100000));
    return CString(text);
}

bool ParseCoordinate(const wchar_t* text, int32_t* value) {
    if (!text || !value) return false;
    while (*text == L' ') ++text;
    bool negative = false;
    if (*text == L'-' || *text == L'+') negative = *text++ == L'-';
    int64_t whole = 0;
    int digits = 0;
    for (; std::iswdigit(*text); ++text, ++digits) {
        whole = whole * 10 + (*text - L'0');
        // Tested at each digit, so a long number fails before whole can overflow.
        if (whole > 21474) return false;  // beyond what 1e-5 degree in 32 bits holds
    }
    int64_t fraction = 0;
    int decimals = 0;
    if (*text == L'.' || *text == L',') {
        ++text;
        for (; std::iswdigit(*text); ++text, ++digits)
            if (decimals < 5) {
                fraction = fraction * 10 + (*text - L'0');
                ++decimals;
            }
    }
    while (*text == L' ') ++text;
    if (*text || digits == 0) return false;
    // "1.5" leaves fraction 5 after one decimal; four more steps make it 50000, and the result
    // 150000.
    for (; decimals < 5; ++decimals) fraction *= 10;
    const int64_t units = whole * 100000 + fraction;
    // 21474.9 passes the check on whole degrees but makes 2147490000 units, which is refused here.
    if (units > INT32_MAX) return false;
    *value = static_cast<int32_t>(negative ? -units : units);
    return true;
}

// ---- States ----------------------------------------------------------------------------

std::vector<StateOption> ParseStateOptions(const wchar_t* setting, const wchar_t* builtIn) {
    CPropertyString items;
    items.Parse(setting && *setting ? setting : builtIn);
    std::vector<StateOption> options;
    // An odd last item, a label without its code, is dropped.
    for (int i = 0; i + 1 < items.GetCount(); i += 2) options.push_back({items[i], items[i + 1]});
    return options;
}

// The first of several equal codes wins; a null code matches an option whose code is empty.
int FindStateOption(const std::vector<StateOption>& options, const wchar_t* code) {
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i].code.Equals(code ? code : L"")) return static_cast<int>(i);
    return -1;
}

}  // namespace clientcard
