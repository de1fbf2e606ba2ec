// The file-backed message store behind platform/Mapi.h: stores come from the
// environment, and a submitted message is written whole into its store's
// outbox folder (written under a temporary name, then renamed: a reader never
// sees half a message).
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/Mapi.h"
#include "platform/ScopedWin.h"

namespace mapi {
namespace {

// ---- Buffers: one block and the blocks linked to it, freed together.

struct alignas(16) BufferHeader {
    // Next block in the chain, or null at the end. MAPIAllocateMore links a new block in here and
    // MAPIFreeBuffer walks the chain from the first block on.
    BufferHeader* more;
};

// Returns the address just past the header, which is what callers see as the buffer;
// MAPIAllocateMore and MAPIFreeBuffer step back by one header to find it again. A size of 0 still
// reserves one byte, so an empty binary value gets a real pointer.
void* NewBlock(ULONG size) {
    auto* header = static_cast<BufferHeader*>(std::malloc(sizeof(BufferHeader) + (size ? size : 1)));
    if (!header) return nullptr;
    header->more = nullptr;
    return header + 1;
}

// ---- Property values kept by the store's objects.

struct Prop {
    // The low 16 bits of the tag tell which of the fields below holds the value: number for
    // PT_LONG and PT_BOOLEAN, text for PT_UNICODE, bytes for PT_BINARY.
    ULONG tag = 0;
    LONG number = 0;
    std::wstring text;
    std::vector<BYTE> bytes;
};
using PropMap = std::map<ULONG, Prop>;  // by property id

// Also used for PT_BOOLEAN values, which live in number as 0 or 1. The map key is the property id
// alone, so putting a tag with the same id but another type replaces the earlier value, as in
// PutText and PutBytes.
void PutLong(PropMap& props, ULONG tag, LONG value) {
    Prop p;
    p.tag = tag;
    p.number = value;
    props[PropId(tag)] = p;
}
void PutText(PropMap& props, ULONG tag, const std::wstring& value) {
    Prop p;
    p.tag = tag;
    p.text = value;
    props[PropId(tag)] = p;
}
void PutBytes(PropMap& props, ULONG tag, const std::vector<BYTE>& value) {
    Prop p;
    p.tag = tag;
    p.bytes = value;
    props[PropId(tag)] = p;
}

// Copies a stored property into a MAPI value whose memory hangs on link.
HRESULT Fill(SPropValue& out, const Prop& p, void* link) {
    // The link has to be the buffer that holds the value array itself, so that freeing the array
    // also frees the strings and bytes its values point to.
    out.ulPropTag = p.tag;
    out.dwAlignPad = 0;
    switch (PropType(p.tag)) {
        case PT_LONG:
            out.Value.l = p.number;
            return S_OK;
        case PT_BOOLEAN:
            out.Value.b = p.number ? 1 : 0;
            return S_OK;
        case PT_UNICODE: {
            void* text = nullptr;
            // The size counts the closing null: a text of 3 characters takes 8 bytes with the
            // 2-byte wchar_t of Windows.
            HRESULT hr = MAPIAllocateMore(ULONG((p.text.size() + 1) * sizeof(wchar_t)), link, &text);
            if (FAILED(hr)) return hr;
            std::memcpy(text, p.text.c_str(), (p.text.size() + 1) * sizeof(wchar_t));
            out.Value.lpszW = static_cast<wchar_t*>(text);
            return S_OK;
        }
        case PT_BINARY: {
            void* bytes = nullptr;
            HRESULT hr = MAPIAllocateMore(ULONG(p.bytes.size()), link, &bytes);
            if (FAILED(hr)) return hr;
            if (!p.bytes.empty()) std::memcpy(bytes, p.bytes.data(), p.bytes.size());
            out.Value.bin.cb = ULONG(p.bytes.size());
            out.Value.bin.lpb = static_cast<BYTE*>(bytes);
            return S_OK;
        }
        default:
            return MAPI_E_INVALID_PARAMETER;
    }
}

// Shared by the GetProps methods and by StoreTable::QueryRows. Everything handed out hangs on one
// block, so a single MAPIFreeBuffer on the array releases it. On failure the count stays 0 and the
// array null.
HRESULT GetPropsFrom(const PropMap& props, const SPropTagArray* tags, ULONG* count, SPropValue** out) {
    if (!count || !out) return MAPI_E_INVALID_PARAMETER;
    *count = 0;
    *out = nullptr;
    std::vector<ULONG> wanted;
    if (tags) {
        wanted.assign(tags->aulPropTag, tags->aulPropTag + tags->cValues);
    } else {
        // With no tag list the caller gets each stored property, in order of property id, since
        // that is how the map is sorted.
        for (const auto& [id, p] : props) wanted.push_back(p.tag);
    }
    void* block = nullptr;
    // One entry is reserved even when nothing is wanted, so an object without properties still
    // returns an array the caller can free.
    HRESULT hr = MAPIAllocateBuffer(ULONG(sizeof(SPropValue) * (wanted.empty() ? 1 : wanted.size())), &block);
    if (FAILED(hr)) return hr;
    auto* values = static_cast<SPropValue*>(block);
    bool missing = false;
    for (size_t i = 0; i < wanted.size(); ++i) {
        auto found = props.find(PropId(wanted[i]));
        // The whole tag must match, type included. With 0x0037001F stored, asking for 0x00370102
        // finds the id 0x0037 but not the type, and the answer is 0x0037000A with MAPI_E_NOT_FOUND
        // as its value.
        if (found == props.end() || found->second.tag != wanted[i]) {
            values[i].ulPropTag = ChangeType(wanted[i], PT_ERROR);
            values[i].Value.err = MAPI_E_NOT_FOUND;
            missing = true;
            continue;
        }
        hr = Fill(values[i], found->second, block);
        if (FAILED(hr)) {
            // Values filled before the failing one are linked to this block and go with it.
            MAPIFreeBuffer(block);
            return hr;
        }
    }
    *count = ULONG(wanted.size());
    *out = values;
    // MAPI_W_ERRORS_RETURNED has its high bit clear, so FAILED() does not catch it. Callers must
    // look at the type of each value before they use it.
    return missing ? MAPI_W_ERRORS_RETURNED : S_OK;
}

// ---- The profile: stores and where their folders live.

enum FolderKind : BYTE { kStoreItself = 0, kOutbox = 1, kSentItems = 2, kInbox = 3, kRoot = 4 };

// One entry of the store list. Its position in Profile::stores is the store number carried in
// entry identifiers, so the order must not change while identifiers are in use.
struct StoreInfo {
    std::wstring name;
    bool isDefault = false;
    // Set by '^' and read in Folder's constructor, which then puts the outbox identifier on the
    // receive folder. Either this flag or the next one takes the outbox and sent-items identifiers
    // off the store itself.
    bool outboxOnInbox = false;
    bool outboxOnRoot = false;
    bool full = false;  // its disk is full: body streams take no bytes
};

// Read once at logon, then copied into the session and each store and folder. Those objects
// therefore don't depend on each other's lifetime, and a later change of the environment does not
// reach them.
struct Profile {
    std::wstring root;
    std::vector<StoreInfo> stores;
};

std::wstring Environment(const wchar_t* name) {
    wchar_t buffer[4096];
    DWORD n = GetEnvironmentVariableW(name, buffer, 4096);
    // If the buffer is too small, GetEnvironmentVariableW returns the size it needs, which is at
    // least 4096 here. Such a value counts as unset rather than being cut short; the longest one
    // accepted has 4095 characters.
    return n > 0 && n < 4096 ? std::wstring(buffer, n) : std::wstring();
}

Profile LoadProfile() {
    Profile profile;
    // Trailing separators are taken off because StoreFolder adds its own: "D:\mail\" becomes
    // "D:\mail". A root made only of separators ends up empty, and logon then fails as if it were
    // unset.
    profile.root = Environment(kStoreRootVariable);
    while (!profile.root.empty() && (profile.root.back() == L'\\' || profile.root.back() == L'/')) profile.root.pop_back();
    std::wstring list = Environment(kStoreListVariable);
    size_t start = 0;
    // The bound includes list.size() so that the piece after the last ';' is handled too. An empty
    // list makes one pass with an empty name, which is dropped below.
    while (start <= list.size()) {
        size_t end = list.find(L';', start);
        if (end == std::wstring::npos) end = list.size();
        StoreInfo store;
        store.name = list.substr(start, end - start);
        // Marks are peeled off from the end, so they combine in any order: "Work;Main*%" gives a
        // plain store "Work" and a default store "Main" with a full disk. A mark inside a name
        // stays part of it.
        while (!store.name.empty() && std::wcschr(L"*^!%", store.name.back())) {
            wchar_t mark = store.name.back();
            (mark == L'*'   ? store.isDefault
             : mark == L'^' ? store.outboxOnInbox
             : mark == L'!' ? store.outboxOnRoot
                            : store.full) = true;
            store.name.pop_back();
        }
        // Empty names, such as the middle piece of "A;;B" or a piece of marks only, take no store
        // number. The limit of 250 keeps each number within the single byte that EntryId gives it.
        if (!store.name.empty() && profile.stores.size() < 250) profile.stores.push_back(store);
        start = end + 1;
    }
    return profile;
}

// An identifier is four zero flag bytes, the store number and the folder kind: the sent-items
// folder of store 3 is 0,0,0,0,3,2. ParseEntryId and SubmitMessage rely on this size of 6 and on
// the kind being at offset 5.
std::vector<BYTE> EntryId(BYTE store, FolderKind kind) { return {0, 0, 0, 0, store, kind}; }

// Checks the shape only. The store number and kind come straight from the caller's bytes, so
// callers must check their range before using them as an index.
bool ParseEntryId(ULONG size, const ENTRYID* id, BYTE& store, BYTE& kind) {
    if (size != 6 || !id) return false;
    store = id->ab[0];
    // ENTRYID declares just one byte after its flags, so the second one is read through a byte
    // pointer at offset 5.
    kind = reinterpret_cast<const BYTE*>(id)[5];
    return true;
}

// A store's folder on disk: its name with the characters a file name cannot hold replaced.
std::wstring StoreFolder(const Profile& profile, const StoreInfo& store) {
    std::wstring name = store.name;
    for (wchar_t& c : name) {
        // "Work: Home" becomes "Work_ Home". The test for control characters comes first, so a
        // null character never reaches wcschr, which would match it against the end of the list.
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c)) c = L'_';
    }
    // These two names would lead to the root itself or to its parent instead of a subfolder.
    if (name == L"." || name == L"..") name = L"_";
    return profile.root + L"\\" + name;
}

