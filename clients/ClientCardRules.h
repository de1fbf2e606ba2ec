// The rules of the client card that need no window: the card's edit mode,
// which controls the FormLocks letters and the row's state leave enabled, the
// check before the card closes, the visiting-hours text kept in one field,
// the coordinates shown and typed in degrees, and the client states offered.
#pragma once
#include <cstdint>
#include <vector>

#include "foundation/String.h"

namespace clientcard {

constexpr unsigned kModeReadOnly = 8;  // N only
constexpr unsigned kModeFull = 15;     // add, delete, change, N
constexpr unsigned kModeChange = 4;

// options: the form's "Options" setting, null when it does not exist. The client's ROWSTAT and
// AID, and the logged-in representative's code.
unsigned EditMode(const wchar_t* options, const wchar_t* rowStat, const wchar_t* aid, const wchar_t* representative);

// The controls the card's locks and the row's state decide.
enum class Control {
    ClientId,      // "Adresa" ID edit, "Organizace" IDParent edit: I
    State,         // "Fakturace" state combo: I
    ClientGroups,  // "Kontakt" type, category and group combos: G
    Contact,       // "Kontakt" contact person, phones, e-mail, WWW: C
    Address,       // "Adresa" and "Organizace" address edits, district, "Kopírovat": A
    Coordinates,   // "Adresa" coordinate edits: S
    GpsButton,     // S, and only with a GPS source configured
    Billing,       // "Fakturace" days, bank, account, discount, types, maximum discount: F
    PriceList,     // "Ceníky" price-list combo: P, unless R and the client was not sent yet
    VisitHours,    // "Návštěvy" six edits: V
    Listing,       // "Zalistováno" listing controls: L
    CreditActive,  // only while the client was not sent yet
    CreditAmount,  // as CreditActive, and only while CreditActive is set
    NotPaying,     // display only
    Blocked,       // display only
};

struct ControlState {
    const wchar_t* formLocks = L"";
    unsigned mode = kModeReadOnly;
    const wchar_t* syncStat = L"";
    int creditActive = 0;
    bool gpsConfigured = false;
};

bool IsEnabled(Control control, const ControlState& state);

// 0 when the row may be kept; else the string-table number of what is missing (IDClient first).
constexpr unsigned kStringNoClientId = 232;
constexpr unsigned kStringNoClientName = 220;
unsigned ValidateClient(const wchar_t* idClient, const wchar_t* name);

// The six visiting-hours texts (Monday to Friday, delivery) in the one OpenHrs field: each text
// followed by ";", with ";" written "#;" and "#" written "# ".
constexpr int kOpeningHoursDays = 6;
constexpr int kOpeningHoursWidth = 80;
CString EncodeOpeningHours(const CString (&days)[kOpeningHoursDays]);
// Fields beyond the last one stored read empty.
void DecodeOpeningHours(const wchar_t* value, CString (&days)[kOpeningHoursDays]);

// A coordinate in 1e-5 degree as the page shows it: degrees with six decimals ("0.001230").
CString FormatCoordinate(int32_t value);
// The typed degrees back to 1e-5 degree, worked on the decimal text (sign, whole degrees, the first
// five decimals, the rest cut off toward zero); "," is taken as the decimal point. False for a text
// that is not such a number or does not fit.
bool ParseCoordinate(const wchar_t* text, int32_t* value);

// The client states offered on "Fakturace": label and code pairs from the card's "State" setting,
// or from the built-in list when the setting is empty.
struct StateOption {
    CString label;
    CString code;
};
std::vector<StateOption> ParseStateOptions(const wchar_t* setting, const wchar_t* builtIn);
// The option holding the code; -1 when none does (the combo then shows nothing chosen).
int FindStateOption(const std::vector<StateOption>& options, const wchar_t* code);

}  // namespace clientcard
