// Mail sending for the printouts: one plain-text message to one SMTP
// recipient, put into the outbox of a message store and submitted, through
// the message-store interface of platform/Mapi.h (programs that send mail
// link the library `platform`, which implements it).
#pragma once
#include <windows.h>

// Sends the Windows-1250 text file bodyPath as the body. storeName chooses
// the message store by display name (without regard to case); null or empty
// takes the default store. S_OK only when the message was submitted; else the
// failing step's result, MAPI_E_NOT_FOUND when no store matches. Failures to
// start the mail system and an unreadable body file are shown to the user
// here (a message whose body file cannot be read goes without a body).
[[nodiscard]] HRESULT SendMailMapi(const wchar_t* address, const wchar_t* subject, const wchar_t* bodyPath,
                                   const wchar_t* storeName);

// Adds the display name of every message store except "SMS" and "MMS" to the
// combo box (item data 0); returns how many it added, 0 when the mail system
// cannot be started.
int FillComboWithMailAccounts(HWND combo);

// What the e-mail command shows when SendMailMapi failed.
void ShowMailSendFailure(HWND owner, HRESULT result);