// Gives display names. Only the outbox gets a directory on disk, and CreateMessage spells that
// name out separately, so a change to "Outbox" here does not move the files.
const wchar_t* FolderName(BYTE kind) {
    switch (kind) {
        case kOutbox: return L"Outbox";
        case kSentItems: return L"Sent Items";
        case kInbox: return L"Inbox";
        default: return L"Top of Information Store";
    }
}

// ---- Objects.

template <class Interface>
class RefCounted : public Interface {
public:
    // The interfaces have no AddRef and nothing here raises the count, so the one reference an
    // object starts with belongs to the caller that received it, and its first Release deletes the
    // object.
    ULONG Release() override {
        ULONG left = --m_refs;
        if (!left) delete this;
        return left;
    }

protected:
    // Virtual because Release deletes through this base class, while the interfaces' own
    // destructors are not virtual. Without it the strings and maps of the derived objects would
    // not be destroyed.
    virtual ~RefCounted() = default;
    ULONG m_refs = 1;
};

// A snapshot of rows with a cursor that only moves forward. The rows are the table's own copy, so
// it does not need the session that made it.
class StoreTable final : public RefCounted<IMapiTable> {
public:
    explicit StoreTable(std::vector<PropMap> rows) : m_rows(std::move(rows)) {}

    HRESULT SetColumns(const SPropTagArray* columns, ULONG) override {
        if (!columns) return MAPI_E_INVALID_PARAMETER;
        // Replaces the earlier choice of columns. An empty array has the same effect as never
        // calling this: QueryRows then returns each property a row has.
        m_columns.assign(columns->aulPropTag, columns->aulPropTag + columns->cValues);
        return S_OK;
    }

