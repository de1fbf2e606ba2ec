// The currency the documents are in, the old currency they may also show and
// the rate between them, read once at start-up for the cash desk, orders and
// price lists.
#pragma once

constexpr int kCurrencyLength = 8;
extern wchar_t g_currency[kCurrencyLength + 1];     // "Currency", else the system locale's symbol
extern wchar_t g_oldCurrency[kCurrencyLength + 1];  // "OldCurrency", empty when absent
extern int g_euroRate;                               // "EURRate", 0 when absent

void ReadCurrencySettings();
