// The product detail's picture page: the file the product's Picture names in
// the synchronised-files folder, drawn fitted into a white area.
#include <algorithm>
#include <memory>
#include <string>

#include "exchange/FormDataXchg.h"
#include "app/PictureLibrary.h"
#include "framework/Subclass.h"
#include "platform/ScopedWin.h"
#include "products/FormProductDetail.h"
#include "products/ProductDetailRules.h"
#include "resources/ProductFormIds.h"
#include "tables/SharedRecordsets.h"

namespace {

constexpr int kPictureColumn = 23;

// The picture page whose control is being painted.
CFormProductDetail::CFormPicture* g_picturePage = nullptr;

// Draws the picture control in place of its own procedure, through the page held in g_picturePage.
// Messages not answered here, and WM_SIZE after its repaint request, go on to the control's former
// procedure.
LRESULT CALLBACK PictureProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        // BeginPaint and EndPaint run even when there is no page: they mark the area as painted,
        // and without them Windows would keep sending WM_PAINT.
        HDC dc = BeginPaint(control, &paint);
        if (g_picturePage) g_picturePage->Paint(control, dc);
        EndPaint(control, &paint);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint fills the whole area white itself; erasing
        // first would flicker.
        return 1;
    case WM_SIZE:
        // The fit depends on the whole area.
        InvalidateRect(control, nullptr, FALSE);
        break;
    default:
        break;
    }
    return CallSubclassedProc(control, message, wParam, lParam);
}

}  // namespace

CFormProductDetail::CFormPicture::CFormPicture() : CFormWnd(IDD_PRODUCT_PICTURE, 0, 0) {
    m_mode |= kModeFollowParent;
    m_contextName = "form_product_detail_picture";
}

CFormProductDetail::CFormPicture::~CFormPicture() {
    // Cleared only when it still points here, so a page that took over meanwhile keeps being
    // painted.
    if (g_picturePage == this) g_picturePage = nullptr;
}

INT_PTR CFormProductDetail::CFormPicture::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    // Set before the control is subclassed, so that its first paint already finds the page.
    g_picturePage = this;
    if (HWND control = GetDlgItem(m_hWnd, IDC_PRODUCT_PICTURE)) (void)SubclassControl(control, PictureProc);
    return result;
}

void CFormProductDetail::CFormPicture::Layout(int x, int y, int width, int height) {
    CFormWnd::Layout(x, y, width, height);
    // The picture area fills the page.
    HWND control = m_hWnd ? GetDlgItem(m_hWnd, IDC_PRODUCT_PICTURE) : nullptr;
    if (!control) return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    // Leaves 4 pixels on each side: a page of 300 x 200 gives a control of 292 x 192. A page
    // smaller than the margins gives size 0, not a negative one.
    SetWindowPos(control, nullptr, 4, 4, std::max<int>(0, client.right - 8), std::max<int>(0, client.bottom - 8),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(control, nullptr, FALSE);
}

bool CFormProductDetail::CFormPicture::HasPicture() const { return m_picture && m_picture->IsLoaded(); }

int CFormProductDetail::CFormPicture::ExchangeData(int direction) {
    // The page has nothing to store, so only direction 0 does any work.
    if (direction || !m_hWnd) return 1;
    g_picturePage = this;
    // The old picture goes first, so a product without a usable one does not show its
    // predecessor's.
    m_picture.reset();
    m_path.clear();
    CRecordsetMaster& product = g_rsProductList;
    const CString name = product.IsOnRow() ? product.GetField(kPictureColumn).GetText() : CString();
    std::wstring path;
    // A name that would leave the synchronised files counts as a missing file.
    if (!name.IsEmpty() && productdetail::PicturePath(FormDataXchg().GetSyncDir(), name.Text(), &path)) {
        m_picture = std::make_unique<CPictureLibrary>(path.c_str());
        // m_path is set only for a picture that loaded, so the two are always filled or empty
        // together.
        if (m_picture->IsLoaded()) m_path = path;
        else m_picture.reset();
    }
    if (HWND control = GetDlgItem(m_hWnd, IDC_PRODUCT_PICTURE)) InvalidateRect(control, nullptr, TRUE);
    return 1;
}

void CFormProductDetail::CFormPicture::Paint(HWND control, HDC dc) {
    RECT area;
    GetClientRect(control, &area);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!HasPicture()) return;
    const RECT drawn = productdetail::FitPicture(area, m_picture->GetWidth(), m_picture->GetHeight());
    // FitPicture returns an empty rectangle when the area or the picture has no size; the area
    // then stays white.
    if (drawn.right <= drawn.left || drawn.bottom <= drawn.top) return;
    m_picture->Render(dc, drawn.left, drawn.top, drawn.right - drawn.left, drawn.bottom - drawn.top);
}
