// CFormCodeListPage: one page of a code-list frame. A list over one code-list
// table (IDGroup, Name, Value, IDParent) whose "Skupina" (IDGroup) and "Popis"
// (Name) cells are edited in place; the frames of product groups and client
// code lists both build their pages from it, each giving a page its grid
// string, its default identifier template and its rights rule.
//
// Use:
//     CFormCodeListPage page({"form_product_group3", &g_dbfGroup3, 3, IDS_GROUP_COLUMNS,
//                             IDS_IDTEMPLATE_113, CFormCodeListPage::Rights::kFormOptions});
// and put &page into the frame's SwitchPageTable. The page is a global or a
// member of a global frame: it attaches its own recordset to the table only
// when first used, so it may be built before the table object.
//
// - New row: IDGroup is the next free identifier of the page's setting
//   "IDTemplate" (Forms\<context name>), else of the default template: the
//   text of templateStringId with the level in place of %i ("GR%i#J3" on
//   level 3 gives "GR3#J3"); the row is written at once. When no identifier
//   is free the new row is taken back.
// - Rights::kFormOptions: the mode is the form's access and "Options" letters,
//   as for any list form. Rights::kAdministratorOnly: after the activation the
//   mode is add, delete and change (15) for a user with right "A", else only
//   moving (8).
// - The grid descriptor is copied per page (the list writes its filter texts
//   into it), so pages of one frame never share column state.
#pragma once
#include "database/RecordsetMaster.h"
#include "framework/FormRecordsetFilter.h"

class CDatabaseFile;

// Storage the page's list base is built on; constructed before it.
struct CodeListPageParts {
    static constexpr int kColumnCount = 2;
    GridColumn columns[kColumnCount] = {};
    GridDescriptor grid = {};
    CRecordsetMaster rows;
};

class CFormCodeListPage : private CodeListPageParts, public CFormRecordsetFilter {
    DECLARE_CLASS_RECORD()
public:
    enum class Rights { kFormOptions, kAdministratorOnly };
    struct Definition {
        const char* contextName;  // static text: "form_product_group1", "form_Client_type", ...
        CDatabaseFile* table;     // the code-list table (a CDbfGroup)
        int level;                // the number put into the default template
        short gridStringId;       // the column list ("60;Skupina;180;Popis;")
        unsigned templateStringId;  // the default template with %i ("GR%i#J3")
        Rights rights;
    };
    // Columns of the code-list tables the page shows.
    static constexpr int kIdGroupColumn = 7;
    static constexpr int kNameColumn = 8;

    explicit CFormCodeListPage(const Definition& definition);
    ~CFormCodeListPage() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void ResetFilter() override;
    void InitNewRecord() override;

    // The template a new row takes when the page has no "IDTemplate" setting.
    CString DefaultTemplate() const;
    int Level() const { return m_definition.level; }
    CDatabaseFile* Table() const { return m_definition.table; }
    // The page's own recordset, attached to the table.
    CRecordsetMaster& Rows();

private:
    Definition m_definition;
};
