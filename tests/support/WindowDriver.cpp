/*
 * Finds windows of the running test program, works their controls, takes pictures of them and
 * keeps message loops from running on for ever. The waits go through WaitFor, which handles the
 * calling thread's own messages between tries, so a window owned by the waiting thread can still
 * reach the awaited state. Messages to controls go through WindowDriver::Send with its time limit,
 * while the list and tab readers at the end send directly and wait as long as the control takes.
 * DriveWhile and LoopWatchdog each use a second thread, which ends a stuck loop by posting to the
 * thread that runs it.
 */
#include "tests/support/WindowDriver.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <unordered_set>

#include "platform/ScopedWin.h"
#include "tests/support/TestFiles.h"

namespace {

// A null class or title matches any window. Class names compare without regard to case, as Windows
// treats them; titles must match exactly, and only their first 511 characters are read.
bool Matches(HWND window, const wchar_t* className, const wchar_t* title) {
    if (className) {
        wchar_t name[256];
        if (!GetClassNameW(window, name, 256) || lstrcmpiW(name, className) != 0) return false;
    }
    if (title) {
        // Read without a message: a window of a busy thread must not stall the search.
        wchar_t text[512] = {};
        InternalGetWindowText(window, text, 512);
        if (lstrcmpW(text, title) != 0) return false;
    }
    return true;
}

struct FindRequest {
    const wchar_t* className;
    const wchar_t* title;
    HWND found;
};

// Returning TRUE goes on to the next window and FALSE ends the enumeration, so the first match
// wins. Windows of other processes are passed over, since test programs running side by side can
// show windows of the same class.
BOOL CALLBACK FindTopLevel(HWND window, LPARAM param) {
    auto* req = reinterpret_cast<FindRequest*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process != GetCurrentProcessId() || !IsWindowVisible(window)) return TRUE;
    if (!Matches(window, req->className, req->title)) return TRUE;
    req->found = window;
    return FALSE;
}

// Unlike the top-level search, this one accepts hidden windows too, such as controls on a page
// that is not shown.
BOOL CALLBACK FindDescendant(HWND window, LPARAM param) {
    auto* req = reinterpret_cast<FindRequest*>(param);
    if (!Matches(window, req->className, req->title)) return TRUE;
    req->found = window;
    return FALSE;
}

// Lets this thread's own windows work while it waits.
void PumpFor(DWORD ms) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {  // not ours to take: put it back for the loop that waits for it
            PostQuitMessage(static_cast<int>(msg.wParam));
            // Reading on would return the same WM_QUIT again and again, as it has just been put
            // back.
            break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    // Sleeps for at most ms, but wakes as soon as a message arrives; with 0 it returns at once.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
}

// The path is set only when the file was written, so an empty path tells the caller that there is
// no picture on disk.
void WriteBmp(Screenshot& shot, const std::wstring& path) {
    // Bitmap rows are padded to a multiple of four bytes: a width of 5 needs 15 bytes and takes
    // 16.
    const int rowBytes = (shot.width * 3 + 3) & ~3;
    const DWORD imageBytes = static_cast<DWORD>(rowBytes) * shot.height;
    std::vector<uint8_t> file(sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER) + imageBytes);
    auto* fh = reinterpret_cast<BITMAPFILEHEADER*>(file.data());
    auto* ih = reinterpret_cast<BITMAPINFOHEADER*>(file.data() + sizeof(BITMAPFILEHEADER));
    fh->bfType = 0x4D42;  // "BM"
    fh->bfSize = static_cast<DWORD>(file.size());
    fh->bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    ih->biSize = sizeof(BITMAPINFOHEADER);
    ih->biWidth = shot.width;
    ih->biHeight = shot.height;  // bottom-up, as every viewer expects
    ih->biPlanes = 1;
    ih->biBitCount = 24;
    ih->biCompression = BI_RGB;
    ih->biSizeImage = imageBytes;
    uint8_t* bits = file.data() + fh->bfOffBits;
    for (int y = 0; y < shot.height; ++y) {
        // The pixels are held top row first and the file wants the bottom row first: with a height
        // of 10, row 0 goes to row 9.
        uint8_t* row = bits + static_cast<size_t>(shot.height - 1 - y) * rowBytes;
        for (int x = 0; x < shot.width; ++x) {
            uint32_t px = shot.pixels[static_cast<size_t>(y) * shot.width + x];
            // A pixel is 0x00RRGGBB and the file stores blue, green, red, so the lowest byte goes
            // first.
            row[x * 3 + 0] = static_cast<uint8_t>(px);
            row[x * 3 + 1] = static_cast<uint8_t>(px >> 8);
            row[x * 3 + 2] = static_cast<uint8_t>(px >> 16);
        }
    }
    if (WriteFileBytes(path, file.data(), file.size())) shot.path = path;
}

}  // namespace

