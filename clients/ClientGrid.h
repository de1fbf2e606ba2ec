// The grid every list of clients shows: 53 columns over the client table,
// the cells computed for a client rather than read from its row (overdue
// receivables, last and next visit, user-defined fields), and the captions of
// the user-field columns, which follow the client fields defined.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/String.h"
#include "framework/GridDescriptor.h"

class CFormGrid;
class CModUserField;

namespace clientgrid {

constexpr int kColumnCount = 53;
// Descriptor columns with a meaning of their own.
enum Column : int {
    kSelect = 0, kId = 1, kParentId = 2, kParentName = 3, kAddressType = 4,
    kReceivables = 38, kLastVisit = 39, kLastNote = 40, kNextVisit = 41, kComment = 42,
    kFirstUserField = 43, kLastUserField = 52,
};
// Columns from here on (computed ones and the comment) are not sortable.
constexpr int kFirstUnsortable = 38;

// Fills a list's own copy of the 53 columns (lists keep their typed filter texts in them).
// Over the client table, or (overSelection) over a selection file whose rows name a client by
// IDClient in column 1 and its parent in column 10, the mark in column 3.
void FillColumns(GridColumn (&columns)[kColumnCount], bool overSelection);
// The descriptor over such columns on the list dialog 60 (client list) or another template.
GridDescriptor MakeDescriptor(GridColumn (&columns)[kColumnCount], unsigned style, unsigned templateId,
                              short listControlId, short editControlId);

// The visits of the clients, looked up by IDClient: the representative's visible visit rows
// sorted by client, so that a cell finds a client's visits without a pass over the table.
// Built on first use and again once a save of the visit table has freed its view.
class CVisitIndex {
public:
    // The last visit of the client by DateStart (a tie: the later row); false when none.
    bool FindLastVisit(const wchar_t* idClient, CDateTime* start, CString* comment);
    // Forgets the view (the next look-up builds it again).
    void Reset();

private:
    bool Ensure();
    CRecordsetMaster m_visits;
    CDatabaseFile* m_table = nullptr;
};

// The text of a client's own or looked-up column (not a computed one) for the client the
// recordset stands on: the lists over a selection file show a client's code names this way.
CString LookupColumnText(int column, CRecordset& client);

// The text of a computed cell (columns 38-41, 43-52) for the client the recordset stands on;
// false when the column is not computed or the recordset is on no row (the list's own text then).
// onlyBranches: the client list's SelectOnlyBranches, under which an organisation ("F") shows no
// last visit.
bool ComputedCellText(int column, CRecordset& client, bool onlyBranches, CVisitIndex& visits, CString* out);

// The same client's user-field cell through the binding, for the row the recordset stands on.
CString UserFieldCellText(CModUserField& binding, CRecordset& client, int order);

}  // namespace clientgrid

// Renames the user-field columns of a client list to the client fields of Order 1 to 10 (empty
// where no field has the order): the form's stored "ColNames" row is deleted first, then the
// column list is stored again from the default with the new captions.
void UpdateClientUserFieldColumns(CFormGrid& form);
