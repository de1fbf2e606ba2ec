/*
 * Reads a whole file into global memory and has OleLoadPicture decode it once, in the constructor.
 * The resulting IPicture is held until the destructor, and drawing and size queries work from it
 * alone. Sizes follow the screen's resolution, whatever device is drawn on.
 */
#include "app/PictureLibrary.h"

#include <vector>

#include "platform/ScopedWin.h"

namespace {

// The file's bytes in a stream of global memory, for the loader.
IStream* FileStream(const wchar_t* path) {
    ScopedFile file(CreateFileW(path ? path : L"", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file.IsValid()) return nullptr;
    LARGE_INTEGER size = {};
    // The upper limit, 256 MB, also keeps the size within the DWORD that ReadFile takes.
    if (!GetFileSizeEx(file.Get(), &size) || size.QuadPart <= 0 || size.QuadPart > 0x10000000) return nullptr;
    ScopedGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size.QuadPart)));
    if (!memory) return nullptr;
    void* bytes = GlobalLock(memory.Get());
    DWORD read = 0;
    const BOOL ok = bytes && ReadFile(file.Get(), bytes, static_cast<DWORD>(size.QuadPart), &read, nullptr) &&
                    read == static_cast<DWORD>(size.QuadPart);
    if (bytes) GlobalUnlock(memory.Get());
    IStream* stream = nullptr;
    // TRUE hands the memory to the stream, so the scoped owner lets go only after success; on
    // failure it still frees the block.
    if (!ok || FAILED(CreateStreamOnHGlobal(memory.Get(), TRUE, &stream))) return nullptr;
    (void)memory.Release();  // the stream frees it
    return stream;
}

int ScreenPixels(OLE_XSIZE_HIMETRIC himetric, int axis) {
    const ScopedWindowDc screen(nullptr);
    const int dpi = screen ? GetDeviceCaps(screen.Get(), axis) : 96;
    // An inch is 2540 HIMETRIC units: at 96 dpi a width of 1270 gives 48 pixels.
    return MulDiv(himetric, dpi, 2540);
}

}  // namespace

CPictureLibrary::CPictureLibrary(const wchar_t* path) {
    // The platform's file loader is missing here: the same decoders are
    // reached through a stream over the file's bytes.
    IStream* stream = FileStream(path);
    if (!stream) return;
    void* picture = nullptr;
    if (SUCCEEDED(OleLoadPicture(stream, 0, FALSE, IID_IPicture, &picture))) m_picture = static_cast<IPicture*>(picture);
    stream->Release();
}

CPictureLibrary::~CPictureLibrary() {
    if (m_picture) m_picture->Release();
}

void CPictureLibrary::Render(HDC dc, int x, int y, int width, int height) {
    if (!m_picture) return;
    OLE_XSIZE_HIMETRIC w = 0;
    OLE_YSIZE_HIMETRIC h = 0;
    m_picture->get_Width(&w);
    m_picture->get_Height(&h);
    // HIMETRIC y runs upwards, so the source starts at h and has height -h; otherwise the picture
    // would be drawn upside down.
    m_picture->Render(dc, x, y, width, height, 0, h, w, -h, nullptr);
}

int CPictureLibrary::GetWidth() const {
    OLE_XSIZE_HIMETRIC w = 0;
    if (!m_picture || FAILED(m_picture->get_Width(&w))) return 0;
    return ScreenPixels(w, LOGPIXELSX);
}

int CPictureLibrary::GetHeight() const {
    OLE_YSIZE_HIMETRIC h = 0;
    if (!m_picture || FAILED(m_picture->get_Height(&h))) return 0;
    return ScreenPixels(h, LOGPIXELSY);
}
