// What a caller asks of a stock posting and what it learns from it: the
// switches of the walk over the lines, how serial numbers and batches are to
// be entered, and the requested and posted quantity totals by which the
// caller judges the result.
#pragma once

struct StockPostingParams {
    int Failed = 0;                // the posting stopped before it was done
    int AllowNegative = 0;         // stock-out: a stock may go below what is asked; emptied rows stay
    int DropEmptyStockRows = 0;    // stock-out: a stock row left below 0.001 is deleted
    int ZeroLinesOrInventory = 0;  // stock-out: lines of 0 are deleted; stock-in: counted quantities replace the stock
    int ShortageFails = 0;         // stock-out: a shortage stops the posting instead of posting what is there
    int AcceptAnyItemTotal = 0;    // the items entered may add up to another quantity than the line's
    int AlwaysAskItems = 0;        // the item entry is shown for every tracked line
    int Quiet = 0;                 // no item entry unless always asked; items that do not fit fail
    double RequestedTotal = 0;     // kept to 3 decimals
    double PostedTotal = 0;        // kept to 3 decimals

    // Stock-in: negative stock allowed, emptied rows dropped, nothing else; then the option letters.
    void InitForStockIn(const wchar_t* options);
    // Stock-out: only a shortage fails; then the option letters.
    void InitForStockOut(const wchar_t* options);
    // The item grid's option letters: "A" always asks for items, "C" wants the items to cover the
    // line exactly (without it any total is taken). No options leave both off.
    void ApplyItemOptions(const wchar_t* options);

    // Failed, or the totals differ at all (to 3 decimals).
    int HasDifference() const;
    // Failed, or the totals differ by 0.001 or more.
    int HasDifferenceAbove() const;

    // Adds to a running quantity total, kept to 3 decimals.
    static double AddQuantity(double total, double quantity);
    static double RoundQuantity(double q);
};
