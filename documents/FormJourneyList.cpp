/*
 * Lists the journeys of g_rsJourney and opens g_formJourneyDetail for a row or a newly added one.
 * The base class does the listing and filtering; this class supplies the columns, the visibility
 * criteria and the distance, which is worked out from two readings whenever its cell is drawn as
 * text.
 */
#include "documents/FormJourneyList.h"

#include "app/CommandBarButtons.h"
#include "database/Replication.h"
#include "documents/FormJourneyDetail.h"
#include "documents/JourneyBook.h"
#include "resources/DocumentIds.h"
#include "resources/ListFormIds.h"
#include "tables/DocumentTables.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormJourneyList, CFormRecordsetFilter);

namespace {

constexpr unsigned kListStyle = 0x98FA000;
constexpr int kMenuId = 79;
// Command bar: new, delete | filter, clear filter | export.
constexpr unsigned kButtons = 0x201E;
constexpr unsigned kSeparators = 0x14;

constexpr unsigned kNumber = static_cast<unsigned>(GridColumn::kKindText) | GridColumn::kFlagRight;
constexpr unsigned kComputedNumber = static_cast<unsigned>(GridColumn::kKindComputed) | GridColumn::kFlagRight;

// The order matters: kDistanceColumn is 4, the index of the first kOdoAfter entry. That entry is
// computed and shows the distance, while the second one, at index 6, shows the reading itself.
GridColumn g_columns[] = {
    GridColumnOf(CDbfJourney::kPlate),
    GridColumnOf(CDbfJourney::kDriver),
    GridColumnOf(CDbfJourney::kCourse),
    GridColumnOf(CDbfJourney::kPurpose),
    GridColumnOf(CDbfJourney::kOdoAfter, kComputedNumber),  // Ujeto
    GridColumnOf(CDbfJourney::kOdoBefore, kNumber),
    GridColumnOf(CDbfJourney::kOdoAfter, kNumber),
    GridColumnOf(CDbfJourney::kDepartureTime),
    GridColumnOf(CDbfJourney::kArrivalTime),
};

// The 9 must equal the number of entries in g_columns.
GridDescriptor g_grid = {IDS_JOURNEY_COLUMNS, 9, g_columns, nullptr, kListStyle, IDD_LIST_FORM, kMenuId,
                         IDC_LIST_VIEW, IDC_LIST_CELL_EDIT, 1, 2};

}  // namespace

CFormJourneyList g_formJourneyList;

// Only the address of the detail form is passed on. It is a global of another source file and may
// not have been constructed yet.
CFormJourneyList::CFormJourneyList()
    : CFormRecordsetFilter(&g_grid, &g_rsJourney, nullptr, &g_formJourneyDetail) {
    StampClassRecord();
    m_contextName = "form_journey_list";
    m_mode |= kModeRowsOpenDetail | kModeNewRowOpensDetail;
}

INT_PTR CFormJourneyList::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormRecordsetFilter::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

// The representative's own journeys and the shared ones.
void CFormJourneyList::ResetFilter() { replication::ResetRecordsetCriteria(g_rsJourney, false); }

CString CFormJourneyList::FormatCellText(CRecordset* recordset, CRecordset* value, int position) {
    // The position on screen is translated to the grid's own column first, so the distance is
    // found wherever that column is shown.
    if (recordset && recordset->IsOnRow() && m_columns.PositionToColumn(position) == kDistanceColumn) {
        const CString before = recordset->GetField(CDbfJourney::kOdoBefore).GetText();
        const CString after = recordset->GetField(CDbfJourney::kOdoAfter).GetText();
        return journey::ListDistanceText(before.Text(), after.Text());
    }
    return CFormRecordsetFilter::FormatCellText(recordset, value, position);
}
