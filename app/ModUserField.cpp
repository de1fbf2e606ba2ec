/*
 * Connects an entity recordset, such as clients or orders, with the table that holds its
 * user-defined values, one row per entity key and field. Install must run first, because it
 * attaches the recordsets. LoadDefinitions then selects the fields that apply, Bind copies the
 * current entity row's values into m_fields, and OnEntityRowWritten saves the changed ones while
 * the entity still has the bound key. The searches depend on sorted views, so methods check these
 * views before use and rebuild them when another use has replaced them.
 */
#include "app/ModUserField.h"

#include "database/Criteria.h"
#include "database/DatabaseFile.h"
#include "database/Replication.h"
#include "database/StPreserve.h"
#include "foundation/AppName.h"
#include "foundation/DateTime.h"
#include "foundation/Seams.h"
#include "resources/GridIds.h"
#include "resources/UserFieldIds.h"
#include "tables/ClientTables.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/UserFieldTables.h"

namespace {

constexpr int kOwnerColumn = 3;           // AID of every replicated row
constexpr int kOrderIssueDateColumn = 17;
constexpr int kClientIdColumn = 7, kClientNameColumn = 20, kClientStreetColumn = 21, kClientCityColumn = 22;
constexpr int kProductIdColumn = 7, kProductNameColumn = 21;
// Value rows are sorted by entity key, then field, and searched with the two texts joined: key 10
// and field COLOR are looked for as 10COLOR. The column order must match that joining.
constexpr int16_t kValueKey[] = {CModUserField::kValRowKey, CModUserField::kValField, -1};

// Lookups of their own, so that showing a value never moves a recordset a form stands on.
CRecordsetMaster& ClientLookup() {
    static CRecordsetMaster lookup(&g_dbfClient);
    return lookup;
}
CRecordsetMaster& ProductLookup() {
    static CRecordsetMaster lookup(&g_dbfProduct);
    return lookup;
}

CString TableCode(const CRecordsetMaster* master) {
    const CDatabaseFile* table = master ? master->Table() : nullptr;
    return CString(table && table->Definition() && table->Definition()->code ? table->Definition()->code : L"");
}

// IDKey empty, or one of the keys of the list (split at ";" when it ends with one).
std::unique_ptr<CCriteria> KeyCriterion(const CString& list) {
    std::unique_ptr<CCriteria> alternatives;
    const wchar_t* text = list.Text();
    const int n = list.Length();
    if (n > 0 && text[n - 1] == L';') {
        int start = 0;
        for (int i = 0; i < n; ++i) {
            if (text[i] != L';') continue;
            if (i > start)
                alternatives = std::make_unique<CCriteriaString>(CString(text + start, i - start).Text(),
                                                                 CCriteria::kEqual, 0, std::move(alternatives));
            start = i + 1;
        }
    } else if (n > 0) {
        alternatives = std::make_unique<CCriteriaString>(text, CCriteria::kEqual, 0, nullptr);
    }
    return std::make_unique<CCriteriaString>(L"", CCriteria::kEqual, 0, std::move(alternatives));
}

// True lets the deletion go on. It is refused, with a message, just for a row that holds data in a
// read-only field; an empty value, an unknown table or a recordset off its row passes.
bool CheckUserFieldDelete(CDbfUserField* table, CRecordset* recordset) {
    const TABLE_DEFINITION* definition = table ? table->Definition() : nullptr;
    CModUserField* binding = definition ? FindUserFieldBindingByValueCode(definition->code) : nullptr;
    if (!binding || !recordset || !recordset->IsOnRow()) return true;
    const CString id = recordset->GetField(CModUserField::kValField).GetText();
    const CString data = recordset->GetField(CModUserField::kValData).GetText();
    if (data.IsEmpty() || !binding->IsReadOnly(id.Text())) return true;
    CString text;
    CString* format = LoadTempString(IDS_USER_FIELD_DELETE_REFUSED);
    text.Format(format ? format->Text() : L"%s %s", id.Text(), data.Text());
    CString* caption = LoadTempString(IDS_USER_FIELD_DELETE_CAPTION);
    seams::ShowMessageBox(nullptr, text.Text(), caption ? caption->Text() : L"", MB_OK);
    return false;
}

}  // namespace

