// The client code lists (group 1, group 2, type and category), one tab each,
// offered on the settings pane as "Skupiny zákazníků". Rows are edited in the
// grid; only an administrator may add, delete or change them. A new row takes
// its ID from the page's "IDTemplate" setting, else from "GR<index>#J3".
#pragma once
#include "app/FormCodeListFrame.h"

extern CFormCodeListFrame g_formClientGroupFrame;