    HRESULT QueryRows(LONG rowCount, ULONG, SRowSet** rows) override {
        if (!rows || rowCount < 0) return MAPI_E_INVALID_PARAMETER;
        *rows = nullptr;
        // The position never passes the number of rows, so the subtraction cannot wrap. With 3
        // stores, successive calls asking for 2 rows return 2, 1 and 0 rows, each with S_OK; the
        // empty set tells the caller to stop.
        size_t n = std::min<size_t>(size_t(rowCount), m_rows.size() - m_position);
        void* block = nullptr;
        // SRowSet already contains one row, so only n - 1 more are added. An empty set still has a
        // block of its own, which the caller frees in the usual way.
        HRESULT hr = MAPIAllocateBuffer(ULONG(sizeof(SRowSet) + sizeof(SRow) * (n ? n - 1 : 0)), &block);
        if (FAILED(hr)) return hr;
        auto* set = static_cast<SRowSet*>(block);
        set->cRows = 0;
        SPropTagArray* tags = nullptr;
        std::vector<ULONG> tagBlock;
        if (!m_columns.empty()) {
            // Builds the memory layout of SPropTagArray in a vector of ULONG: the count first,
            // then the tags. The vector has to live through the loop below because tags points
            // into it.
            tagBlock.resize(m_columns.size() + 1);
            tagBlock[0] = ULONG(m_columns.size());
            std::copy(m_columns.begin(), m_columns.end(), tagBlock.begin() + 1);
            tags = reinterpret_cast<SPropTagArray*>(tagBlock.data());
        }
        for (size_t i = 0; i < n; ++i) {
            SRow& row = set->aRow[i];
            row.ulAdrEntryPad = 0;
            // Each row's values are a buffer of their own, not linked to the set, which is why a
            // set must be freed with FreeProws and not just MAPIFreeBuffer. A missing column shows
            // up as a PT_ERROR value and does not change the result of this call.
            hr = GetPropsFrom(m_rows[m_position], tags, &row.cValues, &row.lpProps);
            if (FAILED(hr)) {
                // cRows is raised only after a row is complete, so FreeProws touches just the rows
                // that have been filled in.
                FreeProws(set);
                return hr;
            }
            ++set->cRows;
            ++m_position;
        }
        *rows = set;
        return S_OK;
    }

private:
    std::vector<PropMap> m_rows;
    std::vector<ULONG> m_columns;
    size_t m_position = 0;
};