// The numbers are the entity's key column and an alternate key column, where 0 means no alternate.
// The product binding alone has one, used for read-only values that a row does not have under its
// own key.
CModUserField g_udfProduct(&SharedProductCursor, &g_dbfProductUdf, 7, 16);
CModUserField g_udfClient(&SharedClientCursor, &g_dbfClientUdf, 7, 0);
CModUserField g_udfContract(&g_rsContract, &g_dbfContractUdf, 9, 0);
CModUserField g_udfVisit(&g_rsVisit, &g_dbfVisitUdf, 0, 0);
CModUserField g_udfOrder(&g_rsOrder, &g_dbfOrderUdf, 0, 0);
CModUserField g_udfResearch(&g_rsResearch, &g_dbfResearchUdf, 0, 0);

void InstallUserFieldBindings() {
    for (CModUserField* b : {&g_udfProduct, &g_udfClient, &g_udfContract, &g_udfVisit, &g_udfOrder, &g_udfResearch})
        b->Install();
    g_pfnUserFieldDeleteCheck = CheckUserFieldDelete;
}

CModUserField* FindUserFieldBindingByValueCode(const wchar_t* code) {
    // The entity comes from the value table's code, never from its file's path.
    struct Entry {
        const wchar_t* code;
        CModUserField* binding;
    };
    const Entry entries[] = {{L"UDCL", &g_udfClient}, {L"UDPR", &g_udfProduct}, {L"UCON", &g_udfContract},
                             {L"UDOR", &g_udfOrder},  {L"UDVS", &g_udfVisit},   {L"UDRS", &g_udfResearch}};
    if (!code) return nullptr;
    for (const Entry& e : entries)
        if (lstrcmpW(e.code, code) == 0) return e.binding;
    return nullptr;
}

// Month and day become one number, month times 100 plus day, tested against rising inclusive
// limits, so the order of the tests matters. 14 March is 314 and gives V, 1 June is 601 and gives
// M, 2 June gives C. Month and day 0 give X.
wchar_t SeasonLetter(int month, int day) {
    const int md = month * 100 + day;
    if (md <= 214) return L'X';
    if (md <= 316) return L'V';
    if (md <= 511) return L'E';
    if (md <= 601) return L'M';
    if (md <= 1215) return L'C';
    return L'X';
}

CModUserField::CModUserField(CRecordsetMaster* entity, CDatabaseFile* valueTable, int keyColumn,
                             int alternateKeyColumn)
    : m_entity(entity), m_valueTable(valueTable), m_keyColumn(keyColumn), m_alternateKeyColumn(alternateKeyColumn) {}

void CModUserField::Install() {
    // The masters attach here, not in the constructor: the tables are static objects of
    // another library, which may be built after this one.
    // Installing again starts afresh: no views, definitions or values of tables as they were.
    m_definitions.Attach(&g_dbfUserFieldDef);
    m_choices.Attach(&g_dbfUserFieldSel);
    m_values.Attach(m_valueTable);
    m_fields.clear();
    m_idKeyList.Empty();
    m_boundKey.Empty();
    for (CString& cached : m_orderCache) cached.Empty();
    // The entity master and its table both learn of the binding here, so the value table and key
    // column can be reached from either side.
    m_entity->m_userFieldBinding = this;
    if (CDatabaseFile* table = m_entity->Table()) {
        table->m_userFieldTable = m_valueTable;
        table->m_userFieldKeyColumn = m_keyColumn;
    }
}

// The first character of the flags is the type, so options are searched from the second on. S0 is
// a mandatory text field, while a lone 0 is a client reference without options.
bool CModUserField::HasOption(const CString& flags, wchar_t option) {
    return flags.Length() > 1 && flags.FindChar(option, 1) >= 0;
}

CString CModUserField::EntityKey(int column) const {
    CRecordset* row = Row();
    if (!row || !row->IsOnRow() || column < 0 || column >= row->FieldCount()) return CString();
    return CString(row->GetField(column).GetText());
}

// Searches with kFindInSlot rely on slot 0 being current and sorted by key and field. When that
// still holds, nothing is rebuilt.
void CModUserField::EnsureValueView() {
    const SortSlot& slot = m_values.Slot(0);
    if (m_values.CurrentView() == 0 && slot.IsValid() && slot.key == ColumnKey::List(kValueKey)) return;
    replication::ResetRecordsetCriteria(m_values, false);
    m_values.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    m_values.SortSlotByColumn(0, ColumnKey::List(kValueKey), 0);
}

