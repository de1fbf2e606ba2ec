// A message-store interface in the shape of Extended MAPI: a logon session
// lists message stores, a store has folders, a folder makes messages, and a
// message gets recipients, properties and a body stream and is submitted.
// The program's mail sending is written against this interface. The library
// `platform` implements it with a file-backed store (see FileStore below);
// the property tags, flags and error codes carry the published MAPI values.
#pragma once
#include <windows.h>
#include <objidl.h>  // IStream

namespace mapi {

// Property tags: property id in the high 16 bits, value type in the low 16.
constexpr ULONG PT_LONG = 0x0003;
constexpr ULONG PT_ERROR = 0x000A;
constexpr ULONG PT_BOOLEAN = 0x000B;
constexpr ULONG PT_UNICODE = 0x001F;
constexpr ULONG PT_BINARY = 0x0102;
constexpr ULONG PropType(ULONG tag) { return tag & 0xFFFF; }
constexpr ULONG PropId(ULONG tag) { return tag >> 16; }
constexpr ULONG ChangeType(ULONG tag, ULONG type) { return (tag & 0xFFFF0000) | type; }

constexpr ULONG PR_SUBJECT_W = 0x0037001F;
constexpr ULONG PR_RECIPIENT_TYPE = 0x0C150003;
constexpr ULONG PR_MESSAGE_FLAGS = 0x0E070003;
constexpr ULONG PR_SENTMAIL_ENTRYID = 0x0E0A0102;
constexpr ULONG PR_ENTRYID = 0x0FFF0102;
constexpr ULONG PR_BODY_W = 0x1000001F;
constexpr ULONG PR_DISPLAY_NAME_W = 0x3001001F;
constexpr ULONG PR_ADDRTYPE_W = 0x3002001F;
constexpr ULONG PR_EMAIL_ADDRESS_W = 0x3003001F;
constexpr ULONG PR_DEFAULT_STORE = 0x3400000B;
constexpr ULONG PR_IPM_OUTBOX_ENTRYID = 0x35E20102;
constexpr ULONG PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;
constexpr ULONG PR_MESSAGE_EDITOR_FORMAT = 0x59090003;

constexpr ULONG MAPI_MODIFY = 0x00000001;
constexpr ULONG MAPI_LOGON_UI = 0x00000001;
constexpr ULONG MAPI_CREATE = 0x00000002;
constexpr ULONG MAPI_NO_COINIT = 0x00000008;
constexpr ULONG MAPI_BEST_ACCESS = 0x00000010;
constexpr ULONG MAPI_USE_DEFAULT = 0x00000040;
constexpr ULONG MAPI_UNICODE = 0x80000000;
constexpr ULONG MAPI_TO = 1;
constexpr ULONG MODRECIP_ADD = 0x00000002;
constexpr ULONG MSGFLAG_SUBMIT = 0x00000004;
constexpr ULONG MSGFLAG_UNSENT = 0x00000008;
constexpr ULONG MSGFLAG_FROMME = 0x00000020;
constexpr ULONG EDITOR_FORMAT_PLAINTEXT = 1;

constexpr HRESULT MAPI_E_CALL_FAILED = static_cast<HRESULT>(0x80004005);
constexpr HRESULT MAPI_E_NOT_ENOUGH_MEMORY = static_cast<HRESULT>(0x8007000E);
constexpr HRESULT MAPI_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057);
constexpr HRESULT MAPI_E_NO_ACCESS = static_cast<HRESULT>(0x80070005);
constexpr HRESULT MAPI_E_NO_SUPPORT = static_cast<HRESULT>(0x80040102);
constexpr HRESULT MAPI_E_NOT_FOUND = static_cast<HRESULT>(0x8004010F);
constexpr HRESULT MAPI_E_LOGON_FAILED = static_cast<HRESULT>(0x80040111);
constexpr HRESULT MAPI_E_NOT_INITIALIZED = static_cast<HRESULT>(0x80040605);
constexpr HRESULT MAPI_E_NO_RECIPIENTS = static_cast<HRESULT>(0x80040607);
constexpr HRESULT MAPI_W_ERRORS_RETURNED = static_cast<HRESULT>(0x00040380);

struct ENTRYID {
    BYTE abFlags[4];
    BYTE ab[1];
};
struct SBinary {
    ULONG cb;
    BYTE* lpb;
};
union PropValueData {
    LONG l;
    unsigned short b;
    wchar_t* lpszW;
    SBinary bin;
    HRESULT err;
};
struct SPropValue {
    ULONG ulPropTag;
    ULONG dwAlignPad;
    PropValueData Value;
};
struct SPropTagArray {
    ULONG cValues;
    ULONG aulPropTag[1];
};
// A tag array of n entries on the stack.
template <ULONG n>
struct SizedPropTagArray {
    ULONG cValues = n;
    ULONG aulPropTag[n];
    const SPropTagArray* Get() const { return reinterpret_cast<const SPropTagArray*>(this); }
};
struct SRow {
    ULONG ulAdrEntryPad;
    ULONG cValues;
    SPropValue* lpProps;
};
struct SRowSet {
    ULONG cRows;
    SRow aRow[1];
};
struct ADRENTRY {
    ULONG ulReserved1;
    ULONG cValues;
    SPropValue* rgPropVals;
};
struct ADRLIST {
    ULONG cEntries;
    ADRENTRY aEntries[1];
};
struct MAPIINIT_0 {
    ULONG ulVersion;
    ULONG ulFlags;
};

