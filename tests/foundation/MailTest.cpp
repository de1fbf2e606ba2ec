/*
 * Sends mail through SendMailMapi into stores kept as files and reads the resulting message files
 * back. Two environment variables describe the mail profile: the fixture sets them for each test,
 * and a test changes them to get a profile that is missing, has no default store or has a full
 * disk. Outbox takes the message files apart, so headers and body bytes can be compared with what
 * was sent. Message boxes go to a recorder, which separates failures that are only returned from
 * those shown to the user.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "foundation/AppName.h"
#include "foundation/Mail.h"
#include "platform/Mapi.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"

namespace {

// One message file taken apart. The body stays as raw bytes, so that a wrong encoding shows up in
// the comparison.
struct Delivered {
    std::map<std::wstring, std::wstring> headers;
    std::vector<unsigned char> body;  // the body stream's bytes
};

// A profile of file-backed stores under a scratch folder: "Outlook" is the
// default; "Imap" and "Pop" name their outbox only on their receive or top-level folder.
class Mail : public testing::Test {
protected:
    Mail() {
        SetEnvironmentVariableW(mapi::kStoreRootVariable, m_dir.Path().c_str());
        // The sign behind a name is not part of it: * marks the default store, ^ and ! the two
        // stores whose outbox is found another way, and % in a later test a store with a full
        // disk.
        SetEnvironmentVariableW(mapi::kStoreListVariable, L"Outlook*;Firma;SMS;mms;Imap^;Pop!");
        SetApplicationName(L"Palvor");
        const char czech[] = "P\xF8\xEDli\x9A \x9Elu\x9Dou\xE8k\xFD k\xF9\xF2\r\nD\xECkuji";  // Windows-1250
        // One less than the array's size, to keep the terminating zero out of the file.
        WriteFileBytes(m_dir.File(L"body.txt"), czech, sizeof czech - 1);
    }
    ~Mail() override {
        // A null value removes the variable, so later tests do not find a profile pointing into
        // this scratch folder.
        SetEnvironmentVariableW(mapi::kStoreRootVariable, nullptr);
        SetEnvironmentVariableW(mapi::kStoreListVariable, nullptr);
    }

    std::vector<Delivered> Outbox(const std::wstring& store) const {
        std::vector<Delivered> messages;
        // Messages are numbered from 1 without gaps, so the first file that yields no bytes ends
        // the list. The result is in order of delivery, which makes back() the newest.
        for (int n = 1;; ++n) {
            // Folder and file name take 24 characters, so a store name of up to 15 fits with the
            // terminating zero.
            wchar_t name[40];
            swprintf(name, 40, L"%ls\\Outbox\\message-%04d.txt", store.c_str(), n);
            std::vector<unsigned char> bytes = ReadFileBytes(m_dir.File(name));
            if (bytes.empty()) break;
            std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / 2);
            // The byte order mark takes position 0, which is why the headers start at 1.
            EXPECT_EQ(L'\xFEFF', text[0]);
            size_t end = text.find(L"\r\n\r\n");
            Delivered m;
            // The last header line ends at the blank line's position, so the step behind it lands
            // on end + 2. With the single header "To: a", end is 6, the loop stops at 8, and the
            // body begins at character 10, byte 20.
            for (size_t at = 1; at < end + 2;) {
                size_t eol = text.find(L"\r\n", at);
                std::wstring line = text.substr(at, eol - at);
                // Splits at the first ": ", so a value may contain another one.
                size_t colon = line.find(L": ");
                m.headers[line.substr(0, colon)] = line.substr(colon + 2);
                at = eol + 2;
            }
            m.body.assign(bytes.begin() + (end + 4) * 2, bytes.end());
            messages.push_back(m);
        }
        return messages;
    }

    ScratchDir m_dir;
    MessageBoxRecorder m_boxes;
};

// The bytes of the text without a byte order mark or terminating zero, as the body stream is
// expected to hold them. Counts two bytes for each wchar_t.
std::vector<unsigned char> Utf16(const std::wstring& s) {
    auto p = reinterpret_cast<const unsigned char*>(s.data());
    return std::vector<unsigned char>(p, p + s.size() * 2);
}

TEST_F(Mail, DeliversIntoTheChosenStoresOutbox) {
    const std::wstring missing = m_dir.File(L"missing.txt");
    const std::wstring czech = L"Příliš žluťoučký kůň\r\nDěkuji";
    struct Case {
        const wchar_t* store;
        std::wstring body;
        const wchar_t* outbox;  // store folder that receives it
        bool sentMailFolder;
        std::wstring expectedBody;
        std::wstring box;  // the one message box expected, or none
    };
    // An empty and a null store both mean the default one, and names match without regard to case.
    // A missing body file does not stop the mail: it goes out with an empty body, the call returns
    // S_OK, and one box names the file.
    for (const Case& c : {
             Case{L"", m_dir.File(L"body.txt"), L"Outlook", true, czech, L""},
             {nullptr, m_dir.File(L"body.txt"), L"Outlook", true, czech, L""},
             {L"fIRMA", m_dir.File(L"body.txt"), L"Firma", true, czech, L""},
             {L"Imap", m_dir.File(L"body.txt"), L"Imap", false, czech, L""},
             {L"pop", m_dir.File(L"body.txt"), L"Pop", false, czech, L""},
             {L"Firma", missing, L"Firma", true, L"", L"Error(80070002)open file '" + missing + L"'"},
         }) {
        // Outlook receives two of the cases and Firma two, so the check is for one message more
        // than before, not for a single one.
        size_t before = Outbox(c.outbox).size();
        // Each case must read the boxes it caused, because the recorder fails a test that clears
        // them unread.
        m_boxes.Clear();
        EXPECT_EQ(S_OK, SendMailMapi(L"jan.novak@example.cz", L"Objednávka č. 5", c.body.c_str(), c.store));
        std::vector<Delivered> messages = Outbox(c.outbox);
        ASSERT_EQ(before + 1, messages.size()) << c.outbox;
        const Delivered& m = messages.back();
        EXPECT_EQ(L"jan.novak@example.cz", m.headers.at(L"To"));
        EXPECT_EQ(L"jan.novak@example.cz", m.headers.at(L"To-Name"));
        EXPECT_EQ(L"SMTP", m.headers.at(L"Address-Type"));
        EXPECT_EQ(L"1", m.headers.at(L"Recipient-Type"));
        EXPECT_EQ(L"Objednávka č. 5", m.headers.at(L"Subject"));
        EXPECT_EQ(L"0x0000002C", m.headers.at(L"Flags"));
        EXPECT_EQ(L"1", m.headers.at(L"Editor-Format"));
        EXPECT_EQ(c.sentMailFolder, m.headers.count(L"Sent-Mail-Folder") == 1);
        EXPECT_EQ(Utf16(c.expectedBody), m.body);
        if (c.box.empty()) {
            EXPECT_TRUE(m_boxes.Shown().empty());
        } else {
            ASSERT_EQ(1u, m_boxes.Shown().size());
            EXPECT_EQ(c.box, m_boxes.Shown()[0].text);
            EXPECT_EQ(L"Palvor", m_boxes.Shown()[0].caption);
        }
    }
    // The body agrees with an outside converter of the same file.
    std::string reference;
    // UTF-16LE named outright makes iconv write no byte order mark, so its output can be compared
    // with the body byte for byte.
    ASSERT_EQ(0, RunHostCommand("iconv -f CP1250 -t UTF-16LE '" + UnixPathOf(m_dir.File(L"body.txt")) + "'", &reference));
    EXPECT_EQ(std::vector<unsigned char>(reference.begin(), reference.end()), Outbox(L"Outlook").back().body);
    EXPECT_EQ(2u, Outbox(L"Outlook").size());
}

TEST_F(Mail, FailureIsReturnedNotReportedAsSent) {
    // A store that does not exist: nothing goes anywhere, the caller learns why.
    HRESULT hr = SendMailMapi(L"a@example.cz", L"S", m_dir.File(L"body.txt").c_str(), L"Nikde");
    EXPECT_EQ(mapi::MAPI_E_NOT_FOUND, hr);
    // Looks into the other stores too: falling back to the default one would send the mail from an
    // account nobody chose.
    for (const wchar_t* store : {L"Outlook", L"Firma", L"Imap", L"Pop", L"Nikde"}) EXPECT_TRUE(Outbox(store).empty()) << store;
    EXPECT_TRUE(m_boxes.Shown().empty());
    // SendMailMapi only returned the code; the box appears when the caller passes that code on,
    // and shows it in hexadecimal.
    ShowMailSendFailure(nullptr, hr);
    ASSERT_EQ(1u, m_boxes.Shown().size());
    EXPECT_EQ(L"Sending the message failed (8004010f).", m_boxes.Shown()[0].text);
    EXPECT_EQ(L"Warning", m_boxes.Shown()[0].caption);

    // No mail profile at all: the logon fails and says so.
    m_boxes.Clear();
    // Here the logon shows the box itself, once for the send and once for the combo box call,
    // hence two. That call gets by with a null window because the logon fails.
    SetEnvironmentVariableW(mapi::kStoreRootVariable, nullptr);
    EXPECT_EQ(mapi::MAPI_E_LOGON_FAILED, SendMailMapi(L"a@example.cz", L"S", m_dir.File(L"body.txt").c_str(), L""));
    EXPECT_EQ(0, FillComboWithMailAccounts(nullptr));
    ASSERT_EQ(2u, m_boxes.Shown().size());
    for (const ShownMessageBox& box : m_boxes.Shown()) {
        EXPECT_EQ(L"MAPILogonEx failed.", box.text);
        EXPECT_EQ(L"Warning", box.caption);
    }
    // A profile without a default store sends nothing when no store is named.
    SetEnvironmentVariableW(mapi::kStoreRootVariable, m_dir.Path().c_str());
    // No name carries the *, so there is no default store, and the only store present must not be
    // taken instead.
    SetEnvironmentVariableW(mapi::kStoreListVariable, L"Firma");
    EXPECT_EQ(mapi::MAPI_E_NOT_FOUND, SendMailMapi(L"a@example.cz", L"S", m_dir.File(L"body.txt").c_str(), L""));
    EXPECT_TRUE(Outbox(L"Firma").empty());

    // A store whose disk is full takes no body: the message is not sent and the caller is told.
    SetEnvironmentVariableW(mapi::kStoreListVariable, L"Firma;Plna%");
    EXPECT_EQ(STG_E_MEDIUMFULL, SendMailMapi(L"a@example.cz", L"S", m_dir.File(L"body.txt").c_str(), L"Plna"));
    EXPECT_TRUE(Outbox(L"Plna").empty());
    // The same profile still delivers through its other store, so the failure before was that
    // store's alone.
    EXPECT_EQ(S_OK, SendMailMapi(L"a@example.cz", L"S", m_dir.File(L"body.txt").c_str(), L"Firma"));
    EXPECT_EQ(1u, Outbox(L"Firma").size());
}

TEST_F(Mail, ComboListsMailStoresButNotTextMessageAccounts) {
    HWND combo = CreateWindowW(L"COMBOBOX", L"", CBS_DROPDOWNLIST, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, combo);
    // Four of the six stores: SMS and mms are left out, whichever case they are written in.
    EXPECT_EQ(4, FillComboWithMailAccounts(combo));
    std::wstring names;
    for (int i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
        // CB_GETLBTEXT takes no buffer size, so the array must be large enough for the longest
        // store name.
        wchar_t text[64] = {};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        names += std::wstring(text) + L";";
        EXPECT_EQ(0, SendMessageW(combo, CB_GETITEMDATA, i, 0));
    }
    // The entries keep the order of the profile and come without the signs from the store list.
    EXPECT_EQ(L"Outlook;Firma;Imap;Pop;", names);
    EXPECT_TRUE(m_boxes.Shown().empty());
    DestroyWindow(combo);
}

}  // namespace