// The condition is tried before the clock is read, so it runs at least once even with a limit of
// 0. The limit is checked only between tries: a condition that blocks makes the wait longer.
bool WaitFor(const std::function<bool()>& condition, DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GetTickCount64() >= end) return false;
        PumpFor(10);
    }
}

HWND WaitUntilFound(const std::function<HWND()>& find, DWORD timeoutMs) {
    HWND found = nullptr;
    WaitFor([&] { return (found = find()) != nullptr; }, timeoutMs);
    return found;
}

size_t Screenshot::DistinctColours() const {
    std::unordered_set<uint32_t> colours(pixels.begin(), pixels.end());
    return colours.size();
}

namespace {

// A null window gives an empty rectangle, for which the counts below come out as 0.
RECT ScreenRect(HWND shown) {
    RECT r = {};
    if (shown) GetWindowRect(shown, &r);
    return r;
}

// Calls visit with each pixel of the picture inside a rectangle of the screen.
template <typename Visit>
void ForEachPixelIn(const Screenshot& shot, const RECT& r, Visit visit) {
    // Moves the rectangle from screen to picture coordinates and cuts it to the picture. With the
    // origin at x 100 and a width of 50, a rectangle from 90 to 120 gives columns 0 to 19; one
    // wholly outside gives an empty range and no visit.
    const LONG left = std::max(r.left - shot.origin.x, 0L), top = std::max(r.top - shot.origin.y, 0L);
    const LONG right = std::min(r.right - shot.origin.x, static_cast<LONG>(shot.width));
    const LONG bottom = std::min(r.bottom - shot.origin.y, static_cast<LONG>(shot.height));
    for (LONG y = top; y < bottom; ++y)
        for (LONG x = left; x < right; ++x) visit(shot.pixels[static_cast<size_t>(y) * shot.width + x]);
}

}  // namespace

size_t Screenshot::DistinctColoursIn(HWND shown) const { return DistinctColoursIn(ScreenRect(shown)); }

size_t Screenshot::DistinctColoursIn(const RECT& screen) const {
    std::unordered_set<uint32_t> colours;
    ForEachPixelIn(*this, screen, [&](uint32_t px) { colours.insert(px); });
    return colours.size();
}

size_t Screenshot::DarkPixelsIn(HWND shown) const { return DarkPixelsIn(ScreenRect(shown)); }

size_t Screenshot::DarkPixelsIn(const RECT& screen) const {
    size_t dark = 0;
    ForEachPixelIn(*this, screen, [&](uint32_t px) {
        // A pixel is dark when red, green and blue are all below 0x60: 0x5F5F5F counts, 0x600000
        // does not.
        dark += ((px >> 16) & 0xFF) < 0x60 && ((px >> 8) & 0xFF) < 0x60 && (px & 0xFF) < 0x60;
    });
    return dark;
}

uint32_t Screenshot::At(POINT screen) const {
    const LONG x = screen.x - origin.x, y = screen.y - origin.y;
    // No pixel of a saved picture can equal this value, because SaveScreenshot clears the top byte
    // of each.
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFFFFFFFF;
    return pixels[static_cast<size_t>(y) * width + x];
}

// On a null window, a failure or a timeout, result is left as it was, so callers set it
// beforehand. The limit works only for windows of another thread; a window of the calling thread
// has its procedure called directly, however long that takes.
bool WindowDriver::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) const {
    DWORD_PTR r = 0;
    if (!window || !SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, m_timeout, &r)) return false;
    if (result) *result = static_cast<LRESULT>(r);
    return true;
}

HWND WindowDriver::Find(const wchar_t* className, const wchar_t* title) const {
    FindRequest req = {className, title, nullptr};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&req));
    return req.found;
}

HWND WindowDriver::FindChild(HWND parent, const wchar_t* className, const wchar_t* title) const {
    FindRequest req = {className, title, nullptr};
    // With a null parent EnumChildWindows would go through the top-level windows of the whole
    // desktop.
    if (parent) EnumChildWindows(parent, FindDescendant, reinterpret_cast<LPARAM>(&req));
    return req.found;
}

