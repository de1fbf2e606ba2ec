// The scanner: a small state machine over the characters of the text.
#include <windows.h>

#include "foundation/Expression.h"
#include "foundation/String.h"

namespace {

// Longest number text: reaching the 200th character is an error there.
constexpr int kMaxNumberText = 199;

enum CharClass { kEnd, kBlank, kOperator, kDigit, kPoint, kLetter, kOther, kClassCount };
// kKeep takes the character, into the number text unless it makes an operator token; kSkip passes
// it by; kLeave has it read again in the next state, once the number before it is finished; kError
// ends the scan.
enum Action { kError, kKeep, kSkip, kLeave };
enum Made { kNone, kOperatorToken, kNumberToken };

struct Step {
    Action action;
    Made made;
    int next;
};

// States: 0 between tokens, 1 integer digits, 2 just after the point, 3 fraction digits.
constexpr Step E = {kError, kNone, 0};
// In «12+3» the digits keep state 1, the plus finishes 12 and is left, and state 0 then takes it
// as an operator. «1.2.3» scans as the numbers 1.2 and .3, and it is the parser that refuses two
// numbers in a row.
constexpr Step kTable[4][kClassCount] = {
    //  end                    blank                  operator                  digit              point              letter                 other
    {{kSkip, kNone, 0}, {kSkip, kNone, 0}, {kKeep, kOperatorToken, 0}, {kKeep, kNone, 1}, {kKeep, kNone, 3}, E, E},
    {{kSkip, kNumberToken, 0}, {kSkip, kNumberToken, 0}, {kLeave, kNumberToken, 0}, {kKeep, kNone, 1},
     {kKeep, kNone, 2}, {kLeave, kNumberToken, 0}, E},
    {E, E, E, {kKeep, kNone, 3}, E, E, E},
    {{kSkip, kNumberToken, 0}, {kSkip, kNumberToken, 0}, {kLeave, kNumberToken, 0}, {kKeep, kNone, 3},
     {kLeave, kNumberToken, 0}, {kLeave, kNumberToken, 0}, E},
};

int OperatorType(wchar_t c) {
    switch (c) {
        case L'+': return LEXel::kPlus;
        case L'-': return LEXel::kMinus;
        case L'*': return LEXel::kTimes;
        case L'/': return LEXel::kDivide;
        case L'(': return LEXel::kOpen;
        case L')': return LEXel::kClose;
        default: return 0;
    }
}

CharClass Classify(wchar_t c) {
    if (c == 0) return kEnd;
    if (c == L' ' || c == L'\t') return kBlank;
    if (OperatorType(c)) return kOperator;
    if (c >= L'0' && c <= L'9') return kDigit;
    if (c == L'.') return kPoint;
    if (IsCharAlphaW(c)) return kLetter;
    return kOther;
}

}  // namespace

LEXel::~LEXel() {
    // The chain is freed here in a loop, so a long chain never recurses deeply.
    LEXel* rest = next;
    next = nullptr;
    while (rest) {
        LEXel* after = rest->next;
        // Unlinked first, so that the deleted token finds no chain of its own to free.
        rest->next = nullptr;
        delete rest;
        rest = after;
    }
}

// The type is the index into kChars, whose «?» only fills the unused place 0. No terminating zero
// is written.
int LEXel::GetText(wchar_t* out) const {
    static const wchar_t kChars[] = L"?+-*/(),";
    if (type < kPlus || type > kComma) return 0;
    out[0] = kChars[type];
    return 1;
}

// Unlike an operator's, this text is zero-terminated, and so it is cut at 255 characters.
int LEXNumber::GetText(wchar_t* out) const {
    CString text;
    FormatFixed(2, 0, value, text);
    int n = text.Length() < kTextSize ? text.Length() : kTextSize - 1;
    for (int i = 0; i < n; ++i) out[i] = text[i];
    out[n] = 0;
    return n;
}

LEXel* LexExpression(const wchar_t* text, int* errorPos, int* position) {
    if (errorPos) *errorPos = -1;
    if (!text) text = L"";
    LEXel* first = nullptr;
    LEXel** link = &first;
    wchar_t pending[kMaxNumberText + 1];
    int pendingLength = 0;
    int state = 0;
    int previousEnd = 0;
    int i = 0;
    for (;;) {
        const wchar_t c = text[i];
        const CharClass cls = Classify(c);
        const Step& step = kTable[state][cls];
        // The length is checked before the character is stored: with 199 characters pending,
        // another digit or point is an error at its own position, and pending keeps room for its
        // zero.
        if (step.action == kError || (step.action == kKeep && step.made == kNone && pendingLength == kMaxNumberText)) {
            delete first;
            if (errorPos) *errorPos = i;
            if (position) *position = i;
            return nullptr;
        }
        LEXel* token = nullptr;
        if (step.made == kOperatorToken) {
            // start is where the previous token ended, so blanks before a token count as part of
            // it: in «5 + 3» the plus has start 1 and end 3.
            token = new LEXel(OperatorType(c), previousEnd, i + 1);
        } else if (step.made == kNumberToken) {
            pending[pendingLength] = 0;
            token = new LEXNumber(ParseDouble(pending), previousEnd, i);
            pendingLength = 0;
        } else if (step.action == kKeep) {
            pending[pendingLength++] = c;
        }
        if (token) {
            *link = token;
            link = &token->next;
            previousEnd = token->end;
        }
        state = step.next;
        // The final zero ends the loop before i moves, so position is the text's length on
        // success.
        if (cls == kEnd) break;
        if (step.action != kLeave) ++i;
    }
    if (position) *position = i;
    return first;
}
