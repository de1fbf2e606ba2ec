/*
 * Fills three globals from the settings, clearing each one first so that a repeated call leaves no
 * old value behind.
 */
#include "products/Currency.h"

#include <windows.h>

#include "database/SettingValue.h"

wchar_t g_currency[kCurrencyLength + 1] = {};
wchar_t g_oldCurrency[kCurrencyLength + 1] = {};
int g_euroRate = 0;

void ReadCurrencySettings() {
    g_currency[0] = 0;
    (void)CSettingValue(L"", L"Currency").GetShortText(g_currency);
    if (!g_currency[0]) {
        wchar_t symbol[32] = {};
        GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT, LOCALE_SCURRENCY, symbol, 32);
        // A longer symbol is cut: at most 8 characters and the closing zero fit.
        lstrcpynW(g_currency, symbol, kCurrencyLength + 1);
    }
    g_oldCurrency[0] = 0;
    (void)CSettingValue(L"", L"OldCurrency").GetShortText(g_oldCurrency);
    g_euroRate = 0;
    (void)CSettingValue(L"", L"EURRate").ReadInt(g_euroRate, 0);
}