// Searches all levels below parent, where GetDlgItem looks only at direct children. If an id
// occurs more than once, the first one enumerated is returned.
HWND FindById(HWND parent, int id) {
    struct Search {
        int id;
        HWND found;
    } search = {id, nullptr};
    EnumChildWindows(
        parent,
        [](HWND child, LPARAM data) -> BOOL {
            auto* s = reinterpret_cast<Search*>(data);
            if (GetDlgCtrlID(child) != s->id) return TRUE;
            s->found = child;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND WindowDriver::Child(HWND parent, int id) const { return parent ? GetDlgItem(parent, id) : nullptr; }

HWND WindowDriver::WaitForWindow(const wchar_t* className, const wchar_t* title) const {
    HWND found = nullptr;
    WaitFor([&] { return (found = Find(className, title)) != nullptr; }, m_timeout);
    return found;
}

// A window that is merely hidden counts as gone, so this also works for forms that are kept after
// closing.
bool WindowDriver::WaitUntilGone(HWND window) const {
    return WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, m_timeout);
}

bool WindowDriver::WaitUntil(const std::function<bool()>& condition) const { return WaitFor(condition, m_timeout); }

std::wstring WindowDriver::Text(HWND window) const {
    LRESULT length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &length) || length <= 0) return {};
    // WM_GETTEXT counts the closing null in the buffer size: "abc" has length 3 and needs 4. The
    // resize to the number copied then drops that null, and also fits a text that became shorter
    // between the two messages.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    LRESULT got = 0;
    if (!Send(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), &got)) return {};
    text.resize(static_cast<size_t>(got));
    return text;
}

bool WindowDriver::SetText(HWND window, const std::wstring& text) const {
    LRESULT ok = 0;
    return Send(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), &ok) && ok;
}

// Adds to the text already there, one character message at a time, so an edit control handles each
// as typed input. The enabled check is needed because a sent message reaches a disabled control as
// well.
bool WindowDriver::Type(HWND window, const std::wstring& text) const {
    if (!window || !IsWindowEnabled(window)) return false;
    LRESULT length = 0;
    if (!Send(window, WM_GETTEXTLENGTH, 0, 0, &length)) return false;
    Send(window, EM_SETSEL, static_cast<WPARAM>(length), length);  // no-op for controls other than edits
    for (wchar_t ch : text) {
        if (!Send(window, WM_CHAR, ch, 1)) return false;
    }
    return true;
}

bool WindowDriver::Click(HWND button) const {
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
    // Returns only when the button's handler has finished or the limit has passed. A button that
    // opens a modal dialog would hold the caller here; PostClick is the one for those.
    return Send(button, BM_CLICK, 0, 0);
}

bool WindowDriver::PostClick(HWND button) const {
    if (!button || !IsWindowVisible(button) || !IsWindowEnabled(button)) return false;
    // True means only that the click was queued, so the caller has to wait for its effect.
    return PostMessageW(button, BM_CLICK, 0, 0) != 0;
}

bool WindowDriver::IsChecked(HWND button) const {
    LRESULT state = 0;
    return Send(button, BM_GETCHECK, 0, 0, &state) && state == BST_CHECKED;
}

Screenshot WindowDriver::SaveScreenshot(HWND window, const std::wstring& name) const {
    Screenshot shot;
    RECT rc;
    if (!window || !GetWindowRect(window, &rc)) return shot;
    // Have everything painted now, on whichever thread owns the window.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // The message does nothing, but its answer shows that the owning thread is handling messages
    // again after the redraw.
    Send(window, WM_NULL, 0, 0);
    PumpFor(0);

    shot.width = rc.right - rc.left;
    shot.height = rc.bottom - rc.top;
    shot.origin = {rc.left, rc.top};
    if (shot.width <= 0 || shot.height <= 0) return shot;
    // The window's whole area with its frame, as the window itself drew it.
    HDC windowDc = GetWindowDC(window);
    ScopedMemoryDc memory(CreateCompatibleDC(windowDc));
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = shot.width;
    bi.bmiHeader.biHeight = -shot.height;  // top down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedGdiObject bitmap(CreateDIBSection(windowDc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (memory && bitmap && bits) {
        ScopedSelectObject select(memory.Get(), bitmap.Get());
        BitBlt(memory.Get(), 0, 0, shot.width, shot.height, windowDc, 0, 0, SRCCOPY);
        // GDI may hold drawing calls back in a batch; the copy must be complete before the bits
        // are read directly.
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        shot.pixels.assign(p, p + static_cast<size_t>(shot.width) * shot.height);
        // The fourth byte of a 32-bit pixel has no defined content, and leftovers in it would make
        // equal colours count as different.
        for (uint32_t& px : shot.pixels) px &= 0x00FFFFFF;
    }
    ReleaseDC(window, windowDc);
    if (shot.pixels.empty()) return shot;

    std::wstring folder = ArtifactFolder();
    // The folder usually exists from an earlier picture, so the result is not checked; if it is
    // truly missing, the write fails and the path stays empty.
    CreateDirectoryW(folder.c_str(), nullptr);
    WriteBmp(shot, folder + L"\\" + name);
    return shot;
}

