// The login documents: the request the device writes and the reply the server
// returns. A small writer and reader of our own: the documents hold a handful
// of elements, attributes and one text, and the reply must be told apart as
// not XML, another document, or a login without its state.
#pragma once
#include <string>

struct LoginRequest {
    std::wstring date;        // day.month.year without leading zeros
    std::wstring appName;
    std::wstring appVersion;
    std::wstring appDate;
    std::wstring deviceId;
    std::wstring deviceType;
    std::wstring password;
};

// The request as UTF-8 XML: login (date) with application, device and password.
std::string WriteLoginRequest(const LoginRequest& request);

// What a reply says.
enum class LoginReplyKind { kNotXml, kOtherDocument, kNoState, kState };

// Parses a reply (UTF-8, or UTF-16 with its byte-order mark); state is the
// "state" attribute of the document element "login" when kind is kState.
LoginReplyKind ReadLoginReply(const std::string& bytes, std::wstring* state);

// "Win32 major.minor SPn" of the running system.
std::wstring GetOsVersionText();
