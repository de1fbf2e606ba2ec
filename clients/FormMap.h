// CFormMap: the clients on a static map image around the representative's
// position. Every client on the current image gets a pin, the chosen pin a
// callout with the client's address, and the GPS fix a cross. The view is
// dragged, panned and zoomed; the visit map derives from it and changes
// which records get pins, their colours, their labels and what a click does.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "clients/MapGeometry.h"
#include "database/Criteria.h"
#include "database/RecordsetMaster.h"
#include "foundation/Uuid.h"
#include "framework/FormWnd.h"
#include "platform/ScopedWin.h"

class CFormMap : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kCmdZoomIn = 81;
    static constexpr int kCmdZoomOut = 82;
    static constexpr int kCmdPanRight = 84;  // the image moves right: land to the west comes in
    static constexpr int kCmdPanLeft = 85;
    static constexpr int kCmdPanDown = 86;
    static constexpr int kCmdPanUp = 87;
    static constexpr int kCmdCentre = 88;
    static constexpr UINT_PTR kGpsTimer = 1;
    static constexpr UINT kGpsTimerMs = 10000;
    static constexpr COLORREF kPinColour = 0x6B75F1;
    static constexpr COLORREF kSelectedPinColour = 0x00FF00;
    static constexpr COLORREF kCalloutFill = 0xF0F0F0;

    // dialogId 0: the plain map's dialog.
    explicit CFormMap(int dialogId = 0, unsigned style = kDefaultStyle, int ignored = 0);
    ~CFormMap() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int Activate(CFormWnd* previous, unsigned flags) override;
    int ExchangeData(int direction) override;
    void OnTimer(UINT_PTR id) override;
    void Layout(int x, int y, int width, int height) override;

    // What a derived map changes.
    virtual void ReloadRecordsInView();
    virtual COLORREF GetPinColour(const wchar_t* idClient);
    virtual COLORREF GetSelectedPinColour(const wchar_t* idClient);
    virtual bool SelectAt(int x, int y);
    virtual void GetLabelText(CString& out);

    void Normalise();
    void LoadImage();
    void FindCachedImage(const std::wstring& folder);
    void CentreOnPosition(bool first);
    void Zoom(int command);
    void Pan(int command);

    HWND MapControl() const { return m_mainControl; }
    bool HasImage() const { return m_image.IsValid(); }
    // The view with the control's size now.
    map::MapState& View();
    // Where a record's pin tip lies in the control.
    map::Point PinTip(int32_t lat, int32_t lon) { return View().PositionToClient(lat, lon); }

    static constexpr unsigned kDefaultStyle = kStyleCommandBar | kStyleOwnToolbar | kStyleBelowCommandBar | kStyleAnchors |
                                              kStyleCloseButton | kStyleNoTabControl;

    ScopedGdiObject m_image;
    ScopedMemoryDc m_memoryDc;
    WNDPROC m_previousProc = nullptr;
    CString m_work;
    map::MapState m_view;
    int32_t m_gpsLat = 0;
    int32_t m_gpsLon = 0;
    CRecordsetMaster m_records;
    // An extra criterion a derived map puts on one column of its records (made anew at every reload).
    std::function<std::unique_ptr<CCriteria>()> m_extraCriterion;
    int m_extraColumn = -1;
    CUuid m_selected;

private:
    static LRESULT CALLBACK ControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ChildWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc, const RECT& client);
    void DrawOverlay(HDC dc);
    void EnableCentreCommand(bool enable);
    bool ReadFix();
    void FreeImage();

    // One drag at a time, whichever map it is on.
    static POINT s_pressed;
    static bool s_buttonDown;
    static bool s_dragging;
};

extern CFormMap g_formMap;
