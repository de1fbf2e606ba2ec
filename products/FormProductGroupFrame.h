// The product groups, one tab per group level, each a code-list page over its
// table (group1.dbf to group4.dbf). A new group takes its ID from the page's
// "IDTemplate" setting, else from "GR<level>#J3". Who may edit follows the
// form's access and options like any list form.
#pragma once
#include "app/FormCodeListFrame.h"

extern CFormCodeListFrame g_formProductGroupFrame;
