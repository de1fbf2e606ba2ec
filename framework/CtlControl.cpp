/*
 * Registers the control wrappers' class records and supplies their shared icon and scaling
 * helpers. AddIcon loads an icon at the display's scale and puts it into the tab control's image
 * list.
 */
#include "framework/CtlControl.h"

#include "framework/FrameworkState.h"

DEFINE_CLASS_RECORD(CtlControl, CObject);
DEFINE_CLASS_RECORD(CtlTab, CtlControl);
DEFINE_CLASS_RECORD(CtlMonthCal, CtlControl);
DEFINE_CLASS_RECORD(CtlUpDown, CtlControl);

void CtlControl::OnItemDeleted(NMHDR*) {}

// Fractions are dropped: 16 at 150 % gives 24, and 5 at 125 % gives 6.
int ScaleByDpi(int size) { return static_cast<int>(static_cast<unsigned>(size) * g_dpiPercent / 100); }

HICON LoadProgramIcon(int iconId, int size) {
    return static_cast<HICON>(LoadImageW(g_hInstance, MAKEINTRESOURCEW(iconId), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
}

int CtlTab::AddIcon(int iconId) {
    if (!m_hWnd) return -1;
    const int size = ScaleByDpi(16);
    auto images = reinterpret_cast<HIMAGELIST>(SendMessageW(m_hWnd, TCM_GETIMAGELIST, 0, 0));
    // Only the first icon creates the list; its image size then holds for all later ones.
    if (!images) {
        images = ImageList_Create(size, size, ILC_MASK | ILC_COLOR32, 1, 10);
        if (!images) return -1;
        SendMessageW(m_hWnd, TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images));
    }
    HICON icon = LoadProgramIcon(iconId, size);
    if (!icon) return -1;
    const int index = ImageList_AddIcon(images, icon);
    DestroyIcon(icon);
    return index;
}
