// CFormPhoto: the photo page of a visit: the photos of the visit's client,
// from all of the client's visits, one at a time and newest first, drawn
// whole into a white area, with paging and deleting. A deleted photo leaves
// an empty "<file>.del" marker beside it for the file synchronisation.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "app/PictureLibrary.h"
#include "framework/FormWnd.h"

// Where a picture of width x height goes in an area: a picture larger than the area (in either
// direction) is scaled down to fit with its proportions, a smaller one keeps its size; centred,
// never starting left of or above the area.
RECT PhotoPlacement(int width, int height, int areaWidth, int areaHeight);

class CFormPhoto : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr unsigned kPageStyle = 0x800A001;
    static constexpr int kCmdNew = 61;
    static constexpr int kCmdDelete = 62;

    CFormPhoto();
    ~CFormPhoto() override;

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    int ExchangeData(int direction) override;
    void* const* GetDependentTable(int kind) override;

    // The client whose photos the page shows, as a visit sets it: the photo cursor's
    // criteria and order are dropped, so the next load selects that client's photos.
    void SetClient(const wchar_t* idClient);
    // Asks, then deletes the current photo's file (leaving its marker) and its row; the page
    // moves on to the next photo.
    void DeleteCurrentPhoto();
    // Paints the picture area.
    void Paint(HWND control, HDC dc);
    bool HasPicture() const { return m_picture && m_picture->IsLoaded(); }

    CString m_idClient;  // the client context

private:
    // The current photo's file, when its name stays inside the synchronised files.
    bool CurrentPhotoPath(std::wstring* path);

    std::unique_ptr<CPictureLibrary> m_picture;
};

extern CFormPhoto g_formPhoto;

// The picture area's window procedure: paints the page's picture on white.
LRESULT CALLBACK PaintPhotoFrame(HWND control, UINT message, WPARAM wParam, LPARAM lParam);
