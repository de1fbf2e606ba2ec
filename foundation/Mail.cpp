/*
 * Sends a plain-text message through Extended MAPI and lists the message stores it could be sent
 * from. Both operations build a Logon first, which holds the session, and then work on interfaces
 * owned by Released and buffers owned by Buffer or Rows, so an early return frees what was
 * obtained. Sending goes from the store to its outbox, creates the message there, adds the
 * recipient, the properties and the body, and submits it last; the first failing HRESULT ends it
 * and goes back to the caller.
 */
#include "foundation/Mail.h"

#include <memory>

#include "foundation/AppName.h"
#include "foundation/Archive.h"
#include "foundation/Cp1250.h"
#include "foundation/DX.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "platform/Mapi.h"

using namespace mapi;

namespace {

// The mail system's own diagnostics, English as in its documentation.
constexpr wchar_t kWarning[] = L"Warning";

void Warn(const wchar_t* text) { seams::ShowMessageBox(nullptr, text, kWarning, MB_OK); }

// Owners for the interface's objects and buffers.
template <class T>
class Released {
public:
    Released() = default;
    ~Released() {
        if (m_p) m_p->Release();
    }
    Released(const Released&) = delete;
    Released& operator=(const Released&) = delete;
    T* operator->() const { return m_p; }
    T* Get() const { return m_p; }
    // For out parameters: the callee overwrites the pointer, so the owner must be empty, as an
    // interface already held would not be released.
    T** Receive() { return &m_p; }
    void Reset() {
        if (m_p) m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// MAPI memory must go back through MAPIFreeBuffer, not delete; the call also frees blocks chained
// to it by MAPIAllocateMore.
struct BufferFree {
    void operator()(void* p) const { MAPIFreeBuffer(p); }
};
template <class T>
using Buffer = std::unique_ptr<T, BufferFree>;

// FreeProws frees the row set together with each row's property array, which MAPIFreeBuffer on the
// set alone would leave behind.
struct RowsFree {
    void operator()(SRowSet* rows) const { FreeProws(rows); }
};
using Rows = std::unique_ptr<SRowSet, RowsFree>;

// Starts the mail system and logs on for one operation; logs off, releases
// and stops it again at the end, telling the user what failed.
class Logon {
public:
    Logon() {
        // MAPI_NO_COINIT keeps MAPIInitialize from initializing COM on its own.
        MAPIINIT_0 init = {0, MAPI_NO_COINIT};
        m_result = MAPIInitialize(&init);
        if (FAILED(m_result)) {
            Warn(L"MAPIInitialize failed.");
            return;
        }
        m_initialized = true;
        m_result = MAPILogonEx(0, nullptr, nullptr, MAPI_USE_DEFAULT | MAPI_LOGON_UI, m_session.Receive());
        if (FAILED(m_result)) Warn(L"MAPILogonEx failed.");
        // Makes a successful Result mean that Session is not null; callers use it without a check.
        if (SUCCEEDED(m_result) && !m_session.Get()) m_result = MAPI_E_LOGON_FAILED;
    }
    // The order matters: log off while the session is held, release it, and only then stop MAPI.
    // Without Reset the member would be released after this body, when MAPI is already stopped.
    ~Logon() {
        if (m_session.Get() && FAILED(m_session->Logoff(0, 0, 0))) Warn(L"Logoff failed.");
        m_session.Reset();
        if (m_initialized) MAPIUninitialize();
    }
    Logon(const Logon&) = delete;
    Logon& operator=(const Logon&) = delete;

    HRESULT Result() const { return m_result; }
    IMapiSession* Session() const { return m_session.Get(); }

private:
    HRESULT m_result = S_OK;
    bool m_initialized = false;
    Released<IMapiSession> m_session;
};

// MAPI answers a missing property with an error type in its tag, so the tag is compared before the
// value is read.
bool IsTrue(const SPropValue& v, ULONG tag) { return v.ulPropTag == tag && v.Value.b != 0; }

// The store whose display name is name (any case), or the default store when
// name is empty.
HRESULT OpenStore(IMapiSession* session, const wchar_t* name, Released<IMsgStore>& store) {
    Released<IMapiTable> table;
    HRESULT hr = session->GetMsgStoresTable(0, table.Receive());
    if (FAILED(hr)) return hr;
    // The column order fixes the places in each row: lpProps[0] is the entry id, [1] the name, [2]
    // the default flag.
    SizedPropTagArray<3> columns;
    columns.aulPropTag[0] = PR_ENTRYID;
    columns.aulPropTag[1] = PR_DISPLAY_NAME_W;
    columns.aulPropTag[2] = PR_DEFAULT_STORE;
    hr = table->SetColumns(columns.Get(), 0);
    if (FAILED(hr)) return hr;
    bool byName = name && *name;
    for (;;) {
        SRowSet* raw = nullptr;
        hr = table->QueryRows(1, 0, &raw);
        // The row set is owned before hr is checked, so it is freed whichever way the pass ends.
        Rows rows(raw);
        if (FAILED(hr)) return hr;
        // An empty answer means the table has been read to its end without a match.
        if (!rows || rows->cRows == 0) return MAPI_E_NOT_FOUND;
        const SRow& row = rows->aRow[0];
        if (row.cValues < 3 || row.lpProps[0].ulPropTag != PR_ENTRYID) continue;
        bool match = byName ? row.lpProps[1].ulPropTag == PR_DISPLAY_NAME_W &&
                                  CompareStringOrdinal(row.lpProps[1].Value.lpszW, -1, name, -1, TRUE) == CSTR_EQUAL
                            : IsTrue(row.lpProps[2], PR_DEFAULT_STORE);
        if (!match) continue;
        const SBinary& id = row.lpProps[0].Value.bin;
        return session->OpenMsgStore(0, id.cb, reinterpret_cast<const ENTRYID*>(id.lpb), nullptr, MAPI_BEST_ACCESS,
                                     store.Receive());
    }
}

// One binary property of an object, copied out; false when it has none.
template <class T>
bool ReadEntryId(T* object, ULONG tag, Buffer<SPropValue>& value) {
    SizedPropTagArray<1> tags;
    tags.aulPropTag[0] = tag;
    ULONG count = 0;
    SPropValue* raw = nullptr;
    HRESULT hr = object->GetProps(tags.Get(), 0, &count, &raw);
    // Owned whatever hr says. GetProps can succeed with an error entry in the property's place,
    // which the tag comparison then rejects.
    value.reset(raw);
    return SUCCEEDED(hr) && count == 1 && raw && raw->ulPropTag == tag;
}

// The outbox: named by the store itself, else by its receive folder, else by
// its top-level folder.
HRESULT OpenOutbox(IMsgStore* store, Released<IMapiFolder>& outbox) {
    // The outbox's id may be a property of any of three objects, tried in turn; each fallback runs
    // only while found is false.
    Buffer<SPropValue> id;
    bool found = ReadEntryId(store, PR_IPM_OUTBOX_ENTRYID, id);
    if (!found) {
        ULONG size = 0;
        ENTRYID* raw = nullptr;
        if (SUCCEEDED(store->GetReceiveFolder(nullptr, MAPI_UNICODE, &size, &raw, nullptr))) {
            Buffer<ENTRYID> receiveId(raw);
            Released<IMapiFolder> receive;
            ULONG type = 0;
            if (SUCCEEDED(store->OpenEntry(size, receiveId.get(), nullptr, MAPI_BEST_ACCESS, &type, receive.Receive())))
                found = ReadEntryId(receive.Get(), PR_IPM_OUTBOX_ENTRYID, id);
        }
    }
    if (!found) {
        Released<IMapiFolder> root;
        ULONG type = 0;
        // A null entry id of length 0 opens the store's root folder.
        if (SUCCEEDED(store->OpenEntry(0, nullptr, nullptr, MAPI_BEST_ACCESS, &type, root.Receive())))
            found = ReadEntryId(root.Get(), PR_IPM_OUTBOX_ENTRYID, id);
    }
    if (!found) return MAPI_E_NOT_FOUND;
    ULONG type = 0;
    // MAPI_MODIFY, as SendMailMapi creates a message in this folder.
    return store->OpenEntry(id->Value.bin.cb, reinterpret_cast<const ENTRYID*>(id->Value.bin.lpb), nullptr, MAPI_MODIFY,
                            &type, outbox.Receive());
}

HRESULT AddRecipient(IMessage* message, const wchar_t* address) {
    void* raw = nullptr;
    HRESULT hr = MAPIAllocateBuffer(sizeof(ADRLIST), &raw);
    if (FAILED(hr)) return hr;
    Buffer<ADRLIST> list(static_cast<ADRLIST*>(raw));
    void* props = nullptr;
    // The values are allocated as part of raw, so freeing list frees them too and they need no
    // owner.
    hr = MAPIAllocateMore(4 * sizeof(SPropValue), raw, &props);
    if (FAILED(hr)) return hr;
    auto* values = static_cast<SPropValue*>(props);
    values[0] = {PR_RECIPIENT_TYPE, 0, {}};
    values[0].Value.l = MAPI_TO;
    values[1] = {PR_ADDRTYPE_W, 0, {}};
    values[1].Value.lpszW = const_cast<wchar_t*>(L"SMTP");
    values[2] = {PR_EMAIL_ADDRESS_W, 0, {}};
    values[2].Value.lpszW = const_cast<wchar_t*>(address);
    values[3] = {PR_DISPLAY_NAME_W, 0, {}};
    values[3].Value.lpszW = const_cast<wchar_t*>(address);
    list->cEntries = 1;
    list->aEntries[0] = {0, 4, values};
    return message->ModifyRecipients(MODRECIP_ADD, list.get());
}

// values has room for four properties, but count passes the fourth only when the store names a
// sent-mail folder.
HRESULT SetMessageProps(IMessage* message, IMsgStore* store, const wchar_t* subject) {
    SPropValue values[4] = {};
    values[0].ulPropTag = PR_MESSAGE_FLAGS;
    values[0].Value.l = MSGFLAG_SUBMIT | MSGFLAG_UNSENT | MSGFLAG_FROMME;
    values[1].ulPropTag = PR_SUBJECT_W;
    values[1].Value.lpszW = const_cast<wchar_t*>(subject ? subject : L"");
    values[2].ulPropTag = PR_MESSAGE_EDITOR_FORMAT;
    values[2].Value.l = EDITOR_FORMAT_PLAINTEXT;
    ULONG count = 3;
    // The sent message is kept in the store's sent-mail folder, when it has one.
    Buffer<SPropValue> sentMail;
    if (ReadEntryId(store, PR_IPM_SENTMAIL_ENTRYID, sentMail)) {
        values[3].ulPropTag = PR_SENTMAIL_ENTRYID;
        // The value points into sentMail's buffer, so sentMail is declared outside this block to
        // live until SetProps returns.
        values[3].Value.bin = sentMail->Value.bin;
        count = 4;
    }
    return message->SetProps(count, values, nullptr);
}

// The body file, Windows-1250, as UTF-16 into the body stream. A file that
// cannot be read is shown to the user and the message goes without a body;
// a body that cannot be written fails the message, which is then not sent.
HRESULT WriteBody(IMessage* message, const wchar_t* path) {
    Released<IStream> stream;
    HRESULT hr = message->OpenProperty(PR_BODY_W, &IID_IStream, STGM_WRITE, MAPI_CREATE | MAPI_MODIFY, stream.Receive());
    if (FAILED(hr)) return hr;
    CArchive file;
    hr = file.Open(0, path ? path : L"", OPEN_EXISTING);
    if (FAILED(hr)) {
        CString text;
        text.Format(L"Error(%x)open file '%s'", static_cast<unsigned>(hr), path ? path : L"");
        seams::ShowMessageBox(nullptr, text.Text(), GetApplicationName(), MB_OK);
        return S_OK;
    }
    std::wstring body = cp1250::Widen(reinterpret_cast<const char*>(file.Data()), static_cast<ptrdiff_t>(file.Size()));
    // Write counts bytes: a body of 5 characters makes 10, without a terminating zero.
    const ULONG size = static_cast<ULONG>(body.size() * sizeof(wchar_t));
    ULONG written = 0;
    hr = stream->Write(body.data(), size, &written);
    // A stream may report success and still take fewer bytes; the cut body becomes a failure here
    // so that the message is not submitted.
    if (SUCCEEDED(hr) && written != size) hr = STG_E_MEDIUMFULL;
    return hr;
}

}  // namespace

// logon is declared first so that it is destroyed last: message, outbox and store are released
// before it logs off and stops MAPI.
HRESULT SendMailMapi(const wchar_t* address, const wchar_t* subject, const wchar_t* bodyPath, const wchar_t* storeName) {
    Logon logon;
    if (FAILED(logon.Result())) return logon.Result();
    Released<IMsgStore> store;
    HRESULT hr = OpenStore(logon.Session(), storeName, store);
    if (FAILED(hr)) return hr;
    Released<IMapiFolder> outbox;
    hr = OpenOutbox(store.Get(), outbox);
    if (FAILED(hr)) return hr;
    Released<IMessage> message;
    hr = outbox->CreateMessage(nullptr, 0, message.Receive());
    if (FAILED(hr)) return hr;
    hr = AddRecipient(message.Get(), address ? address : L"");
    if (FAILED(hr)) return hr;
    hr = SetMessageProps(message.Get(), store.Get(), subject);
    if (FAILED(hr)) return hr;
    hr = WriteBody(message.Get(), bodyPath);
    if (FAILED(hr)) return hr;
    return message->SubmitMessage(0);
}

// Returns how many names were added. A failure in mid-table ends the list, and the names added so
// far stay. A row without a name is passed over.
int FillComboWithMailAccounts(HWND combo) {
    Logon logon;
    if (FAILED(logon.Result())) return 0;
    Released<IMapiTable> table;
    if (FAILED(logon.Session()->GetMsgStoresTable(0, table.Receive()))) return 0;
    SizedPropTagArray<1> columns;
    columns.aulPropTag[0] = PR_DISPLAY_NAME_W;
    if (FAILED(table->SetColumns(columns.Get(), 0))) return 0;
    int added = 0;
    for (;;) {
        SRowSet* raw = nullptr;
        HRESULT hr = table->QueryRows(1, 0, &raw);
        Rows rows(raw);
        if (FAILED(hr) || !rows || rows->cRows == 0) break;
        const SRow& row = rows->aRow[0];
        if (row.cValues < 1 || row.lpProps[0].ulPropTag != PR_DISPLAY_NAME_W) continue;
        const wchar_t* name = row.lpProps[0].Value.lpszW;
        // Text-message accounts cannot take mail.
        if (CompareStringOrdinal(name, -1, L"SMS", -1, TRUE) == CSTR_EQUAL ||
            CompareStringOrdinal(name, -1, L"MMS", -1, TRUE) == CSTR_EQUAL)
            continue;
        if (ComboAddItem(combo, name, 0) >= 0) ++added;
    }
    return added;
}

// The code is shown in hexadecimal, the form in which MAPI errors are documented: MAPI_E_NOT_FOUND
// from OpenStore appears as 8004010f.
void ShowMailSendFailure(HWND owner, HRESULT result) {
    CString text;
    text.Format(L"Sending the message failed (%x).", static_cast<unsigned>(result));
    seams::ShowMessageBox(owner, text.Text(), kWarning, MB_OK);
}
