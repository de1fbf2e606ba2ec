/*
 * Keeps the shown columns and their sequence as a byte list, which is either borrowed from the
 * descriptor or a private 256-byte copy. Edits make the copy first, so the descriptor's own list
 * stays unchanged, while lookups work on whichever list is current. PersistSettings moves the
 * order, the sort column and the button choice between memory and the owner's settings; captions
 * and widths are read apart from these by GetColumnSpec. Without an owner the settings methods do
 * nothing and the model lives in memory alone.
 */
#include "framework/ColumnManager.h"

#include <cstring>
#include <cwchar>

#include "database/SettingValue.h"
#include "foundation/GarbageCollector.h"
#include "framework/GridSettings.h"

// The list must contain the end mark, since the scan has no other limit.
int DefaultOrderLength(const unsigned char* order) {
    if (!order) return 0;
    int n = 0;
    while (order[n] != GridDescriptor::kOrderEnd) ++n;
    return n;
}

CColumnManager::CColumnManager(GridDescriptor* descriptor, IContext* owner) : m_owner(owner) {
    if (descriptor) SetDescriptor(descriptor);
}

CColumnManager::~CColumnManager() { FreePrivate(); }

// Leaves m_count alone. A null order reads as identity, so SetDescriptor and SetOrder set a
// matching count after calling this.
void CColumnManager::FreePrivate() {
    if (m_ownsOrder) delete[] m_order;
    m_ownsOrder = false;
    m_order = nullptr;
}

void CColumnManager::SetDescriptor(GridDescriptor* descriptor) {
    if (!descriptor) {
        FreePrivate();
        m_descriptor = nullptr;
        m_count = 0;
        return;
    }
    m_descriptor = descriptor;
    // A private order and its count outlive a change of descriptor. Entries beyond the new
    // descriptor's columns are caught in GetColumn, which then gives column 0.
    if (m_ownsOrder) return;
    m_order = descriptor->defaultOrder;
    m_count = m_order ? DefaultOrderLength(m_order) : descriptor->columnCount;
}

void CColumnManager::DropPrivateOrder() {
    // Freed first, because SetDescriptor would keep an order still marked as private.
    FreePrivate();
    if (m_descriptor) SetDescriptor(m_descriptor);
}

void CColumnManager::MakePrivate() {
    if (m_ownsOrder) return;
    // 256 bytes hold every order a descriptor can have (indexes are bytes).
    auto* copy = new unsigned char[256];
    // Reads through the old order, so m_order may change only after the loop. Without an order
    // this writes out the identity: a count of 3 gives 0, 1, 2.
    for (int p = 0; p < m_count && p < 256; ++p) copy[p] = static_cast<unsigned char>(PositionToColumn(p));
    m_order = copy;
    m_ownsOrder = true;
}

void CColumnManager::ResizeOrder(int n) {
    MakePrivate();
    if (n < 0) n = 0;
    if (n > 255) n = 255;
    auto* order = const_cast<unsigned char*>(m_order);
    // Added positions show column 0: growing {5, 3} to 4 gives {5, 3, 0, 0}.
    for (int p = m_count; p < n; ++p) order[p] = 0;
    m_count = n;
}

void CColumnManager::InsertColumnAt(int position, int column) {
    // At 255 entries the request is dropped; below that the 256-byte copy has room for one more.
    if (m_count >= 255) return;
    MakePrivate();
    auto* order = const_cast<unsigned char*>(m_order);
    if (position < 0) position = 0;
    if (position > m_count) position = m_count;
    // The ranges overlap, hence memmove. Inserting 7 at position 1 of {2, 4, 6} shifts two bytes
    // and gives {2, 7, 4, 6}.
    memmove(order + position + 1, order + position, static_cast<size_t>(m_count - position));
    order[position] = static_cast<unsigned char>(column);
    ++m_count;
}

void CColumnManager::RemovePosition(int position) {
    if (position < 0 || position >= m_count) return;
    MakePrivate();
    auto* order = const_cast<unsigned char*>(m_order);
    // Removing position 1 of {2, 7, 4} moves 3 - 1 - 1 = 1 byte and gives {2, 4}.
    memmove(order + position, order + position + 1, static_cast<size_t>(m_count - position - 1));
    --m_count;
}

// Replaces the whole order, so the old one is not copied. Entries after the 255th are dropped, and
// an empty vector means that no column is shown, not the identity.
void CColumnManager::SetOrder(const std::vector<unsigned char>& columns) {
    FreePrivate();
    auto* copy = new unsigned char[256];
    int n = 0;
    for (unsigned char c : columns)
        if (n < 255) copy[n++] = c;
    m_order = copy;
    m_ownsOrder = true;
    m_count = n;
}

int CColumnManager::FindPosition(int column) const {
    for (int p = 0; p < m_count; ++p)
        if (PositionToColumn(p) == column) return p;
    return -1;
}