// Reloads the definitions and choices for the entity's table; a null list keeps the last one. The
// entries in m_fields are made anew with just their type, and hold no values until Bind copies
// them in.
void CModUserField::LoadDefinitions(const wchar_t* idKeyList) {
    if (!m_values.Table() || !m_entity->Table()) return;
    EnsureValueView();
    const CString code = TableCode(m_entity);

    replication::ResetRecordsetCriteria(m_definitions, false);
    m_definitions.SetCriteria(kDefTable, std::make_unique<CCriteriaString>(code.Text()), 0, false);
    if (idKeyList) m_idKeyList = idKeyList;
    m_definitions.SetCriteria(kDefKey, KeyCriterion(m_idKeyList), 0, false);
    m_definitions.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder);
    m_definitions.SortSlotByColumn(0, kDefId, 0);

    replication::ResetRecordsetCriteria(m_choices, false);
    m_choices.SetCriteria(kSelTable, std::make_unique<CCriteriaString>(code.Text()), 0, false);
    // Choices of the whole table go to slot 1, sorted by field; slot 0 is left to
    // GetSelectionList, which sorts one field's choices by name.
    m_choices.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder);
    m_choices.SortSlotByColumn(1, kSelField, 0);

    for (CString& cached : m_orderCache) cached.Empty();
    m_fields.clear();
    for (bool on = m_definitions.MoveFirst(); on; on = m_definitions.MoveNext()) {
        const CString flags = m_definitions.GetField(kDefFlags).GetText();
        UserFieldValue value;
        value.type = flags.IsEmpty() ? L'S' : flags[0];
        m_fields[m_definitions.GetField(kDefId).GetText().Text()] = value;
    }
}

// Both views are tested because GetSelectionList puts other criteria and another sort on
// m_choices. A false answer makes EnsureLoaded or Bind load again.
bool CModUserField::DefinitionsSorted() const {
    const SortSlot& definitions = m_definitions.Slot(0);
    const SortSlot& choices = m_choices.Slot(1);
    return m_definitions.CurrentView() == 0 && definitions.IsValid() && definitions.key == ColumnKey(kDefId) &&
           m_choices.CurrentView() == 1 && choices.IsValid() && choices.key == ColumnKey(kSelField);
}

// False means that Install has not attached a value table; callers then answer as if there were no
// fields.
bool CModUserField::EnsureLoaded() {
    if (!m_values.Table()) return false;
    if (!DefinitionsSorted()) LoadDefinitions(nullptr);
    return true;
}

// Leaves m_definitions on the field's row, from which callers read the flags, default or name
// straight away. The ID is compared again after the search, so an inexact hit does not count.
bool CModUserField::FindDefinition(const wchar_t* idField) {
    if (!idField || !*idField || !EnsureLoaded()) return false;
    return m_definitions.Find(idField, kDefId, CRecordset::kFindInSlot) &&
           m_definitions.GetField(kDefId).GetText().Equals(idField);
}

CString CModUserField::DefaultFor(const wchar_t* idField, const CString& definitionDefault) {
    // The season of an order follows from the day and month it was issued.
    if (lstrcmpW(idField, L"SEZONA") == 0 && TableCode(m_entity).Equals(L"ORDR")) {
        // An invalid issue date passes month and day 0, which gives the letter X.
        const CDateTime& issued = Row()->GetField(kOrderIssueDateColumn).GetDateTime();
        const wchar_t letter[2] = {SeasonLetter(issued.IsValid() ? issued.Time().wMonth : 0,
                                                issued.IsValid() ? issued.Time().wDay : 0), 0};
        return CString(letter);
    }
    return definitionDefault;
}

