// The small arithmetic expressions typed into quantity fields («2*12+3»,
// «(10-2)/4»): a table-driven scanner makes a token chain, a recursive-descent
// parser turns it into a postfix list, and the list is evaluated on a stack of
// doubles. Callers turn every "," into "." first; the scanner knows only ".".
// Errors come back as positions in the text; nothing is shown to the user here.
#pragma once

// A token of the chain. Deleting a token deletes the rest of its chain.
class LEXel {
public:
    enum Type : int { kPlus = 1, kMinus = 2, kTimes = 3, kDivide = 4, kOpen = 5, kClose = 6, kComma = 7, kNumber = 8 };
    // GetText output buffers hold at least this many characters.
    static constexpr int kTextSize = 256;

    LEXel(int type, int start, int end) : start(start), end(end), type(type) {}
    virtual ~LEXel();
    LEXel(const LEXel&) = delete;
    LEXel& operator=(const LEXel&) = delete;

    // Writes an operator's character and returns 1; 0 (nothing written) for a number.
    virtual int GetText(wchar_t* out) const;

    LEXel* next = nullptr;
    int start;  // where the previous token ended
    int end;    // just after this token
    int type;
};

class LEXNumber : public LEXel {
public:
    LEXNumber(double value, int start, int end) : LEXel(kNumber, start, end), value(value) {}
    // The value with 2 decimals; returns the length.
    int GetText(wchar_t* out) const override;

    double value;
};

// One item of the postfix list.
struct ExprItem {
    enum Kind : int { kOperator = 1, kNumber = 2 };
    enum Op : int { kAdd = 1, kSubtract = 2, kMultiply = 3, kDivide = 4, kNegate = 5 };

    int kind = kNumber;
    int op = 0;
    double value = 0;
    ExprItem* next = nullptr;
};

// A postfix list under construction: its first and last items.
struct ExprList {
    ExprItem* head = nullptr;
    ExprItem* tail = nullptr;
};

// The token chain of text, or null. An empty text (or one of blanks only)
// gives null with errorPos -1; an error gives null with errorPos at the
// offending character (the text's length when it ends inside a number, as in
// «5.»). position receives where scanning stopped. Either output may be null.
LEXel* LexExpression(const wchar_t* text, int* errorPos, int* position);

// The postfix list of the chain, or null with the start and end of the token
// where parsing failed (-1 and 0 when it failed at the end of the chain).
ExprItem* ParseExpression(const LEXel* tokens, int* errorEnd, int* errorStart);

// The value of a postfix list; a division by exactly 0 gives 0 and goes on.
double EvaluateExpression(const ExprItem* items);

void FreeExprItems(ExprItem* items);
// Moves the items of from to the end of to.
void AppendExprItems(ExprList& to, ExprList& from);

// Grammar steps over the chain at cur (moved past what they read). Each
// returns false, with the failing token (null: the end) in cur, on an error.
bool ParseExprNumber(const LEXel*& cur, ExprList& out);
bool ParseExprFactor(const LEXel*& cur, ExprList& out, int depth);
bool ParseExprTerm(const LEXel*& cur, ExprList& out, int depth);
bool ParseExprSum(const LEXel*& cur, ExprList& out, int depth);
