// CFormJourneyDetail: one journey of the journey book: the car, driver,
// purpose and route (each offered from the journeys listed), departure and
// arrival as a date and a typed or chosen time, and the odometer readings
// with the kilometres between them. Choosing the car of a new journey fills
// in its last reading, until the user types a reading himself.
#pragma once
#include "foundation/DX.h"
#include "framework/FormWnd.h"

class CFormJourneyDetail : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kDetailStyle = 0x800A001;
    // Set by the activation when the list opened the detail on a row it has just added.
    static constexpr unsigned kModeNewRow = 0x100;

    CFormJourneyDetail();

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    int Validate() override;
    void* const* GetDependentTable(int kind) override;

    // A date picker and a time combo over a date-time column of the journey.
    void ExchangeDateTimeField(CDX& dx, int pickerId, int timeId, int column);
    // The car chosen in the plate combo: a new journey takes its last odometer reading.
    void OnPlateChosen();
    // The kilometres between the two readings as typed.
    void ShowDistance();

    bool m_odometerTyped = false;
};

extern CFormJourneyDetail g_formJourneyDetail;

// The time combos' edit: typed characters other than digits and ':' are swallowed.
LRESULT CALLBACK JourneyTimeEditProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