// On true, m_values stands on the field's row for the entity row, and callers read or write
// kValData there. A missing row is added with the default value and the entity row's owner, so
// even a request to show a value can write to the table.
bool CModUserField::EnsureValueRow(const wchar_t* idField) {
    if (!Row() || !Row()->IsOnRow() || !EnsureLoaded() || !FindDefinition(idField)) return false;
    const CString flags = m_definitions.GetField(kDefFlags).GetText();
    const CString rowKey = EntityKey(m_keyColumn);
    EnsureValueView();
    const CString key = CString::ConcatText(rowKey, idField);
    if (m_values.Find(key.Text(), ColumnKey::List(kValueKey), CRecordset::kFindInSlot)) return true;
    // Read-only values are looked up but not created. With own key 15, alternate key 3 and field
    // COLOR, 15COLOR is tried first and then 3COLOR.
    if (HasOption(flags, L'R')) {
        // A unit of a product shows the read-only values of its base product.
        if (m_alternateKeyColumn <= 0) return false;
        const CString alternate = CString::ConcatText(EntityKey(m_alternateKeyColumn), idField);
        return m_values.Find(alternate.Text(), ColumnKey::List(kValueKey), CRecordset::kFindInSlot);
    }
    // A row without its key yet (a new entity row) gets no values: they would belong to every such row.
    if (rowKey.IsEmpty()) return false;
    const CString value = DefaultFor(idField, m_definitions.GetField(kDefDefault).GetText());
    const CString owner = Row()->GetField(kOwnerColumn).GetText();
    if (!m_values.AddNew(key.Text())) return false;
    m_values.GetField(kOwnerColumn).SetText(owner.Text());
    m_values.GetField(kValField).SetText(idField);
    m_values.GetField(kValRowKey).SetText(rowKey.Text());
    m_values.GetField(kValData).SetText(value.Text());
    return m_values.Update();
}

// Does nothing more when the same key is bound and the definitions are still loaded. Otherwise the
// values are read again and replace those in m_fields, unsaved changes included, so changes must
// be saved before the entity moves to another row.
int CModUserField::Bind(const wchar_t* idKeyList) {
    if (!m_values.Table()) return 0;
    bool reloaded = false;
    if ((idKeyList && !m_idKeyList.Equals(idKeyList)) || !DefinitionsSorted()) {
        LoadDefinitions(idKeyList);
        reloaded = true;
    }
    const CString key = EntityKey(m_keyColumn);
    if (!reloaded) {
        if (m_boundKey.IsEmpty() && key.IsEmpty()) return 0;
        if (key.Equals(m_boundKey.Text())) return 1;
    }
    m_boundKey = key;
    // EnsureValueRow may add rows and so raise the table's changed flag. The flag is noted before
    // the loop and put back after it; the difference tells whether rows were made.
    const uint32_t before = m_valueTable->Flags();
    for (auto& [id, value] : m_fields) {
        value.text = EnsureValueRow(id.c_str()) ? m_values.GetField(kValData).GetText() : CString();
        value.changed = false;
    }
    // Value rows made with their defaults are no change the user made.
    const bool changed = ((m_valueTable->Flags() ^ before) & CDatabaseFile::kFlagChanged) != 0;
    m_valueTable->SetFlags((m_valueTable->Flags() & ~CDatabaseFile::kFlagChanged) | (before & CDatabaseFile::kFlagChanged));
    if (m_fields.empty()) return !key.IsEmpty();
    return changed;
}

// Saves only while the entity has the key the values were read for; otherwise they would be
// written to another row's fields. The recordset passed in is not used.
void CModUserField::OnEntityRowWritten(CRecordset*) {
    if (!EntityKey(m_keyColumn).Equals(m_boundKey.Text())) {
        m_boundKey.Empty();  // another row: the next Bind reads its values
        return;
    }
    SaveValues();
}

// A value whose row cannot be found, made or updated keeps its changed mark and is tried again at
// the next save.
void CModUserField::SaveValues() {
    for (auto& [id, value] : m_fields) {
        if (!value.changed || !EnsureValueRow(id.c_str())) continue;
        m_values.GetField(kValData).SetText(value.text.Text());
        if (m_values.Update()) value.changed = false;
    }
}

// The pointer leads into m_fields and is valid until LoadDefinitions clears the map, so it should
// be used at once. Null means that no such field applies.
UserFieldValue* CModUserField::GetValueField(const wchar_t* idField) {
    Bind(nullptr);
    auto it = idField ? m_fields.find(idField) : m_fields.end();
    return it == m_fields.end() ? nullptr : &it->second;
}

wchar_t CModUserField::GetFieldType(const wchar_t* idField) {
    if (!FindDefinition(idField)) return L'S';
    const CString flags = m_definitions.GetField(kDefFlags).GetText();
    return flags.IsEmpty() ? L'S' : flags[0];
}