// The body stream: what is written becomes the message's body bytes.
class BodyStream final : public IStream {
public:
    // The byte vector is shared with the message that opened the stream. Writes are therefore
    // visible to SubmitMessage at once, with no commit needed, and the stream stays usable after
    // the message is released.
    BodyStream(std::shared_ptr<std::vector<BYTE>> body, bool full) : m_body(std::move(body)), m_full(full) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ISequentialStream) || IsEqualIID(iid, IID_IStream)) {
            *out = static_cast<IStream*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
    ULONG STDMETHODCALLTYPE Release() override {
        ULONG left = --m_refs;
        if (!left) delete this;
        return left;
    }
    HRESULT STDMETHODCALLTYPE Read(void* data, ULONG size, ULONG* read) override {
        // The inner min turns a position past the end into "nothing left" instead of a wrapped
        // subtraction. With 10 bytes and position 8, a request for 4 copies 2 and returns S_FALSE.
        size_t n = std::min<size_t>(size, m_body->size() - std::min(m_position, m_body->size()));
        if (n) std::memcpy(data, m_body->data() + m_position, n);
        m_position += n;
        if (read) *read = ULONG(n);
        return n == size ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Write(const void* data, ULONG size, ULONG* written) override {
        if (!data && size) return STG_E_INVALIDPOINTER;
        // Simulates the full disk of a store marked '%'. A write of zero bytes still succeeds.
        if (m_full && size) {
            if (written) *written = 0;
            return STG_E_MEDIUMFULL;
        }
        try {
            // Grows the body only when the write goes past its end, so writing in the middle
            // overwrites bytes and keeps the rest. If Seek left the position past the end, resize
            // fills the gap with zeros.
            if (m_body->size() < m_position + size) m_body->resize(m_position + size);
        } catch (const std::bad_alloc&) {
            // An allocation failure is turned into a stream error code, because callers of a COM
            // method expect an HRESULT and not a C++ exception.
            return STG_E_MEDIUMFULL;
        }
        if (size) std::memcpy(m_body->data() + m_position, data, size);
        m_position += size;
        if (written) *written = size;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* position) override {
        LONGLONG base = origin == STREAM_SEEK_SET ? 0 : origin == STREAM_SEEK_CUR ? LONGLONG(m_position) : LONGLONG(m_body->size());
        // The position is left as it was when the origin is unknown or the target lies before the
        // start. A target past the end is accepted; the body grows only at the next write.
        if (origin > STREAM_SEEK_END || base + move.QuadPart < 0) return STG_E_INVALIDFUNCTION;
        m_position = size_t(base + move.QuadPart);
        if (position) position->QuadPart = m_position;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override {
        try {
            // The position is not moved, so after shrinking it may lie past the end; Read then
            // returns no bytes.
            m_body->resize(size_t(size.QuadPart));
        } catch (const std::bad_alloc&) {
            return STG_E_MEDIUMFULL;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*, ULARGE_INTEGER*) override { return E_NOTIMPL; }
    // Nothing is buffered: the bytes are already in the shared body when Write returns.
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = {};
        stat->type = STGTY_STREAM;
        // Only the type and size are filled in. The name stays null, so there is nothing for the
        // caller to free.
        stat->cbSize.QuadPart = m_body->size();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream**) override { return E_NOTIMPL; }

private:
    virtual ~BodyStream() = default;

    std::shared_ptr<std::vector<BYTE>> m_body;
    bool m_full;
    size_t m_position = 0;
    ULONG m_refs = 1;
};

std::wstring HeaderLine(const wchar_t* name, const std::wstring& value) { return std::wstring(name) + L": " + value + L"\r\n"; }
std::wstring Hex(ULONG value) {
    wchar_t text[16];
    wsprintfW(text, L"0x%08lX", value);
    return text;
}

HRESULT LastErrorResult() {
    DWORD error = GetLastError();
    // HRESULT_FROM_WIN32(0) would be S_OK, so an operation that failed without setting an error
    // code is mapped to a real failure. Call this before any other Windows call can change the
    // last error.
    return error ? HRESULT_FROM_WIN32(error) : MAPI_E_CALL_FAILED;
}

// Collects properties, recipients and a body in memory; nothing reaches the disk before
// SubmitMessage. The outbox path and the full flag are fixed when Folder::CreateMessage makes the
// message.
class Message final : public RefCounted<IMessage> {
public:
    Message(std::wstring outbox, std::wstring sentItemsName, bool full)
        : m_outbox(std::move(outbox)), m_sentItemsName(std::move(sentItemsName)), m_full(full) {}

    HRESULT GetProps(const SPropTagArray* tags, ULONG, ULONG* count, SPropValue** props) override {
        return GetPropsFrom(m_props, tags, count, props);
    }

    HRESULT SetProps(ULONG count, const SPropValue* props, void** problems) override {
        if (problems) *problems = nullptr;
        if (count && !props) return MAPI_E_INVALID_PARAMETER;
        for (ULONG i = 0; i < count; ++i) {
            // Values are stored one by one, so those before a refused value stay set.
            HRESULT hr = Store(m_props, props[i]);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

    HRESULT ModifyRecipients(ULONG flags, const ADRLIST* recipients) override {
        if (!recipients) return MAPI_E_INVALID_PARAMETER;
        if (flags != MODRECIP_ADD) {
            if (flags != 0) return MAPI_E_NO_SUPPORT;
            m_recipients.clear();  // 0 replaces the whole list
        }
        for (ULONG i = 0; i < recipients->cEntries; ++i) {
            const ADRENTRY& entry = recipients->aEntries[i];
            PropMap recipient;
            for (ULONG j = 0; j < entry.cValues; ++j) {
                HRESULT hr = Store(recipient, entry.rgPropVals[j]);
                if (FAILED(hr)) return hr;
            }
            // Added only once each of its properties has been accepted. The address itself is not
            // checked: missing fields come out as empty text in the submitted file.
            m_recipients.push_back(std::move(recipient));
        }
        return S_OK;
    }

    HRESULT OpenProperty(ULONG tag, const IID* iid, ULONG, ULONG flags, IStream** stream) override {
        if (!stream) return MAPI_E_INVALID_PARAMETER;
        *stream = nullptr;
        if (tag != PR_BODY_W || !iid || !IsEqualIID(*iid, IID_IStream)) return MAPI_E_NO_SUPPORT;
        // Without MAPI_CREATE the caller gets a new stream, at position 0, over the body that
        // exists already. With it the message switches to a fresh empty body, and a stream opened
        // earlier keeps writing to the old one, which is no longer submitted.
        if (!(flags & MAPI_CREATE) && !m_body) return MAPI_E_NOT_FOUND;
        if (flags & MAPI_CREATE) m_body = std::make_shared<std::vector<BYTE>>();
        *stream = new (std::nothrow) BodyStream(m_body, m_full);
        return *stream ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    }

    // Joins headers and body in memory and hands them to WriteToOutbox. The message keeps its
    // content and no submitted state, so each successful call produces another file. The body must
    // be written before this call.
    HRESULT SubmitMessage(ULONG) override {
        if (m_recipients.empty()) return MAPI_E_NO_RECIPIENTS;
        // As the first UTF-16 unit on little-endian Windows this becomes the bytes FF FE, the byte
        // order mark.
        std::wstring text = L"\xFEFF";
        // Each recipient contributes its own group of four lines, in the order the recipients were
        // added.
        for (const PropMap& r : m_recipients) {
            text += HeaderLine(L"To", Text(r, PR_EMAIL_ADDRESS_W));
            text += HeaderLine(L"To-Name", Text(r, PR_DISPLAY_NAME_W));
            text += HeaderLine(L"Address-Type", Text(r, PR_ADDRTYPE_W));
            text += HeaderLine(L"Recipient-Type", std::to_wstring(Number(r, PR_RECIPIENT_TYPE)));
        }
        text += HeaderLine(L"Subject", Text(m_props, PR_SUBJECT_W));
        // MSGFLAG_SUBMIT, MSGFLAG_UNSENT and MSGFLAG_FROMME together are 0x04 + 0x08 + 0x20 = 0x2C
        // and appear as "0x0000002C". Flags that were never set give zero.
        text += HeaderLine(L"Flags", Hex(ULONG(Number(m_props, PR_MESSAGE_FLAGS))));
        text += HeaderLine(L"Editor-Format", std::to_wstring(Number(m_props, PR_MESSAGE_EDITOR_FORMAT)));
        auto sent = m_props.find(PropId(PR_SENTMAIL_ENTRYID));
        // The line is written only if the caller set a sent-items identifier on the message, which
        // it can take from the store's PR_IPM_SENTMAIL_ENTRYID. The size is tested before byte 5
        // is read.
        if (sent != m_props.end() && sent->second.bytes.size() == 6 && sent->second.bytes[5] == kSentItems) {
            text += HeaderLine(L"Sent-Mail-Folder", m_sentItemsName);
        }
        text += L"\r\n";
        std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(text.data()),
                                reinterpret_cast<const BYTE*>(text.data() + text.size()));
        // The body is appended byte for byte, without conversion or an added line end. A message
        // whose body was never opened ends after the empty line.
        if (m_body) bytes.insert(bytes.end(), m_body->begin(), m_body->end());
        return WriteToOutbox(bytes);
    }

private:
    // The counterpart of Fill: copies a caller's value into a map, so the caller may free its
    // memory afterwards. Booleans are reduced to 0 or 1 and null text becomes empty text; types
    // other than these four are refused.
    static HRESULT Store(PropMap& props, const SPropValue& value) {
        switch (PropType(value.ulPropTag)) {
            case PT_LONG:
                PutLong(props, value.ulPropTag, value.Value.l);
                return S_OK;
            case PT_BOOLEAN:
                PutLong(props, value.ulPropTag, value.Value.b ? 1 : 0);
                return S_OK;
            case PT_UNICODE:
                PutText(props, value.ulPropTag, value.Value.lpszW ? value.Value.lpszW : L"");
                return S_OK;
            case PT_BINARY:
                if (value.Value.bin.cb && !value.Value.bin.lpb) return MAPI_E_INVALID_PARAMETER;
                PutBytes(props, value.ulPropTag,
                         std::vector<BYTE>(value.Value.bin.lpb, value.Value.bin.lpb + value.Value.bin.cb));
                return S_OK;
            default:
                return MAPI_E_INVALID_PARAMETER;
        }
    }
    // An absent property and one stored under another type both read as empty here, and as 0 in
    // Number.
    static std::wstring Text(const PropMap& props, ULONG tag) {
        auto found = props.find(PropId(tag));
        return found != props.end() && found->second.tag == tag ? found->second.text : std::wstring();
    }
    static LONG Number(const PropMap& props, ULONG tag) {
        auto found = props.find(PropId(tag));
        return found != props.end() && found->second.tag == tag ? found->second.number : 0;
    }

    HRESULT WriteToOutbox(const std::vector<BYTE>& bytes) {
        // CreateDirectoryW makes one level at a time, so the store's folder comes before its
        // outbox. The root itself is not created and must exist. The result is ignored here
        // because a store folder that could not be made shows up as a failure of the next call.
        CreateDirectoryW(m_outbox.substr(0, m_outbox.find_last_of(L'\\')).c_str(), nullptr);
        if (!CreateDirectoryW(m_outbox.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) return LastErrorResult();
        static LONG serial = 0;
        // The process id separates programs that share an outbox, and the counter separates
        // messages within one process. CREATE_NEW makes a clash an error instead of overwriting a
        // file.
        std::wstring temp = m_outbox + L"\\~message-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                            std::to_wstring(InterlockedIncrement(&serial)) + L".tmp";
        ScopedFile file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return LastErrorResult();
        DWORD written = 0;
        // A short write counts as failure, and the data is flushed before the rename, so that the
        // final name does not appear ahead of its content.
        BOOL ok = WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                  written == bytes.size() && FlushFileBuffers(file.Get());
        HRESULT hr = ok ? S_OK : LastErrorResult();
        // A failed close also fails the submission, but it does not replace the error of an
        // earlier failed write.
        if (!file.Close() && ok) hr = LastErrorResult();
        if (FAILED(hr)) {
            DeleteFileW(temp.c_str());
            return hr;
        }
        // The first free number: the rename fails while the name is taken.
        for (int n = 1; n < 1000000; ++n) {
            wchar_t name[32];
            // Four digits are a minimum: 7 gives "message-0007.txt" and 12345 gives
            // "message-12345.txt". The longest name fits well within the 32 characters.
            wsprintfW(name, L"\\message-%04d.txt", n);
            // Without MOVEFILE_REPLACE_EXISTING the rename and the test for a free name are one
            // step, so two programs submitting at the same time cannot take the same number.
            if (MoveFileExW(temp.c_str(), (m_outbox + name).c_str(), MOVEFILE_WRITE_THROUGH)) return S_OK;
            DWORD error = GetLastError();
            // Only a taken name is a reason to try the next number. Any other error would come
            // back for each of them, so the temporary file is removed and the error returned.
            if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
                DeleteFileW(temp.c_str());
                return HRESULT_FROM_WIN32(error);
            }
        }
        DeleteFileW(temp.c_str());
        return MAPI_E_CALL_FAILED;
    }

    std::wstring m_outbox;
    std::wstring m_sentItemsName;
    bool m_full;
    PropMap m_props;
    std::vector<PropMap> m_recipients;
    std::shared_ptr<std::vector<BYTE>> m_body;
};

// Holds no reference to its store, just a copy of the profile and the store number. Callers must
// pass a number that exists in the profile, which Store::OpenEntry ensures by comparing it with
// its own.
class Folder final : public RefCounted<IMapiFolder> {
public:
    Folder(const Profile& profile, BYTE store, BYTE kind, bool writable)
        : m_profile(profile), m_store(store), m_kind(kind), m_writable(writable) {
        const StoreInfo& info = m_profile.stores[store];
        PutText(m_props, PR_DISPLAY_NAME_W, FolderName(kind));
        PutBytes(m_props, PR_ENTRYID, EntryId(store, FolderKind(kind)));
        // For stores that don't name their outbox themselves: a caller has to open the receive
        // folder or the top-level folder and read the identifier from there.
        if ((info.outboxOnInbox && kind == kInbox) || (info.outboxOnRoot && kind == kRoot))
            PutBytes(m_props, PR_IPM_OUTBOX_ENTRYID, EntryId(store, kOutbox));
    }

    HRESULT GetProps(const SPropTagArray* tags, ULONG, ULONG* count, SPropValue** props) override {
        return GetPropsFrom(m_props, tags, count, props);
    }

    HRESULT CreateMessage(const IID*, ULONG, IMessage** message) override {
        if (!message) return MAPI_E_INVALID_PARAMETER;
        *message = nullptr;
        // The kind is tested first, so another folder answers MAPI_E_NO_SUPPORT even if it was
        // opened for writing.
        if (m_kind != kOutbox) return MAPI_E_NO_SUPPORT;
        if (!m_writable) return MAPI_E_NO_ACCESS;
        *message = new (std::nothrow) Message(StoreFolder(m_profile, m_profile.stores[m_store]) + L"\\Outbox",
                                              FolderName(kSentItems), m_profile.stores[m_store].full);
        return *message ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    }

private:
    Profile m_profile;
    BYTE m_store;
    BYTE m_kind;
    bool m_writable;
    PropMap m_props;
};

class Store final : public RefCounted<IMsgStore> {
public:
    Store(const Profile& profile, BYTE index) : m_profile(profile), m_index(index) {
        const StoreInfo& info = m_profile.stores[index];
        PutText(m_props, PR_DISPLAY_NAME_W, info.name);
        PutBytes(m_props, PR_ENTRYID, EntryId(index, kStoreItself));
        PutLong(m_props, PR_DEFAULT_STORE, info.isDefault);
        // Stores marked '^' or '!' lack both identifiers here, so GetProps reports them as
        // PT_ERROR values and the caller must look for the outbox on a folder. No folder offers
        // the sent-items identifier in its place.
        if (!info.outboxOnInbox && !info.outboxOnRoot) {
            PutBytes(m_props, PR_IPM_OUTBOX_ENTRYID, EntryId(index, kOutbox));
            PutBytes(m_props, PR_IPM_SENTMAIL_ENTRYID, EntryId(index, kSentItems));
        }
    }

    HRESULT GetProps(const SPropTagArray* tags, ULONG, ULONG* count, SPropValue** props) override {
        return GetPropsFrom(m_props, tags, count, props);
    }

    HRESULT GetReceiveFolder(const wchar_t*, ULONG, ULONG* entryIdSize, ENTRYID** entryId, wchar_t** explicitClass) override {
        if (!entryIdSize || !entryId) return MAPI_E_INVALID_PARAMETER;
        if (explicitClass) *explicitClass = nullptr;
        // The answer is the inbox for any message class. The identifier is a block of its own that
        // the caller frees with MAPIFreeBuffer, then passes to OpenEntry.
        std::vector<BYTE> id = EntryId(m_index, kInbox);
        void* block = nullptr;
        HRESULT hr = MAPIAllocateBuffer(ULONG(id.size()), &block);
        if (FAILED(hr)) return hr;
        std::memcpy(block, id.data(), id.size());
        *entryIdSize = ULONG(id.size());
        *entryId = static_cast<ENTRYID*>(block);
        return S_OK;
    }

    HRESULT OpenEntry(ULONG entryIdSize, const ENTRYID* entryId, const IID*, ULONG flags, ULONG* objectType,
                      IMapiFolder** folder) override {
        if (!folder) return MAPI_E_INVALID_PARAMETER;
        *folder = nullptr;
        BYTE store = 0, kind = 0;
        // A null identifier of size 0 means the top-level folder, which is how a caller reaches it
        // without knowing its identifier.
        if (!entryId && entryIdSize == 0) {
            kind = kRoot;
            store = m_index;
        } else if (!ParseEntryId(entryIdSize, entryId, store, kind)) {
            return MAPI_E_INVALID_PARAMETER;
        }
        // An identifier from another store is refused, which also guarantees a valid index for
        // Folder. kStoreItself is below the range because a store is opened through OpenMsgStore.
        if (store != m_index || kind < kOutbox || kind > kRoot) return MAPI_E_NOT_FOUND;
        if (objectType) *objectType = 3;  // a folder
        *folder = new (std::nothrow) Folder(m_profile, store, kind, flags & (MAPI_MODIFY | MAPI_BEST_ACCESS));
        return *folder ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    }

private:
    Profile m_profile;
    BYTE m_index;
    PropMap m_props;
};

// Start of the chain: the stores table yields identifiers, OpenMsgStore turns one into a store,
// the store opens its outbox, and the outbox makes messages.
class Session final : public RefCounted<IMapiSession> {
public:
    explicit Session(Profile profile) : m_profile(std::move(profile)) {}

    HRESULT GetMsgStoresTable(ULONG, IMapiTable** table) override {
        if (!table) return MAPI_E_INVALID_PARAMETER;
        std::vector<PropMap> rows;
        for (size_t i = 0; i < m_profile.stores.size(); ++i) {
            PropMap row;
            // The cast cannot lose bits, because LoadProfile stops at 250 stores.
            PutBytes(row, PR_ENTRYID, EntryId(BYTE(i), kStoreItself));
            PutText(row, PR_DISPLAY_NAME_W, m_profile.stores[i].name);
            PutLong(row, PR_DEFAULT_STORE, m_profile.stores[i].isDefault);
            rows.push_back(std::move(row));
        }
        *table = new (std::nothrow) StoreTable(std::move(rows));
        return *table ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    }

    HRESULT OpenMsgStore(ULONG_PTR, ULONG entryIdSize, const ENTRYID* entryId, const IID*, ULONG, IMsgStore** store) override {
        if (!store) return MAPI_E_INVALID_PARAMETER;
        *store = nullptr;
        BYTE index = 0, kind = 0;
        // Folder identifiers have the same size, so the kind byte is what keeps one from being
        // accepted as a store.
        if (!ParseEntryId(entryIdSize, entryId, index, kind) || kind != kStoreItself) return MAPI_E_INVALID_PARAMETER;
        if (index >= m_profile.stores.size()) return MAPI_E_NOT_FOUND;
        *store = new (std::nothrow) Store(m_profile, index);
        return *store ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
    }

    HRESULT Logoff(ULONG_PTR, ULONG, ULONG) override {
        // A second logoff reports failure. Logging off does not destroy the session; the caller
        // still has to release it.
        if (m_loggedOff) return MAPI_E_CALL_FAILED;
        m_loggedOff = true;
        return S_OK;
    }

private:
    Profile m_profile;
    bool m_loggedOff = false;
};

// Counts MAPIInitialize calls not yet matched by MAPIUninitialize. Logon is refused while it is 0.
LONG g_initialized = 0;

}  // namespace

HRESULT MAPIInitialize(void*) {
    InterlockedIncrement(&g_initialized);
    return S_OK;
}

void MAPIUninitialize() {
    if (g_initialized > 0) InterlockedDecrement(&g_initialized);
}

HRESULT MAPILogonEx(ULONG_PTR, const wchar_t*, const wchar_t*, ULONG, IMapiSession** session) {
    if (!session) return MAPI_E_INVALID_PARAMETER;
    *session = nullptr;
    // Checked before the environment is read, so a missing MAPIInitialize is reported even when no
    // root is set.
    if (g_initialized <= 0) return MAPI_E_NOT_INITIALIZED;
    Profile profile = LoadProfile();
    // Only the root is required. With an empty store list logon succeeds and the stores table has
    // no rows.
    if (profile.root.empty()) return MAPI_E_LOGON_FAILED;
    *session = new (std::nothrow) Session(std::move(profile));
    return *session ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

HRESULT MAPIAllocateBuffer(ULONG size, void** buffer) {
    if (!buffer) return MAPI_E_INVALID_PARAMETER;
    *buffer = NewBlock(size);
    return *buffer ? S_OK : MAPI_E_NOT_ENOUGH_MEMORY;
}

HRESULT MAPIAllocateMore(ULONG size, void* link, void** buffer) {
    if (!buffer || !link) return MAPI_E_INVALID_PARAMETER;
    *buffer = NewBlock(size);
    if (!*buffer) return MAPI_E_NOT_ENOUGH_MEMORY;
    BufferHeader* owner = static_cast<BufferHeader*>(link) - 1;
    BufferHeader* added = static_cast<BufferHeader*>(*buffer) - 1;
    // The new block goes in right behind its owner: with A already linked, adding B gives owner,
    // B, A. This takes the same time however long the chain is.
    added->more = owner->more;
    owner->more = added;
    return S_OK;
}

// Expects the first block of a chain. Null is accepted, so callers can free a pointer that was
// never filled.
ULONG MAPIFreeBuffer(void* buffer) {
    if (!buffer) return 0;
    BufferHeader* header = static_cast<BufferHeader*>(buffer) - 1;
    while (header) {
        // Read before the block is freed, since the link lies inside it.
        BufferHeader* next = header->more;
        std::free(header);
        header = next;
    }
    return 0;
}

void FreeProws(SRowSet* rows) {
    if (!rows) return;
    // The rows' buffers go first, because their addresses are stored in the set that is freed
    // last.
    for (ULONG i = 0; i < rows->cRows; ++i) MAPIFreeBuffer(rows->aRow[i].lpProps);
    MAPIFreeBuffer(rows);
}

}  // namespace mapi