// The caller keeps position below m_count, as the list is read unchecked. Position -4 gives column
// 4 even if it is hidden; column 0 has no such form, since 0 is an ordinary position.
int CColumnManager::PositionToColumn(int position) const {
    if (position < 0) return -position;
    return m_order ? m_order[position] : position;
}

GridColumn* CColumnManager::GetColumn(int position) const {
    if (!m_descriptor || !m_descriptor->columns) return nullptr;
    const int column = position >= m_count ? 0 : PositionToColumn(position);
    // Also catches an order entry or a negative position that names a column the descriptor lacks.
    if (column < 0 || column >= m_descriptor->columnCount) return &m_descriptor->columns[0];
    return &m_descriptor->columns[column];
}

// ---- Settings ---------------------------------------------------------------

CString CColumnManager::SettingsPath() const {
    if (!m_owner) return CString();
    CString* full = m_owner->GetSettingsPath();
    return CStringFromRegistryPath(full ? full->Text() : nullptr);
}

bool CColumnManager::ReadIntSetting(const wchar_t* key, int& out) const {
    if (!m_owner) return false;
    return GridSettings::ReadInt(SettingsPath().Text(), key, out);
}

void CColumnManager::WriteIntSetting(const wchar_t* key, int value) const {
    if (m_owner) GridSettings::WriteInt(SettingsPath().Text(), key, value);
}

void CColumnManager::DeleteSetting(const wchar_t* key) const {
    if (m_owner) GridSettings::Delete(SettingsPath().Text(), key);
}

void CColumnManager::SaveColumnNames(const wchar_t* spec) const {
    if (m_owner) GridSettings::WriteText(SettingsPath().Text(), L"ColNames", spec);
}

void CColumnManager::PersistSettings(int store) {
    if (!m_owner) return;
    const CString path = SettingsPath();
    if (!store) {
        int count = 0;
        std::vector<unsigned char> bytes;
        // Count and bytes must both be present and usable, else the current order stays.
        if (m_descriptor && GridSettings::ReadInt(path.Text(), L"ColCount", count) && count >= 1 && count <= 255 &&
            GridSettings::ReadBytes(path.Text(), L"ColOrder", bytes)) {
            // Only as many bytes as were stored count, and only those naming a
            // column the descriptor still has: a layout saved by another
            // version must not show what does not exist.
            std::vector<unsigned char> kept;
            for (int i = 0; i < count && i < static_cast<int>(bytes.size()); ++i)
                if (bytes[i] < m_descriptor->columnCount) kept.push_back(bytes[i]);
            // With 5 columns, a count of 4 and stored bytes {0, 9, 2}, the kept order is {0, 2}.
            SetOrder(kept);
        }
        int value = 0;
        m_useNButtons = GridSettings::ReadInt(path.Text(), L"UseNButtons", value) ? value : 0;
        m_sortColumn = GridSettings::ReadInt(path.Text(), L"SortColumn", value) ? value : -1;
        return;
    }
    // A borrowed default order is stored too, so a later load turns it into a private one. Without
    // an order both values are deleted, or an older layout would come back.
    if (m_order) {
        GridSettings::WriteBytes(path.Text(), L"ColOrder", m_order, m_count);
        GridSettings::WriteInt(path.Text(), L"ColCount", m_count);
    } else {
        GridSettings::Delete(path.Text(), L"ColOrder");
        GridSettings::Delete(path.Text(), L"ColCount");
    }
    GridSettings::WriteInt(path.Text(), L"UseNButtons", m_useNButtons);
    if (m_sortColumn >= 0) GridSettings::WriteInt(path.Text(), L"SortColumn", m_sortColumn);
}

CPropertyString* CColumnManager::GetColumnSpec() const {
    auto* spec = g_garbageCollector.New<CPropertyString>();
    if (!spec) return nullptr;
    const int columns = m_descriptor ? m_descriptor->columnCount : 0;
    CString names;
    if (m_owner && GridSettings::ReadText(SettingsPath().Text(), L"ColNames", names) && !names.IsEmpty()) {
        spec->Parse(names.Text());
        // Later lookups index by column number, so another count would pair captions with the
        // wrong columns. Three columns need exactly 6 strings; 4 lead to the default list.
        if (spec->GetCount() == 2 * columns) return spec;
        spec->Parse(nullptr);
    }
    if (m_descriptor) (void)spec->LoadString(GetModuleHandleW(nullptr), static_cast<UINT>(m_descriptor->columnSpecId));
    return spec;
}

const wchar_t* CColumnManager::SpecCaption(CPropertyString* spec, int column) {
    if (!spec || column < 0 || 2 * column + 1 >= spec->GetCount()) return L"";
    // Column 2 has its width in string 4 and its caption in string 5.
    return (*spec)[2 * column + 1].Text();
}

int CColumnManager::SpecWidth(CPropertyString* spec, int column) {
    if (!spec || column < 0 || 2 * column >= spec->GetCount()) return 0;
    // Text that does not start with a number gives 0, the same as a missing width.
    return static_cast<int>(wcstol((*spec)[2 * column].Text(), nullptr, 10));
}
