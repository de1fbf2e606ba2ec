// Waits for Palvor's main window, saves a picture of it as a PNG and, when
// asked, closes the program:
//
//   palvor_screenshot <file.png> [--close] [--wait seconds]
//
// Used by the run command on a machine without a display, where nobody can
// look at the window itself. Exit code 0 when the picture was saved.
#include <windows.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// FindWindowW in wmain gets this class name and no title, so it must equal the name the program
// registers, or the wait runs out.
constexpr wchar_t kMainWindowClass[] = L"HalverdinePalvorCls";

void PutBigEndian(std::string& out, uint32_t value) {
    // Highest byte first, as PNG stores its integers: a width of 800 (0x320) goes out as 00 00 03
    // 20.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data, so those two are joined in
// body first. Exactly four characters of type are read.
void PutChunk(std::string& out, const char* type, const std::string& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    std::string body(type, 4);
    body += data;
    out += body;
    PutBigEndian(out, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                                  static_cast<uInt>(body.size()))));
}

// 8-bit RGB, no interlace; every row with filter 0.
bool WritePng(const std::wstring& path, int width, int height, const std::vector<uint32_t>& pixels) {
    std::string raw;
    // One filter byte and three colour bytes a pixel: 800 x 600 needs 600 * 2401 = 1,440,600
    // bytes.
    raw.reserve(static_cast<size_t>(height) * (1 + 3 * static_cast<size_t>(width)));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            // A pixel reads as 0x00RRGGBB; the shifts put red first, as PNG wants it, and drop the
            // unused top byte.
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            raw.push_back(static_cast<char>((p >> 16) & 0xFF));
            raw.push_back(static_cast<char>((p >> 8) & 0xFF));
            raw.push_back(static_cast<char>(p & 0xFF));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                  static_cast<uLong>(raw.size()), 9) != Z_OK)
        return false;
    // compress2 has replaced the worst-case size with the real one; without the cut, the spare
    // zero bytes would end up in the IDAT chunk.
    packed.resize(packedSize);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    PutBigEndian(header, static_cast<uint32_t>(width));
    PutBigEndian(header, static_cast<uint32_t>(height));
    // The explicit length is needed because the literal holds zero bytes and would otherwise end
    // after the second one.
    header += std::string("\x08\x02\x00\x00\x00", 5);
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", packed);
    PutChunk(png, "IEND", std::string());

    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // A short write counts as a failure too, not only an error from WriteFile.
    const bool ok = WriteFile(file, png.data(), static_cast<DWORD>(png.size()), &written, nullptr) && written == png.size();
    CloseHandle(file);
    return ok;
}

// Copies the window's rectangle from the screen, so anything lying over the window is in the
// picture as well. That is why wmain brings it to the front first.
bool Capture(HWND window, int& width, int& height, std::vector<uint32_t>& pixels) {
    RECT rc;
    if (!GetWindowRect(window, &rc)) return false;
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
    if (width <= 0 || height <= 0) return false;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, the row order WritePng expects; a positive one
    // would turn the picture upside down.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (memory && bitmap && bits) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        ok = BitBlt(memory, 0, 0, width, height, screen, rc.left, rc.top, SRCCOPY) != 0;
        // GDI may still hold the copy in its batch, so it is flushed before the pixels are read
        // directly.
        GdiFlush();
        const uint32_t* p = static_cast<const uint32_t*>(bits);
        pixels.assign(p, p + static_cast<size_t>(width) * height);
        // A bitmap cannot be deleted while it is selected into a device context, so the old object
        // goes back first.
        SelectObject(memory, old);
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fwprintf(stderr, L"usage: palvor_screenshot <file.png> [--close] [--wait seconds]\n");
        return 2;
    }
    bool close = false;
    int waitSeconds = 60;
    for (int i = 2; i < argc; ++i) {
        // Unknown options are ignored, and so is a --wait that has no value after it.
        if (lstrcmpW(argv[i], L"--close") == 0) close = true;
        else if (lstrcmpW(argv[i], L"--wait") == 0 && i + 1 < argc) waitSeconds = _wtoi(argv[++i]);
    }
    HWND window = nullptr;
    // Ten tries a second, so 60 s makes 600. With zero, a negative number or text that is no
    // number, the loop does not run and the window counts as missing.
    for (int i = 0; i < waitSeconds * 10 && !window; ++i) {
        HWND found = FindWindowW(kMainWindowClass, nullptr);
        if (found && IsWindowVisible(found)) window = found;
        else Sleep(100);
    }
    if (!window) {
        fwprintf(stderr, L"Palvor's window did not appear within %d s\n", waitSeconds);
        return 1;
    }
    // Let the program finish its first painting.
    Sleep(1500);
    SetForegroundWindow(window);
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Sleep(500);
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    const bool saved = Capture(window, width, height, pixels) && WritePng(argv[1], width, height, pixels);
    // Posted whether or not the picture was saved, and without waiting for the program to end.
    if (close) PostMessageW(window, WM_CLOSE, 0, 0);
    if (!saved) {
        fwprintf(stderr, L"the picture could not be saved\n");
        return 1;
    }
    return 0;
}