// Lies beside the test program, whatever the current directory is.
std::wstring ArtifactFolder() {
    wchar_t exe[MAX_PATH];
    DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring path(exe, n);
    size_t slash = path.find_last_of(L"\\/");
    return (slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash)) + L"\\artifacts";
}

namespace {

// Posts rather than sends, so that the helper thread is not held up by a window that does not
// answer.
BOOL CALLBACK CloseThreadWindow(HWND window, LPARAM) {
    if (IsWindowVisible(window)) PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

// uiWork runs on the calling thread, which owns its windows, and script on the helper. The limit
// starts when the script ends, so the script must bound its own waits.
void DriveWhile(const std::function<void()>& uiWork, const std::function<void()>& script, DWORD limitMs) {
    const DWORD uiThread = GetCurrentThreadId();
    ScopedHandle uiDone(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::thread helper([&] {
        // May run before uiWork has made its first window, so a script has to wait for what it
        // wants to drive.
        script();
        if (WaitForSingleObject(uiDone.Get(), limitMs) == WAIT_OBJECT_0) return;
        ADD_FAILURE() << "the windows were still open " << limitMs << " ms after the script ended";
        // The visible windows are asked to close first. If uiWork has still not returned after a
        // second, WM_QUIT follows every second, since each of several nested loops can use one up.
        EnumThreadWindows(uiThread, CloseThreadWindow, 0);
        while (WaitForSingleObject(uiDone.Get(), 1000) == WAIT_TIMEOUT) PostThreadMessageW(uiThread, WM_QUIT, 0, 0);
    });
    uiWork();
    SetEvent(uiDone.Get());
    // The helper uses this function's locals by reference, so it must end before they do.
    helper.join();
}

struct LoopWatchdog::State {
    DWORD thread;
    DWORD limit;
    // Atomic because the worker sets it while the watched thread may be reading it.
    std::atomic<bool> fired{false};
    ScopedHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    std::thread worker;
};

LoopWatchdog::LoopWatchdog(DWORD limitMs) : m_state(new State) {
    m_state->thread = GetCurrentThreadId();
    m_state->limit = limitMs;
    State* s = m_state;
    s->worker = std::thread([s] {
        if (WaitForSingleObject(s->stop.Get(), s->limit) == WAIT_OBJECT_0) return;
        // Set before the first WM_QUIT goes out, so a loop ended by it already finds Fired() true.
        s->fired = true;
        // Repeated every 100 ms until the destructor sets the stop event, because an inner loop
        // may swallow one WM_QUIT and leave the outer loop running.
        do {
            PostThreadMessageW(s->thread, WM_QUIT, kWatchdogExitCode, 0);
        } while (WaitForSingleObject(s->stop.Get(), 100) == WAIT_TIMEOUT);
    });
}

LoopWatchdog::~LoopWatchdog() {
    // The order matters: only after the join can no further WM_QUIT arrive, so the discard then
    // catches the leftovers before they end the next test's loop. The state goes last, as the
    // worker uses it to its end.
    SetEvent(m_state->stop.Get());
    m_state->worker.join();
    if (m_state->fired) ADD_FAILURE() << "a message loop ran past its time limit";
    DiscardPendingMessages();
    delete m_state;
}

bool LoopWatchdog::Fired() const { return m_state->fired; }

void DiscardPendingMessages() {
    // Paint messages stay until painted, so everything but WM_QUIT is handled.
    MSG msg;
    // The count ends the loop when a window never validates its paint area and so gets WM_PAINT
    // without end.
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Each round empties the queue and then waits up to 10 ms, so later rounds catch messages that
// timers or other threads bring in meanwhile. WM_QUIT is dropped here, where PumpFor puts it back.
void PumpPendingMessages(int rounds) {
    MSG msg;
    for (int round = 0; round < rounds; ++round) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

// The message carries a pointer to this function's buffer, so the list must belong to this
// process. A text is cut at 255 characters, and a cell that yields nothing gives an empty string.
std::wstring ListCellText(HWND list, int row, int column) {
    wchar_t text[256] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 256;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::vector<std::wstring> ListColumnTitles(HWND list) {
    std::vector<std::wstring> titles;
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    // The list view has no message for its number of columns; its header control knows it.
    const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        column.cchTextMax = 128;
        SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column));
        titles.push_back(text);
    }
    return titles;
}

// Works only on a tab control of this process, for the same reason as ListCellText; captions are
// cut at 127 characters.
std::vector<std::wstring> TabTexts(HWND tabs) {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        TCITEMW item = {};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(tabs, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}
