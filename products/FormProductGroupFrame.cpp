/*
 * Describes the product group form as data for the generic code-list frame. Each of the four
 * entries ties a settings name to one group table and its level, while the columns, ID template
 * and rights are the same for every level.
 */
#include "products/FormProductGroupFrame.h"

#include "resources/ProductFormIds.h"
#include "resources/StringIds.h"
#include "tables/DbfGroup.h"

namespace {

using Rights = CFormCodeListPage::Rights;

const CFormCodeListFrame::Definition kProductGroups = {
    "form_product_group_frame",
    IDD_PRODUCT_GROUP_FRAME,
    IDC_PRODUCT_GROUP_FRAME_TABS,
    IDS_PRODUCT_GROUP_TABS,
    {{"form_product_group1", &g_dbfGroup1, 1, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113, Rights::kFormOptions},
     {"form_product_group2", &g_dbfGroup2, 2, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113, Rights::kFormOptions},
     {"form_product_group3", &g_dbfGroup3, 3, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113, Rights::kFormOptions},
     {"form_product_group4", &g_dbfGroup4, 4, IDS_PRODUCT_GROUP_COLUMNS, IDS_IDTEMPLATE_113, Rights::kFormOptions}}};

}  // namespace

// Built from kProductGroups, which stands above it in this file because objects of one file are
// initialised in order of definition.
CFormCodeListFrame g_formProductGroupFrame(kProductGroups);
