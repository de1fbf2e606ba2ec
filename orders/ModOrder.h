// The order module: the one current sales document of the program. Its
// context names the visit, client, parent client, document number, price
// list, discount list and price date; its three cursors stand on the
// document's header, lines and serial/batch rows; its running totals mirror
// the header; its option word holds the parsed options of the document's
// order type; and it carries the user's order settings, read once at
// construction. Every order form, the catalogue, the proposals, the visit
// detail and the printout act on the document this context names.
#pragma once
#include <windows.h>

#include "database/RecordsetMaster.h"
#include "documents/AmountRounding.h"
#include "foundation/Context.h"
#include "foundation/Object.h"
#include "foundation/String.h"

class CModOrder : public CObject, public IContextModule {
    DECLARE_CLASS_RECORD()
public:
    // Cursors over the order tables; settings read from the settings store.
    CModOrder();
    ~CModOrder() override;
    CModOrder(const CModOrder&) = delete;
    CModOrder& operator=(const CModOrder&) = delete;

    // The value rounded by the group's mode and step of this module's settings (see RoundAmount).
    double Round(double value, int group, bool fallback) const;

    CRecordsetMaster HeaderCursor;  // ORDR
    CRecordsetMaster LineCursor;    // ORDD
    CRecordsetMaster ItemCursor;    // ORDI

    // ---- Settings (Forms\form_order_detail, rounding under its subkey Rounding) ----
    CString IDClientOwn;
    CString IDSupplier;
    int DisplSumWithVat = 0;
    int PrintDraft = 0;
    int SimpleEntry = 0;
    int EnableCatalogue = 0;
    int HideUnavailable = 0;
    int HideNotInPriceList = 0;  // not read here: the order forms load and store it
    CString PrintOptions;
    int OnlyOneOpenOrder = 0;
    int DisableCancel = 0;
    int CancelReplicated = 0;
    int DisablePriceChange = 0;
    int DisableZeroPrice = 0;
    int ChangeIssueDate = 0;
    int ChangeDueDate = 1;
    int DateAutomation = 0;
    int ClientDataCheck = 0;
    int AskCreateCopy = 0;
    CString DefOrderType;
    int CreateVisit = 1;
    CString DefVisitType;
    RoundingSettings Rounding;  // RoundingParams (six characters), RoundingOptions and the six steps

private:
    void ReadSettings();
};

// The one order module, built on first use (after the tables it reads).
CModOrder& OrderModule();