bool CModUserField::IsReadOnly(const wchar_t* idField) {
    return FindDefinition(idField) && HasOption(m_definitions.GetField(kDefFlags).GetText(), L'R');
}

CString CModUserField::GetValueText(const wchar_t* idField) {
    if (!EnsureValueRow(idField)) {
        // Field research shows the client's outcome of the client its binding stands on.
        if (idField && lstrcmpW(idField, L"fchout") == 0 && TableCode(m_entity).Equals(L"RES"))
            return g_udfClient.GetValueText(idField);
        return CString();
    }
    const CString data = m_values.GetField(kValData).GetText();
    switch (GetFieldType(idField)) {
        case L'0': {
            CRecordsetMaster& clients = ClientLookup();
            // A reference that is empty or not found shows the stored text itself, so a missing
            // client still leaves its key visible.
            if (data.IsEmpty() || !clients.Find(data.Text(), kClientIdColumn)) return data;
            CString line;
            line.Format(L"%s,%s,%s", clients.GetField(kClientNameColumn).GetTextPtr(),
                        clients.GetField(kClientStreetColumn).GetTextPtr(), clients.GetField(kClientCityColumn).GetTextPtr());
            return line;
        }
        case L'2': {
            CRecordsetMaster& products = ProductLookup();
            if (data.IsEmpty() || !products.Find(data.Text(), kProductIdColumn)) return data;
            return CString(products.GetField(kProductNameColumn).GetText());
        }
        case L'B':
            return data.IsEmpty() ? CString(L"0") : data;
        case L'C': {
            // The choices stay in their view sorted by IDField; the field's few are read in turn.
            StPreserveBookmark keep(&m_choices);
            // View 1 holds the choices of the whole table, whereas view 0 may be narrowed to one
            // field. The preserved position returns on each way out of this block.
            if (m_choices.CurrentView() != 1) m_choices.SelectSortSlot(1);
            for (bool on = m_choices.MoveFirst(); on; on = m_choices.MoveNext()) {
                if (m_choices.GetField(kSelField).GetText().Equals(idField) &&
                    m_choices.GetField(kSelItem).GetText().Equals(data.Text()))
                    return CString(m_choices.GetField(kSelName).GetText());
            }
            CString* none = LoadTempString(IDS_EMPTY_CHOICE);
            return CString(none ? none->Text() : L"");
        }
        case L'D':
        case L'd':
        case L't': {
            CDateTime value;
            value.SetKind(CDateTime::kIsoDateAndTime);
            // Values are stored as ISO date and time, and the type decides which part is shown.
            // Text that does not parse shows as empty.
            if (!value.Parse(data.Text())) return CString();
            const wchar_t type = GetFieldType(idField);
            value.SetKind(type == L'D' ? CDateTime::kPackedDateAndTime : type == L'd' ? CDateTime::kDate : CDateTime::kTime);
            CString* text = value.Format();
            return CString(text ? text->Text() : L"");
        }
        case L'F': {
            CString copy(data);
            const double number = ParseDouble(copy.Buffer() ? copy.Buffer() : const_cast<wchar_t*>(L""));
            CString text;
            FormatFixed(6, 0, number, text);
            // Numbers without a decimal point are left as FormatFixed made them.
            if (text.FindChar(L'.') >= 0) text.TrimNumber();
            return text;
        }
        default:
            return data;
    }
}

// If two fields share an order number, the first by field ID wins, because the view is sorted by
// ID. Found IDs shorter than 15 characters are cached for the low order numbers; an unknown order
// is not cached and is searched for each time.
CString CModUserField::GetFieldIdByOrder(int order) {
    if (order >= 0 && order < kCachedOrders && !m_orderCache[order].IsEmpty()) return m_orderCache[order];
    if (!EnsureLoaded()) return CString();
    StPreserveBookmark keep(&m_definitions);
    for (bool on = m_definitions.MoveFirst(); on; on = m_definitions.MoveNext()) {
        if (m_definitions.GetField(kDefOrder).GetInt() != order) continue;
        CString id(m_definitions.GetField(kDefId).GetText());
        if (order >= 0 && order < kCachedOrders && id.Length() < 15) m_orderCache[order] = id;
        return id;
    }
    return CString();
}

