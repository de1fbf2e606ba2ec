// The photo page in its window: the client's photos newest first with
// paging, a client without photos, deleting with its marker file, names
// that would lead out of the synchronised files, and how a picture is
// fitted into the area.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "database/SettingValue.h"
#include "documents/FormPhoto.h"
#include "foundation/AppName.h"
#include "framework/App.h"
#include "framework/FormHistory.h"
#include "framework/FrameworkState.h"
#include "resources/DocumentIds.h"
#include "tables/SharedRecordsets.h"
#include "tables/VisitTables.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/SalesData.h"
#include "tests/support/WindowDriver.h"

namespace {

// It returns nothing because ASSERT_TRUE can only be used in a void function. A failure ends this
// helper but not the test that called it.
void WriteBitmap(const std::wstring& path, int width, int height, COLORREF colour) {
    ASSERT_TRUE(WriteSolidBitmap(path, width, height, colour));
}

// True for folders as well as files; a path whose attributes cannot be read counts as missing.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Runs the photo page in a real main window over a temporary synchronisation folder. Tests write
// picture files there, add matching photo rows, commit, and then show the page for a client. A row
// and its file are independent, so either can be left out to test a missing picture.
class PhotoWindows : public ::testing::Test {
protected:
    void SetUp() override {
        SetApplicationName(L"Palvor");
        // The trailing backslash lets the tests append a photo's name directly, including one with
        // a subfolder such as sub\b.jpg.
        sync = data.Dir().Path() + L"\\sync\\";
        ASSERT_TRUE(CreateDirectoryW(sync.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((sync + L"sub").c_str(), nullptr));
        // The setting has to name the folder before a page is shown, as that is where the page
        // finds the files for the names in the rows.
        ASSERT_TRUE(CSettingValue(L"data_xchg", L"SyncDir").SetString(sync.c_str()));
        for (const wchar_t* client : {L"K", L"L", L"C1", L"C2", L"C3", L"C4", L"C5"}) data.Client(client);
        data.Row(g_dbfVisit, {{"IDClient", L"K"}});
        data.Row(g_dbfVisit, {{"IDClient", L"K"}});
        data.Commit();
        CRecordsetMaster visits(&g_dbfVisit);
        // The visits' IDs are not chosen here, so they are read back after the commit; photo rows
        // then refer to a visit by its index, 0 or 1.
        for (bool on = visits.MoveFirst(); on; on = visits.MoveNext()) visitIds.push_back(visits.GetField(0).GetText());
        ASSERT_EQ(2u, visitIds.size());

        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
    }
    void TearDown() override {
        for (CFormWnd* form : {static_cast<CFormWnd*>(&g_formPhoto), static_cast<CFormWnd*>(&frame)})
            if (form->m_hWnd) DestroyWindow(form->m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        // The page leaves its client's criteria and its sorting on the shared recordset, which the
        // next test would inherit.
        g_rsPhoto.SetCriteria(-1, nullptr, 0, true);
        g_rsPhoto.FreeSortSlot(-1);
    }
    // The default time suits tests with one photo per client; where the order matters, each photo
    // needs its own time.
    void Photo(const wchar_t* client, const wchar_t* name, const wchar_t* created = L"17.12.2026 09:00:00",
               size_t visit = 0) {
        data.Row(g_dbfPhoto, {{"IDClient", client}, {"Name", name}, {"DC", created}, {"IDVisit", visitIds[visit].Text()}});
    }
    // Shows the page for the client, as a visit of the client does.
    void Show(const wchar_t* client) {
        // The client is set first because both branches load the page from it. Navigating serves
        // the first call; when the page is already active, its data is exchanged again instead.
        g_formPhoto.SetClient(client);
        if (g_activeForm != &g_formPhoto) {
            ASSERT_EQ(1, frame.Navigate(&g_formPhoto, 0, nullptr));
        } else {
            g_formPhoto.ExchangeData(0);
        }
        PumpPendingMessages();
    }
    std::wstring ShownName() const { return driver.Text(g_formPhoto.m_hWnd, IDC_PHOTO_NAME); }
    // Counts through a new cursor on the table, so the photos of all clients are included, not
    // only those of the client on the page.
    int PhotoRows() {
        CRecordsetMaster rows(&g_dbfPhoto);
        int n = 0;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) ++n;
        return n;
    }
    // The control is forced to 400 x 400, so pixel positions do not depend on the form's layout.
    // It is repainted at once, before the capture, or the picture could still have the old size.
    Screenshot Area(const wchar_t* name) {
        HWND control = GetDlgItem(g_formPhoto.m_hWnd, IDC_PHOTO_PICTURE);
        SetWindowPos(control, nullptr, 0, 0, 400, 400, SWP_NOMOVE | SWP_NOZORDER);
        RedrawWindow(control, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        return driver.SaveScreenshot(control, name);
    }

    SalesData data;
    MessageBoxRecorder boxes;
    CApp app;
    CFormWnd frame;
    WindowDriver driver;
    std::wstring sync;
    std::vector<CString> visitIds;
};

TEST_F(PhotoWindows, TheClientsPhotosOfEveryVisitNewestFirst) {
    WriteBitmap(sync + L"p11.jpg", 800, 600, RGB(255, 0, 0));
    // The rows are added as 11, 12 and 10 o'clock and spread over two visits, so neither the order
    // of adding nor the visit can produce the expected 12, 11, 10.
    Photo(L"K", L"p11.jpg", L"17.12.2026 11:00:00", 1);
    Photo(L"K", L"p12.jpg", L"17.12.2026 12:00:00", 0);
    Photo(L"K", L"p10.jpg", L"17.12.2026 10:00:00", 0);
    // Another client's photo on one of K's visits, and the newest of all: it would come up first
    // if the page chose photos by visit instead of by client.
    Photo(L"L", L"jine.jpg", L"17.12.2026 13:00:00", 1);
    data.Commit();
    Show(L"K");
    EXPECT_TRUE(g_formPhoto.IsKindOf("CFormPhoto"));  // the message loop keeps running under it
    EXPECT_EQ(L"p12.jpg", ShownName());
    EXPECT_FALSE(g_formPhoto.HasPicture());  // its file is missing: a white area with the name
    SendMessageW(g_formPhoto.m_hWnd, WM_COMMAND, 67, 0);  // next
    EXPECT_EQ(L"p11.jpg", ShownName());
    ASSERT_TRUE(g_formPhoto.HasPicture());
    // 800 x 600 into 400 x 400: drawn 400 x 300 from (0, 50).
    const Screenshot shot = Area(L"photo_wide.bmp");
    ASSERT_EQ(400, shot.width);
    // Pixels are stored row by row, and the mask drops the top byte. What remains is red, green,
    // blue from high to low, so RGB(255, 0, 0) is compared as 0xFF0000, the reverse of a
    // COLORREF's byte order.
    auto at = [&](int x, int y) { return shot.pixels[static_cast<size_t>(y * shot.width + x)] & 0xFFFFFF; };
    // The samples lie five pixels on either side of the edges at 50 and 350, so each edge is
    // tested from inside and outside.
    EXPECT_EQ(0xFFFFFFu, at(200, 45));
    EXPECT_EQ(0xFF0000u, at(200, 55));
    EXPECT_EQ(0xFF0000u, at(2, 200));
    EXPECT_EQ(0xFF0000u, at(200, 345));
    EXPECT_EQ(0xFFFFFFu, at(200, 355));
    SendMessageW(g_formPhoto.m_hWnd, WM_COMMAND, 68, 0);  // last
    EXPECT_EQ(L"p10.jpg", ShownName());

    // A client without photos: no name, a white area, and nothing to delete.
    Show(L"C1");
    EXPECT_EQ(L"", ShownName());
    // A single colour proves that the previous client's picture was wiped from the area.
    EXPECT_EQ(1u, Area(L"photo_none.bmp").DistinctColours());
    SendMessageW(g_formPhoto.m_hWnd, WM_COMMAND, CFormPhoto::kCmdDelete, 0);
    // All four rows are still there, the other client's included, and no question was asked.
    EXPECT_EQ(4, PhotoRows());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PhotoWindows, ASmallPictureKeepsItsSizeInTheMiddle) {
    WriteBitmap(sync + L"small.jpg", 100, 50, RGB(0, 0, 255));
    Photo(L"K", L"small.jpg");
    data.Commit();
    Show(L"K");
    ASSERT_TRUE(g_formPhoto.HasPicture());
    // Nothing is enlarged: 100 x 50 is centred at (400 - 100) / 2 = 150 and (400 - 50) / 2 = 175,
    // so it ends at 250 and 225. The points below lie two or three pixels inside and outside those
    // edges.
    const Screenshot shot = Area(L"photo_small.bmp");
    auto at = [&](int x, int y) { return shot.pixels[static_cast<size_t>(y * shot.width + x)] & 0xFFFFFF; };
    EXPECT_EQ(0x0000FFu, at(152, 177));
    EXPECT_EQ(0x0000FFu, at(247, 222));
    EXPECT_EQ(0xFFFFFFu, at(147, 200));
    EXPECT_EQ(0xFFFFFFu, at(253, 200));
    EXPECT_EQ(0xFFFFFFu, at(200, 172));
    EXPECT_EQ(0xFFFFFFu, at(200, 228));

    // A larger picture is reduced by its tighter side: 600 x 800 becomes 300 x 400 with 50 left on
    // each side, and 1000 x 100 becomes 400 x 40 from 180 down. A size of 0 x 0 must give an empty
    // rectangle in the middle and not divide by zero.
    const struct {
        int width, height;
        RECT placed;
    } cases[] = {{800, 600, {0, 50, 400, 350}}, {100, 50, {150, 175, 250, 225}}, {600, 800, {50, 0, 350, 400}},
                 {400, 400, {0, 0, 400, 400}},  {1000, 100, {0, 180, 400, 220}}, {0, 0, {200, 200, 200, 200}}};
    for (const auto& c : cases) {
        const RECT r = PhotoPlacement(c.width, c.height, 400, 400);
        EXPECT_EQ((std::vector<LONG>{c.placed.left, c.placed.top, c.placed.right, c.placed.bottom}),
                  (std::vector<LONG>{r.left, r.top, r.right, r.bottom}))
            << c.width << "x" << c.height;
    }
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(PhotoWindows, DeletingAsksThenLeavesAnEmptyMarkerBesideTheFile) {
    WriteBitmap(sync + L"a.jpg", 10, 10, RGB(0, 255, 0));
    Photo(L"K", L"a.jpg", L"17.12.2026 10:00:00");
    Photo(L"K", L"b.jpg", L"17.12.2026 09:00:00");
    data.Commit();
    Show(L"K");
    ASSERT_EQ(L"a.jpg", ShownName());

    // The answer No comes first, to show that the file, the row and the missing marker all stay as
    // they were before the same photo is deleted for real.
    boxes.Script({IDNO});
    SendMessageW(g_formPhoto.m_hWnd, WM_COMMAND, CFormPhoto::kCmdDelete, 0);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Smazat fotografii a.jpg ?", boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    EXPECT_TRUE(Exists(sync + L"a.jpg"));
    EXPECT_FALSE(Exists(sync + L"a.jpg.del"));
    EXPECT_EQ(2, PhotoRows());
    boxes.Clear();

    boxes.Script({IDYES});
    SendMessageW(g_formPhoto.m_hWnd, WM_COMMAND, CFormPhoto::kCmdDelete, 0);
    EXPECT_EQ(1u, boxes.Shown().size());
    EXPECT_FALSE(Exists(sync + L"a.jpg"));
    ASSERT_TRUE(Exists(sync + L"a.jpg.del"));
    // The marker carries its meaning in its name alone, the photo's full name plus ".del", and
    // must have no content.
    EXPECT_TRUE(ReadFileBytes(sync + L"a.jpg.del").empty());
    EXPECT_EQ(1, PhotoRows());
    EXPECT_FALSE(g_dbfPhoto.IsChanged());  // saved at once
    EXPECT_EQ(L"b.jpg", ShownName());  // the next photo of the client
    boxes.Clear();

    // b.jpg has no file: deleting it asks whether to delete it all the same.
    boxes.Script({IDYES, IDNO});
    // The first Yes answers the usual question, the No the second one about the missing file. That
    // No must keep the row and write no marker.
    SendMessageW(g_formPhoto.m_hWnd, WM_COMMAND, CFormPhoto::kCmdDelete, 0);
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Fotografie b.jpg nebyla nalezena, přesto ji chcete smazat?", boxes.Shown()[1].text);
    EXPECT_EQ(1, PhotoRows());
    EXPECT_FALSE(Exists(sync + L"b.jpg.del"));
}

TEST_F(PhotoWindows, NamesLeadingOutOfTheSyncFolderDeleteOnlyTheirRow) {
    // It lies one level above the synchronisation folder, exactly where ..\x.jpg leads, so the
    // name is refused although the file exists.
    const std::wstring beside = data.Dir().Path() + L"\\x.jpg";
    WriteBitmap(sync + L"a.jpg", 10, 10, RGB(0, 255, 0));
    WriteBitmap(sync + L"sub\\b.jpg", 10, 10, RGB(0, 255, 0));
    WriteBitmap(beside, 10, 10, RGB(0, 255, 0));
    // Each name has a client of its own, so each page shows exactly one photo. A subfolder still
    // counts as inside; a parent step, a drive and a network share do not.
    const struct {
        const wchar_t* client;
        const wchar_t* name;
        bool inside;
    } cases[] = {{L"C1", L"a.jpg", true},
                 {L"C2", L"sub\\b.jpg", true},
                 {L"C3", L"..\\x.jpg", false},
                 {L"C4", L"C:\\x.jpg", false},
                 {L"C5", L"\\\\srv\\s\\x.jpg", false}};
    for (const auto& c : cases) Photo(c.client, c.name);
    data.Commit();
    int rows = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
        Show(c.client);
        ASSERT_EQ(c.name, ShownName());
        // Only names that lead outside are checked here: they must never load a picture, even if a
        // file is there.
        EXPECT_FALSE(g_formPhoto.HasPicture() && !c.inside);
        // A name that leads outside is treated like a missing file, so a second question follows,
        // and Yes to it removes the row without touching any file.
        if (c.inside) boxes.Script({IDYES});
        else boxes.Script({IDYES, IDYES});
        SendMessageW(g_formPhoto.m_hWnd, WM_COMMAND, CFormPhoto::kCmdDelete, 0);
        ASSERT_EQ(c.inside ? 1u : 2u, boxes.Shown().size());
        if (!c.inside) {
            EXPECT_EQ(L"Fotografie " + std::wstring(c.name) + L" nebyla nalezena, přesto ji chcete smazat?",
                      boxes.Shown()[1].text);
        }
        // Every case removes exactly one row, taking the count from 5 down to 0, whether or not a
        // file was deleted with it.
        EXPECT_EQ(--rows, PhotoRows());
        if (c.inside) {
            EXPECT_FALSE(Exists(sync + c.name));
            EXPECT_TRUE(Exists(sync + c.name + L".del"));
        }
        boxes.Clear();
    }
    // The file outside must survive and get no marker beside it.
    EXPECT_TRUE(Exists(beside));
    EXPECT_FALSE(Exists(beside + L".del"));
}

}  // namespace