class IMapiTable {
public:
    virtual ULONG Release() = 0;
    virtual HRESULT SetColumns(const SPropTagArray* columns, ULONG flags) = 0;
    // Up to rowCount rows from the current position on; no row left gives cRows 0.
    // Free the set with FreeProws.
    virtual HRESULT QueryRows(LONG rowCount, ULONG flags, SRowSet** rows) = 0;

protected:
    ~IMapiTable() = default;
};

// Anything with properties. GetProps gives one value for each tag asked for
// (a missing one with type PT_ERROR and MAPI_W_ERRORS_RETURNED); free the
// array with MAPIFreeBuffer.
class IMapiProp {
public:
    virtual ULONG Release() = 0;
    virtual HRESULT GetProps(const SPropTagArray* tags, ULONG flags, ULONG* count, SPropValue** props) = 0;

protected:
    ~IMapiProp() = default;
};

class IMessage : public IMapiProp {
public:
    virtual HRESULT SetProps(ULONG count, const SPropValue* props, void** problems) = 0;
    virtual HRESULT ModifyRecipients(ULONG flags, const ADRLIST* recipients) = 0;
    // A property as a stream: PR_BODY_W with MAPI_CREATE | MAPI_MODIFY takes the
    // body as UTF-16 bytes.
    virtual HRESULT OpenProperty(ULONG tag, const IID* iid, ULONG interfaceOptions, ULONG flags, IStream** stream) = 0;
    virtual HRESULT SubmitMessage(ULONG flags) = 0;

protected:
    ~IMessage() = default;
};

class IMapiFolder : public IMapiProp {
public:
    // Needs a folder opened with MAPI_MODIFY.
    virtual HRESULT CreateMessage(const IID* iid, ULONG flags, IMessage** message) = 0;

protected:
    ~IMapiFolder() = default;
};

class IMsgStore : public IMapiProp {
public:
    virtual HRESULT GetReceiveFolder(const wchar_t* messageClass, ULONG flags, ULONG* entryIdSize, ENTRYID** entryId,
                                     wchar_t** explicitClass) = 0;
    // Opens a folder of this store by its entry identifier.
    virtual HRESULT OpenEntry(ULONG entryIdSize, const ENTRYID* entryId, const IID* iid, ULONG flags, ULONG* objectType,
                              IMapiFolder** folder) = 0;

protected:
    ~IMsgStore() = default;
};

class IMapiSession {
public:
    virtual ULONG Release() = 0;
    // Columns PR_ENTRYID, PR_DISPLAY_NAME_W, PR_DEFAULT_STORE.
    virtual HRESULT GetMsgStoresTable(ULONG flags, IMapiTable** table) = 0;
    virtual HRESULT OpenMsgStore(ULONG_PTR uiParam, ULONG entryIdSize, const ENTRYID* entryId, const IID* iid,
                                 ULONG flags, IMsgStore** store) = 0;
    virtual HRESULT Logoff(ULONG_PTR uiParam, ULONG flags, ULONG reserved) = 0;

protected:
    ~IMapiSession() = default;
};

HRESULT MAPIInitialize(void* init);  // a MAPIINIT_0 or null
void MAPIUninitialize();
HRESULT MAPILogonEx(ULONG_PTR uiParam, const wchar_t* profileName, const wchar_t* password, ULONG flags,
                    IMapiSession** session);
HRESULT MAPIAllocateBuffer(ULONG size, void** buffer);
// Memory freed together with the buffer it is linked to.
HRESULT MAPIAllocateMore(ULONG size, void* link, void** buffer);
ULONG MAPIFreeBuffer(void* buffer);
// Frees every row's values and the row set.
void FreeProws(SRowSet* rows);

// The file-backed store. Its profile comes from the environment:
//   PALVOR_MAPI_ROOT    folder holding one subfolder per store;
//   PALVOR_MAPI_STORES  store display names separated by ';'. A name ending
//                       with '*' is the default store; one ending with '^'
//                       names its outbox only on its receive folder, one
//                       ending with '!' only on its top-level folder, as
//                       some stores do; one ending with '%' has a full disk:
//                       its body streams take no bytes (STG_E_MEDIUMFULL).
// Logon fails (MAPI_E_LOGON_FAILED) while PALVOR_MAPI_ROOT is unset.
// A submitted message lands in <root>\<store name>\Outbox as one UTF-16LE
// file "message-NNNN.txt": a BOM, "Name: value" header lines (To, To-Name,
// Address-Type, Recipient-Type, Subject, Flags, Editor-Format and, when
// the store has one, Sent-Mail-Folder), an empty line, then the body bytes
// exactly as written to the body stream.
constexpr wchar_t kStoreRootVariable[] = L"PALVOR_MAPI_ROOT";
constexpr wchar_t kStoreListVariable[] = L"PALVOR_MAPI_STORES";

}  // namespace mapi
