// The card's "Kontakt" and "Adresa" pages: edits and code-list combos over
// columns of the client the card shows, each group enabled by the card's
// mode and locks, every change written to the row at once.
#pragma once
#include <vector>

#include "clients/ClientCardRules.h"
#include "framework/FormWnd.h"

class CRecordsetMaster;

class CClientCardPage : public CFormWnd {
public:
    struct EditField {
        int controlId;
        int column;
        clientcard::Control group;
    };
    struct ComboField {
        int controlId;
        int column;
        CRecordsetMaster* codes;  // the rows offered (key and name columns below)
        clientcard::Control group;
        int keyColumn = 7;
        int nameColumn = 8;
        const wchar_t* onlyType = nullptr;  // offered only rows whose column 7 holds this
        int sortColumn = -1;                // rows in this column's order; -1 table order
        unsigned firstItemId = 0;           // string of the first, empty item; 0: a single blank
    };
    struct CheckField {
        int controlId;
        int column;
        clientcard::Control group;
    };

    CClientCardPage(int templateId, std::vector<EditField> edits, std::vector<ComboField> combos,
                    std::vector<CheckField> checks = {});

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;
    void EnableControls(int enable) override;

protected:
    // The page's own controls besides the table's: load (0) or save (1); true when a save changed the row.
    virtual bool ExchangeOwn(int direction) { (void)direction; return false; }
    void FillCombo(const ComboField& combo);

    std::vector<EditField> m_edits;
    std::vector<ComboField> m_combos;
    std::vector<CheckField> m_checks;
    std::vector<std::vector<CString>> m_comboCodes;
};

// Fills the combo with its first, empty item and the names of the rows offered; codes receive the
// key of each item ("" for the first).
void FillCodeCombo(HWND control, const CClientCardPage::ComboField& combo, std::vector<CString>& codes);

// "Kontakt": the address block, type, category and groups, and the contact columns.
class CFormClientName : public CClientCardPage {
public:
    CFormClientName();

protected:
    bool ExchangeOwn(int direction) override;
};

// "Adresa": ID, names and address, district, coordinates in degrees, copy of the organisation's address.
class CFormClientAddress : public CClientCardPage {
public:
    CFormClientAddress();
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void EnableControls(int enable) override;

    // Copies the organisation's non-empty address fields over the client's and writes the row.
    void CopyOrganisationAddress();

protected:
    bool ExchangeOwn(int direction) override;
};

// "Fakturace": account, terms, discount list, payment, delivery and distribution types, credit, the
// blocked and not-paying marks shown, the client state and the maximum discount.
class CFormClientBilling : public CClientCardPage {
public:
    CFormClientBilling();
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    void EnableControls(int enable) override;

    // The client states offered now (the card's setting, else the built-in list).
    std::vector<clientcard::StateOption> m_states;

protected:
    bool ExchangeOwn(int direction) override;
};
