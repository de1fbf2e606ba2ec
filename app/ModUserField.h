// CModUserField: the user-defined fields of one entity (clients, products,
// contracts, orders, visits, field research). The central system defines the
// fields; each binding loads the definitions that apply to the entity (and to
// the keys a detail form passes), keeps the values of the entity row it is
// bound to, creates missing value rows with their defaults, writes changed
// values back when the entity row is written, formats values for display and
// checks mandatory fields.
#pragma once
#include <windows.h>

#include <map>
#include <string>

#include "database/RecordsetMaster.h"
#include "foundation/String.h"

// One field's value of the bound row, as its Data text.
struct UserFieldValue {
    wchar_t type = L'S';
    CString text;
    bool changed = false;

    void Set(const wchar_t* value) {
        text = value ? value : L"";
        changed = true;
    }
};

class CModUserField : public IRowWrittenListener {
public:
    // Columns of the definition, choice and value tables.
    enum DefinitionColumn : int { kDefTable = 7, kDefId = 8, kDefName = 9, kDefFlags = 10, kDefOrder = 11,
                                  kDefDefault = 12, kDefComment = 13, kDefKey = 14 };
    enum ChoiceColumn : int { kSelTable = 7, kSelField = 8, kSelItem = 9, kSelName = 10 };
    enum ValueColumn : int { kValRowKey = 7, kValField = 8, kValData = 9 };
    static constexpr int kCachedOrders = 16;

    CModUserField(CRecordsetMaster* entity, CDatabaseFile* valueTable, int keyColumn, int alternateKeyColumn);
    CModUserField(const CModUserField&) = delete;
    CModUserField& operator=(const CModUserField&) = delete;

    // Hooks the binding into its entity: the entity recordset tells it about written rows, and
    // deleting an entity row deletes its values. Done at start-up, once every table object exists.
    void Install();

    // idKeyList null: keep the current list of keys.
    void LoadDefinitions(const wchar_t* idKeyList);
    // Binds the entity row the entity recordset stands on; non-zero when the binding changed.
    int Bind(const wchar_t* idKeyList);
    void OnEntityRowWritten(CRecordset* recordset) override;
    // Stands the value master on the value row of the field for the entity row, creating it when
    // missing (read-only fields excepted); false when there is none.
    bool EnsureValueRow(const wchar_t* idField);
    UserFieldValue* GetValueField(const wchar_t* idField);
    CString GetValueText(const wchar_t* idField);
    // "N/A" when no field has that order.
    CString GetValueTextByOrder(int order);
    // The same for the entity row another recordset over the entity table stands on (a list's
    // row being drawn, filtered or sorted), leaving the entity recordset where it is.
    CString GetValueTextByOrderFor(CRecordset* row, int order);
    // Empty when no field has that order.
    CString GetFieldIdByOrder(int order);
    CString GetFieldNameByOrder(int order);
    int GetFieldCount();
    // The type letter; 'S' (text) for an unknown field or empty flags.
    wchar_t GetFieldType(const wchar_t* idField);
    bool IsReadOnly(const wchar_t* idField);
    // The field's choices, sorted by Name.
    CRecordsetMaster* GetSelectionList(const wchar_t* idField);
    // False (after the error box on owner) when a mandatory field is empty.
    bool Validate(HWND owner);
    void PurgeEmptyValues();
    void SaveValues();

    CRecordsetMaster& Definitions() { return m_definitions; }
    CRecordsetMaster& Choices() { return m_choices; }
    CRecordsetMaster& Values() { return m_values; }
    CRecordsetMaster* Entity() const { return m_entity; }
    CDatabaseFile* ValueTable() const { return m_valueTable; }
    const CString& IdKeyList() const { return m_idKeyList; }
    const CString& BoundKey() const { return m_boundKey; }
    // The entity row's key text (empty off a row).
    CString EntityKey(int column) const;
    // The recordset standing on the entity row the binding works for.
    CRecordset* Row() const { return m_row ? m_row : m_entity; }
    // True when the field's options (the flags after the type letter) hold the letter.
    static bool HasOption(const CString& flags, wchar_t option);

private:
    bool EnsureLoaded();
    bool DefinitionsSorted() const;
    // The value master in slot 0 sorted by RecROWID and IDField, built when it is not.
    void EnsureValueView();
    // Stands the definitions on the field; false when it is not defined.
    bool FindDefinition(const wchar_t* idField);
    CString DefaultFor(const wchar_t* idField, const CString& definitionDefault);

    std::map<std::wstring, UserFieldValue> m_fields;  // by IDField, ordinal order
    CRecordsetMaster m_definitions;
    CRecordsetMaster m_choices;
    CRecordsetMaster m_values;
    CRecordsetMaster* m_entity;
    CRecordset* m_row = nullptr;  // while set, the entity row the binding reads instead of m_entity's
    CDatabaseFile* m_valueTable;
    int m_keyColumn;
    int m_alternateKeyColumn;
    CString m_idKeyList;
    CString m_boundKey;
    CString m_orderCache[kCachedOrders];
};

// The six bindings.
extern CModUserField g_udfProduct;
extern CModUserField g_udfClient;
extern CModUserField g_udfContract;
extern CModUserField g_udfVisit;
extern CModUserField g_udfOrder;
extern CModUserField g_udfResearch;

// Installs the six bindings and the guard of read-only values (start-up, after the static objects exist).
void InstallUserFieldBindings();
// The binding whose value table has the code ("UDCL", ...); null when none.
CModUserField* FindUserFieldBindingByValueCode(const wchar_t* code);
// The season letter of an order issued on the day (the year does not count).
wchar_t SeasonLetter(int month, int day);
