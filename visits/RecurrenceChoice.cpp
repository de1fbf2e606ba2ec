/*
 * Converts between a route's stored letter and options text and the settings the recurrence page
 * shows. Loading splits the text at its semicolons, bounds the cycle length and phase, and turns
 * day characters into bits; storing builds the three-part text again from those bits. Both
 * directions depend on the same day codes, so a change to a code has to be made for reading and
 * writing alike. The weekday bits start at Monday here but at Sunday in RecurrenceRule, so the two
 * masks cannot be exchanged.
 */
#include "visits/RecurrenceChoice.h"

#include <string>
#include <vector>

namespace visitplan {

namespace {

// The items of an options text, each ended by ";" (a last item without its ";" counts too).
std::vector<std::wstring> Items(const wchar_t* text) {
    // An empty item between two semicolons is kept: "1;0;;" gives "1", "0" and "", so a choice
    // without days still has three items.
    std::vector<std::wstring> items;
    std::wstring item;
    for (const wchar_t* c = text ? text : L""; *c; ++c) {
        if (*c == L';') {
            items.push_back(item);
            item.clear();
        } else {
            item += *c;
        }
    }
    if (!item.empty()) items.push_back(item);
    return items;
}

int Number(const std::wstring& text) {
    long value = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == L' ') ++i;
    bool negative = i < text.size() && text[i] == L'-';
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) ++i;
    // The bound on value ends the reading before it can overflow: the largest result is 9999999,
    // which PhaseCount can still multiply by 43 within an int.
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9' && value < 1000000; ++i)
        value = value * 10 + (text[i] - L'0');
    return static_cast<int>(negative ? -value : value);
}

// Weekday codes: Monday "1" .. Saturday "6", Sunday "0".
wchar_t WeekdayCode(int box) { return static_cast<wchar_t>(L'0' + (box + 1) % 7); }
// Day-of-month codes: "0" .. "9" for days 1 to 10, "A" .. "U" for days 11 to 31.
wchar_t MonthDayCode(int day) { return static_cast<wchar_t>(day <= 10 ? L'0' + day - 1 : L'A' + day - 11); }
// The day index (0-based) a day code stands for: digits from "0", letters from "A" as 10; what
// lies between counts as 0.
int MonthDayIndex(wchar_t code) {
    // Characters below "0" give a negative index and lower-case letters one above 30; the caller
    // drops both.
    if (code <= L'9') return code - L'0';
    if (code >= L'A') return code - L'A' + 10;
    return 0;
}

}  // namespace

// One month gives (43 + 9) / 10 = 5 weeks, two give 95 / 10 = 9; adding 9 before the division
// rounds up.
int PhaseCount(int pattern, int length) {
    if (pattern != kPatternMonthWeeks) return length;
    // ceil(length * 4.3) in whole numbers.
    return (length * 43 + 9) / 10;
}

RecurrenceChoice LoadRecurrenceChoice(const wchar_t* pattern, const wchar_t* options) {
    RecurrenceChoice choice;
    const wchar_t letter = pattern ? pattern[0] : L'\0';
    int defaultLength = 0;
    choice.pattern = kPatternNone;
    if (letter == L'4') {
        choice.pattern = kPatternWeekly;
        defaultLength = 2;
    } else {
        for (int p = 0; kPatternLetters[p]; ++p)
            if (letter != L'\0' && kPatternLetters[p] == letter) choice.pattern = p;
    }
    const std::vector<std::wstring> items = Items(options);
    const std::wstring* phase = nullptr;
    // Only a text of exactly three items carries a length. "1;135;" under the letter "4" keeps the
    // preset length 2 and gives phase 1 and the days "135".
    if (items.size() == 3) {
        choice.length = Number(items[0]);
        phase = &items[1];
    } else {
        choice.length = defaultLength;
        if (!items.empty()) phase = &items[0];
    }
    if (choice.length <= 0) choice.length = 1;
    const int phases = PhaseCount(choice.pattern, choice.length);
    choice.phase = phase ? Number(*phase) : 0;
    if (choice.phase < 0 || choice.phase >= phases) choice.phase = 0;
    const std::wstring days = items.empty() ? std::wstring() : items.back();
    if (choice.pattern == kPatternWeekly || choice.pattern == kPatternMonthWeeks) {
        for (int box = 0; box < 7; ++box)
            if (days.find(WeekdayCode(box)) != std::wstring::npos) choice.weekdays |= 1u << box;
    } else if (choice.pattern == kPatternMonthly) {
        for (wchar_t code : days) {
            const int index = MonthDayIndex(code);
            if (index >= 0 && index < 31) choice.monthDays |= 1u << index;
        }
    }
    return choice;
}

bool StoreRecurrenceChoice(const RecurrenceChoice& choice, CString* pattern, CString* options) {
    const int p = choice.pattern >= kPatternNone && choice.pattern <= kPatternMonthWeeks ? choice.pattern : kPatternNone;
    std::wstring text;
    if (p != kPatternNone) {
        std::wstring days;
        if (p == kPatternWeekly || p == kPatternMonthWeeks) {
            for (int box = 0; box < 7; ++box)
                if (choice.weekdays & (1u << box)) days += WeekdayCode(box);
        } else if (p == kPatternMonthly) {
            for (int day = 1; day <= 31; ++day)
                if (choice.monthDays & (1u << (day - 1))) days += MonthDayCode(day);
        }
        text = std::to_wstring(choice.length) + L";" + std::to_wstring(choice.phase) + L";" + days + L";";
    }
    // With "1;0;" in front, nine days of the month just fit (4 + 9 + 1 = 14) and a tenth is
    // refused. The test comes before either output is written, so a refusal leaves both as they
    // were.
    if (static_cast<int>(text.size()) > kOptionWidth) return false;
    const wchar_t letter[] = {kPatternLetters[p], L'\0'};
    if (pattern) *pattern = letter;
    if (options) *options = text.c_str();
    return true;
}

}  // namespace visitplan
