/*
 * Turns a constant table into the tabbed settings form for the client code lists; the shared frame
 * class supplies the behaviour.
 */
#include "clients/FormClientGroupFrame.h"

#include "resources/ClientPersonsIds.h"
#include "resources/StringIds.h"
#include "tables/DbfGroup.h"

namespace {

using Rights = CFormCodeListPage::Rights;

// The four pages differ only in settings name, table and number.
const CFormCodeListFrame::Definition kClientGroups = {
    "form_client_group_frame",
    IDD_CLIENT_GROUP_FRAME,
    IDC_CLIENT_GROUP_FRAME_TABS,
    IDS_CLIENT_GROUP_PAGES,
    {{"form_Client_group1", &g_dbfClientGroup1, 1, IDS_CLIENT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
      Rights::kAdministratorOnly},
     {"form_Client_group2", &g_dbfClientGroup2, 2, IDS_CLIENT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
      Rights::kAdministratorOnly},
     {"form_Client_type", &g_dbfClientType, 3, IDS_CLIENT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
      Rights::kAdministratorOnly},
     {"form_Client_category", &g_dbfClientCategory, 4, IDS_CLIENT_GROUP_COLUMNS, IDS_IDTEMPLATE_223,
      Rights::kAdministratorOnly}}};

}  // namespace

// Stays below the table: objects of one source file are initialised in their order of definition.
CFormCodeListFrame g_formClientGroupFrame(kClientGroups);
