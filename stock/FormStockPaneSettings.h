// CFormStockPaneSettings: the stock module's place among the module
// settings: the stock pane's entries, each opening that entry's settings
// pages in a property frame.
#pragma once
#include "framework/FormIconPane.h"

class CFormStockPaneSettings : public CFormIconPane {
    DECLARE_CLASS_RECORD()
public:
    CFormStockPaneSettings();

    void OnItemActivate(int item, int flag) override;
};

extern CFormStockPaneSettings g_formStockPaneSettings;
