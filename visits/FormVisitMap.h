// CFormVisitMap: the clients of the day plan on the map, each pin coloured by
// the state of the client's visits that day, the visit facts in the callout,
// and a second click on a pin starting or opening the client's visit. With
// "Zobrazit všechny" every client in the view has a pin.
#pragma once
#include <windows.h>

#include "clients/FormMap.h"
#include "foundation/String.h"

class CFormRecordsetFilter;
class CRecordsetMaster;

namespace visitmap {
constexpr COLORREF kPlanned = 0x6B75F1;     // planned, no visit yet (also: no day plan)
constexpr COLORREF kNotPlanned = 0xFF6554;  // not in the day plan
constexpr COLORREF kPartly = 0x4CA5FF;      // visited and still to visit
constexpr COLORREF kRunning = 0x38EBFF;     // a visit still runs
constexpr COLORREF kDone = 0x70FF54;        // every visit ended

// The colour of a client's pin by its rows in the day plan's work table (null: no day plan).
COLORREF PinColour(CRecordsetMaster* work, const wchar_t* idClient);
// The callout's lines after the address for the client (each led by a line break).
CString VisitLabelLines(CRecordsetMaster* work, const wchar_t* idClient);
// The client's latest visit by DateStart (its ROWID); empty when none.
CString LatestVisit(const wchar_t* idClient);
}  // namespace visitmap

class CFormVisitMap : public CFormMap {
    DECLARE_CLASS_RECORD()
public:
    explicit CFormVisitMap(CFormRecordsetFilter* dayPlan);

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    void ReloadRecordsInView() override;
    COLORREF GetPinColour(const wchar_t* idClient) override;
    COLORREF GetSelectedPinColour(const wchar_t* idClient) override;
    bool SelectAt(int x, int y) override;
    void GetLabelText(CString& out) override;

    // "Zobrazit všechny" (kept while no window shows it).
    bool m_showAll = false;

private:
    CRecordsetMaster* Work();
    // The second click on a client's pin; true when a visit was started or opened.
    bool StartOrOpen(const wchar_t* idClient);

    CFormRecordsetFilter* m_dayPlan;
};
