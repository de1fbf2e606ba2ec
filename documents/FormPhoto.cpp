/*
 * Shows the photos of one client, one at a time and newest first, from the shared recordset
 * g_rsPhoto. SetClient stores the client, and ExchangeData applies it as a criterion, finds the
 * row, loads its picture file and asks for repainting. The subclassed picture control then paints
 * through g_paintedPage, which must point to the living page. Deleting removes the file and the
 * row and then loads the page again.
 */
#include "documents/FormPhoto.h"

#include <algorithm>
#include <memory>

#include "app/CommandBarButtons.h"
#include "database/Criteria.h"
#include "database/Replication.h"
#include "exchange/FileSync.h"
#include "exchange/FormDataXchg.h"
#include "foundation/AppName.h"
#include "foundation/Seams.h"
#include "framework/DetailCommand.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/Subclass.h"
#include "resources/DocumentIds.h"
#include "tables/SharedRecordsets.h"

DEFINE_CLASS_RECORD(CFormPhoto, CFormWnd);

namespace {

constexpr int kMenuId = 79;
// The photo table's columns used here.
constexpr int kCreated = 5;
constexpr int kIdClient = 8;
constexpr int kName = 9;
// Command bar: new, delete | first, previous, next, last.
constexpr unsigned kButtons = 0x1E6;
constexpr unsigned kSeparators = 0x4;

void* g_photoRecordsets[] = {&g_rsPhoto, nullptr};

// The page whose picture area is painted.
CFormPhoto* g_paintedPage = nullptr;

// Tells whether sort slot 0 still has the order that ExchangeData gives it; if not, the page sets
// up its criteria and order anew.
bool IsSortedNewestFirst(const CRecordsetMaster& photos) {
    const SortSlot& slot = photos.Slot(0);
    return slot.IsValid() && slot.key == ColumnKey(kCreated) && (slot.flags & CRecordsetMaster::kDescending);
}

// Yes or No to a question about the photo of this name.
bool Confirm(HWND owner, UINT questionId, const CString& name) {
    CString format;
    format.LoadResourceText(g_hInstance, questionId);
    CString question;
    question.Format(format.Text(), name.Text());
    return seams::ShowMessageBox(owner, question.Text(), GetApplicationName(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

}  // namespace

CFormPhoto g_formPhoto;

// Centres the picture in the area and shrinks it in proportion when it is too large; a smaller one
// keeps its size. For 4000 x 3000 in 800 x 400, 4000 * 400 is less than 3000 * 800, so the height
// decides: the width becomes 4000 * 400 / 3000 = 533, the height 400 and the left edge (800 - 533)
// / 2 = 133.
RECT PhotoPlacement(int width, int height, int areaWidth, int areaHeight) {
    long long a = std::max(width, 0);
    long long b = std::max(height, 0);
    // The sides are held as 64-bit numbers because their products can exceed 32 bits.
    const long long c = std::max(areaWidth, 0);
    const long long d = std::max(areaHeight, 0);
    if ((a > c || b > d) && a > 0 && b > 0) {
        if (a * d < b * c) {
            // The new width needs the old height, so it is worked out before the height is
            // replaced; the other branch does the reverse for the same reason.
            a = a * d / b;
            b = d;
        } else {
            b = b * c / a;
            a = c;
        }
    }
    RECT placed;
    placed.left = static_cast<LONG>(std::max(0LL, (c - a) / 2));
    // A picture with one side of zero is not shrunk, so its other side may exceed the area. Height
    // 500 in 400 would give -50, which is raised to 0.
    placed.top = static_cast<LONG>(std::max(0LL, (d - b) / 2));
    placed.right = placed.left + static_cast<LONG>(a);
    placed.bottom = placed.top + static_cast<LONG>(b);
    return placed;
}

// A window procedure receives no page object, so it reaches the page through g_paintedPage.
// BeginPaint and EndPaint are called even without a page, or Windows would go on sending WM_PAINT.
LRESULT CALLBACK PaintPhotoFrame(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(control, &paint);
        if (g_paintedPage) g_paintedPage->Paint(control, dc);
        EndPaint(control, &paint);
        return 0;
    }
    if (message == WM_ERASEBKGND) return 1;  // the painting covers the whole area
    return CallSubclassedProc(control, message, wParam, lParam);
}

CFormPhoto::CFormPhoto() : CFormWnd(IDD_PHOTO, kPageStyle, kMenuId) {
    StampClassRecord();
    m_contextName = "form_photo";
    m_mode &= ~kModeAdd;
}

CFormPhoto::~CFormPhoto() {
    // The pointer is cleared only if it still refers to this page, so that another page which has
    // taken over keeps painting.
    if (g_paintedPage == this) g_paintedPage = nullptr;
}

void* const* CFormPhoto::GetDependentTable(int kind) { return kind == kRecordsets ? g_photoRecordsets : nullptr; }

INT_PTR CFormPhoto::OnInitDialog(WPARAM wParam, DialogCreation* creation) {
    // Set before the control is subclassed, so that its first painting already finds the page.
    g_paintedPage = this;
    if (HWND control = GetDlgItem(m_hWnd, IDC_PHOTO_PICTURE)) (void)SubclassControl(control, PaintPhotoFrame);
    const INT_PTR result = CFormWnd::OnInitDialog(wParam, creation);
    SetCommandBarButtons(this, kButtons, kSeparators, 0);
    return result;
}

// Stores the client and resets the criteria; the criterion for the client itself is added in
// ExchangeData.
void CFormPhoto::SetClient(const wchar_t* idClient) {
    m_idClient = idClient ? idClient : L"";
    replication::ResetRecordsetCriteria(g_rsPhoto, true);
}

bool CFormPhoto::CurrentPhotoPath(std::wstring* path) {
    if (!g_rsPhoto.IsOnRow()) return false;
    const CString name = g_rsPhoto.GetField(kName).GetText();
    // A name that would lead out of the synchronised files counts as a missing file.
    return SyncedFilePath(FormDataXchg().GetSyncDir(), name.Text(), path);
}

int CFormPhoto::ExchangeData(int direction) {
    // The page has nothing to save, so any direction but 0 succeeds at once.
    if (direction || !m_hWnd) return 1;
    // The old picture goes first, so that an early return or a failed load cannot leave it beside
    // another photo's name.
    m_picture.reset();
    g_paintedPage = this;
    HWND control = GetDlgItem(m_hWnd, IDC_PHOTO_PICTURE);
    // A current row in the right order is kept, which lets the step commands show the row they
    // moved to. Otherwise the client's photos are selected again and the newest becomes current.
    if (!g_rsPhoto.IsOnRow() || !IsSortedNewestFirst(g_rsPhoto)) {
        replication::ResetRecordsetCriteria(g_rsPhoto, true);
        g_rsPhoto.SetCriteria(kIdClient, std::make_unique<CCriteriaString>(m_idClient.Text(), CCriteria::kEqual), 0, false);
        if (g_rsPhoto.BuildSortSlot(0, CRecordsetMaster::kNaturalOrder) >= 0)
            g_rsPhoto.SortSlotByColumn(0, ColumnKey(kCreated), CRecordsetMaster::kDescending);
        if (!g_rsPhoto.MoveFirst()) {
            SetDlgItemTextW(m_hWnd, IDC_PHOTO_NAME, L"");
            if (control) InvalidateRect(control, nullptr, TRUE);
            return 1;
        }
    }
    std::wstring path;
    // The file is read only while this form is the active one. A picture that fails to load is
    // dropped, and the area stays white.
    if (g_activeForm == this && CurrentPhotoPath(&path)) {
        m_picture = std::make_unique<CPictureLibrary>(path.c_str());
        if (!m_picture->IsLoaded()) m_picture.reset();
    }
    SetDlgItemTextW(m_hWnd, IDC_PHOTO_NAME, g_rsPhoto.GetField(kName).GetText().Text());
    if (control) InvalidateRect(control, nullptr, TRUE);
    return 1;
}

void CFormPhoto::Paint(HWND control, HDC dc) {
    RECT area;
    GetClientRect(control, &area);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    if (!HasPicture()) return;
    // The client area starts at 0, 0, so its right and bottom values are its width and height.
    const RECT placed = PhotoPlacement(m_picture->GetWidth(), m_picture->GetHeight(), area.right, area.bottom);
    if (placed.right > placed.left && placed.bottom > placed.top)
        m_picture->Render(dc, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top);
}

// Asks first, then deletes the file and the row. If there is no file to delete or its deletion
// fails, a second question decides whether the row goes all the same.
void CFormPhoto::DeleteCurrentPhoto() {
    if (!g_rsPhoto.IsOnRow()) return;
    // The name is taken now because both questions use it.
    const CString name = g_rsPhoto.GetField(kName).GetText();
    if (!Confirm(m_hWnd, IDS_PHOTO_DELETE_QUESTION, name)) return;
    std::wstring path;
    const bool inside = CurrentPhotoPath(&path);
    // The picture is released before the deletion, in case it keeps the file open.
    m_picture.reset();
    // A name outside the synchronised files touches no file: only its row goes.
    if ((!inside || !DeleteFileW(path.c_str())) && !Confirm(m_hWnd, IDS_PHOTO_MISSING_QUESTION, name)) return;
    if (inside) {
        // An empty file marks the deletion: "a.jpg" leaves "a.jpg.del" beside it. An existing
        // marker is replaced, and failing to create one does not stop the row's deletion.
        const std::wstring marker = path + L".del";
        HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    }
    // The table is saved only after the row has really been deleted.
    if (g_rsPhoto.Delete()) (void)g_rsPhoto.SaveTable();
    // Loads the page again, so that it no longer shows the deleted photo.
    ExchangeData(0);
}

LRESULT CFormPhoto::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) > 1) return CFormWnd::OnCommand(wParam, lParam);
    const DetailCommand command = DetailCommand::Read(wParam);
    // Steps to another record are handled before the other commands, on the recordset whose order
    // ExchangeData has set.
    if (command.IsStep()) {
        MoveDetailRecord(this, &g_rsPhoto, command.step);
        return 1;
    }
    switch (LOWORD(wParam)) {
    case kCmdDelete: DeleteCurrentPhoto(); return 1;
    case kCmdNew: return 1;
    default: return CFormWnd::OnCommand(wParam, lParam);
    }
}