CString CModUserField::GetFieldNameByOrder(int order) {
    const CString id = GetFieldIdByOrder(order);
    if (id.IsEmpty() || !FindDefinition(id.Text())) return CString();
    return CString(m_definitions.GetField(kDefName).GetText());
}

// N/A says that no field has this order, in contrast to a field whose value is empty.
CString CModUserField::GetValueTextByOrder(int order) {
    const CString id = GetFieldIdByOrder(order);
    return id.IsEmpty() ? CString(L"N/A") : GetValueText(id.Text());
}

// Row answers with the given row while m_row is set, so the value is read without moving the
// entity or touching m_fields. m_row has to be cleared afterwards, or later calls would keep using
// that row.
CString CModUserField::GetValueTextByOrderFor(CRecordset* row, int order) {
    if (!row || row == m_entity) return GetValueTextByOrder(order);
    m_row = row;
    CString text = GetValueTextByOrder(order);
    m_row = nullptr;
    return text;
}

int CModUserField::GetFieldCount() {
    if (!EnsureLoaded()) return 0;
    return m_definitions.GetCount();
}

// Returns the shared m_choices, narrowed to one field and sorted by name for the combo box. The
// caller must not keep it as a list of its own: loading the definitions again gives it other
// criteria and another view.
CRecordsetMaster* CModUserField::GetSelectionList(const wchar_t* idField) {
    if (!EnsureLoaded()) return nullptr;
    replication::ResetRecordsetCriteria(m_choices, false);
    m_choices.SetCriteria(kSelTable, std::make_unique<CCriteriaString>(TableCode(m_entity).Text()), 0, false);
    m_choices.SetCriteria(kSelField, std::make_unique<CCriteriaString>(idField ? idField : L""), 0, false);
    m_choices.BuildSortSlot(0, 1);
    m_choices.SortSlotByColumn(0, kSelName, 0);
    return &m_choices;
}

// The mandatory fields are collected before they are checked, because Bind searches m_definitions
// and would disturb the walk through it. The map is ordered by field ID, so the first empty field
// in that order is reported and the check stops there.
bool CModUserField::Validate(HWND owner) {
    if (!EnsureLoaded()) return true;
    std::map<std::wstring, CString> mandatory;  // IDField -> Name
    for (bool on = m_definitions.MoveFirst(); on; on = m_definitions.MoveNext()) {
        if (HasOption(m_definitions.GetField(kDefFlags).GetText(), L'0'))
            mandatory[m_definitions.GetField(kDefId).GetText().Text()] = m_definitions.GetField(kDefName).GetText();
    }
    for (const auto& [id, name] : mandatory) {
        Bind(nullptr);
        auto it = m_fields.find(id);
        if (it != m_fields.end() && !it->second.text.IsEmpty()) continue;
        CString text;
        CString* format = LoadTempString(IDS_USER_FIELD_MANDATORY);
        text.Format(format ? format->Text() : L"%s", name.Text());
        seams::ShowMessageBox(owner, text.Text(), GetApplicationName(), MB_ICONERROR);
        return false;
    }
    return true;
}

// Deletes the empty value rows of the bound key, which need not be the key the entity has now.
// They are gathered in slot 1, so the view used for searching is not walked while rows disappear.
// A field that may be written gets a row with its default again when EnsureValueRow is next asked
// for it.
void CModUserField::PurgeEmptyValues() {
    if (!m_values.Table()) return;
    EnsureValueView();
    m_values.SetCriteria(kValRowKey, std::make_unique<CCriteriaString>(m_boundKey.Text()), 0, false);
    bool deleted = false;
    if (m_values.BuildSortSlot(1, CRecordsetMaster::kNaturalOrder) > 0) {
        for (bool on = m_values.MoveFirst(); on; on = m_values.MoveNext()) {
            if (m_values.GetField(kValData).GetText().IsEmpty()) deleted |= m_values.Delete();
        }
    }
    // The criterion must go before the view is rebuilt, or the searches would find the values of
    // this one key alone.
    m_values.SetCriteria(kValRowKey, nullptr, 0, false);
    if (deleted) m_values.FreeSortSlot(0);  // rebuilt without the deleted rows when next needed
    m_values.FreeSortSlot(1);
    EnsureValueView();
}
