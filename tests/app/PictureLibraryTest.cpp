// Pictures loaded for the forms: the size in screen pixels of good BMP, GIF
// and JPEG files (96 pixels at 96 dpi are 2540 HIMETRIC), and damaged or missing files giving an empty picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include <wincodec.h>

#include "app/PictureLibrary.h"
#include "tests/support/TestFiles.h"

namespace {

// A 24-bit bottom-up BMP of width x height, every pixel blue.
std::vector<unsigned char> Bitmap(int width, int height) {
    // BMP rows are padded to a multiple of 4 bytes: 10 pixels take 30 bytes and a stride of 32,
    // while 96 pixels take 288 and need no padding.
    const int stride = (width * 3 + 3) & ~3;
    const int dataSize = stride * height;
    // The pixels start after a 14-byte file header and a 40-byte info header. The buffer starts as
    // zeros, so just the fields that differ from zero are set below.
    std::vector<unsigned char> b(54 + static_cast<size_t>(dataSize), 0);
    // Writes the value lowest byte first, as BMP headers require.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    // A positive height means that the rows are stored from the bottom up.
    put32(22, static_cast<uint32_t>(height));
    b[26] = 1;
    b[28] = 24;
    put32(34, static_cast<uint32_t>(dataSize));
    // The resolution is in pixels per metre: 3780 * 0.0254 is about 96 dpi, so a picture pixel
    // matches a screen pixel at 96 dpi.
    put32(38, 3780);
    put32(42, 3780);
    // Pixels are stored blue, green, red, so setting the first byte of each gives pure blue.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b[54 + static_cast<size_t>(y * stride + x * 3)] = 0xFF;
    return b;
}

// A picture of width x height in the format of the encoder (GIF, JPEG), made
// by the platform's imaging component; false when it cannot make it.
bool EncodePicture(const std::wstring& path, const GUID& format, UINT width, UINT height) {
    // COM must already be initialised on the calling thread. The pointers start as null and the
    // chain of calls stops at the first failure, so the end of the function releases just what was
    // created.
    IWICImagingFactory* factory = nullptr;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory)))) return false;
    IWICStream* stream = nullptr;
    IWICBitmapEncoder* encoder = nullptr;
    IWICBitmapFrameEncode* frame = nullptr;
    bool ok = SUCCEEDED(factory->CreateStream(&stream)) && SUCCEEDED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) &&
              SUCCEEDED(factory->CreateEncoder(format, nullptr, &encoder)) &&
              SUCCEEDED(encoder->Initialize(stream, WICBitmapEncoderNoCache)) &&
              SUCCEEDED(encoder->CreateNewFrame(&frame, nullptr)) && SUCCEEDED(frame->Initialize(nullptr)) &&
              SUCCEEDED(frame->SetSize(width, height));
    // SetPixelFormat also writes back the format the encoder will really take. A GIF frame cannot
    // hold 24-bit pixels, so the row layout is chosen from the answer and not from the request.
    WICPixelFormatGUID pixels = GUID_WICPixelFormat24bppBGR;
    if (ok) ok = SUCCEEDED(frame->SetPixelFormat(&pixels));
    if (ok) {
        const UINT stride = (width * 3 + 3) & ~3u;
        UINT bits = 24;
        if (pixels == GUID_WICPixelFormat8bppIndexed) bits = 8;
        // At a width of 30, a row is 32 bytes with 8 bits a pixel and 92 bytes with 24 bits, both
        // rounded up to 4.
        const UINT rowBytes = bits == 8 ? (width + 3) & ~3u : stride;
        std::vector<BYTE> data(static_cast<size_t>(rowBytes) * height, 0x80);
        // Indexed pixels mean nothing without colours, so the frame gets its palette before the
        // pixels are written.
        if (bits == 8) {
            IWICPalette* palette = nullptr;
            if (SUCCEEDED(factory->CreatePalette(&palette))) {
                palette->InitializePredefined(WICBitmapPaletteTypeFixedGray256, FALSE);
                frame->SetPalette(palette);
                palette->Release();
            }
        }
        // The frame has to be committed before the encoder, or the file would not be complete.
        ok = SUCCEEDED(frame->WritePixels(height, rowBytes, static_cast<UINT>(data.size()), data.data())) &&
             SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
    }
    if (frame) frame->Release();
    if (encoder) encoder->Release();
    if (stream) stream->Release();
    factory->Release();
    return ok;
}

// The start of a GIF of 2 x 3 pixels.
const unsigned char kGif[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 3, 0, 0x80, 0, 0, 0xFF, 0, 0, 0, 0, 0,
                              ',', 0, 0, 0, 0, 2, 0, 3, 0, 0, 2, 2, 0x44, 0x01, 0, ';'};

TEST(PictureLibrary, SizesInScreenPixels) {
    ScratchDir dir;
    const std::vector<unsigned char> bmp = Bitmap(96, 48);
    ASSERT_TRUE(WriteFileBytes(dir.File(L"a.bmp"), bmp.data(), bmp.size()));
    // The encoder is a COM object, so this has to come before the first EncodePicture.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ASSERT_TRUE(EncodePicture(dir.File(L"a.gif"), GUID_ContainerFormatGif, 30, 20));
    ASSERT_TRUE(EncodePicture(dir.File(L"a.jpg"), GUID_ContainerFormatJpeg, 40, 30));
    // Width and height differ in each file, so swapped sizes would be noticed.
    struct Case {
        const wchar_t* file;
        int width, height;
    } cases[] = {{L"a.bmp", 96, 48}, {L"a.gif", 30, 20}, {L"a.jpg", 40, 30}};
    for (const Case& c : cases) {
        CPictureLibrary picture(dir.File(c.file).c_str());
        EXPECT_EQ(c.width, picture.GetWidth()) << c.file;
        EXPECT_EQ(c.height, picture.GetHeight()) << c.file;
    }

    // Drawn into a bitmap: the picture's blue fills the rectangle it is given.
    CPictureLibrary picture(dir.File(L"a.bmp").c_str());
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP target = CreateCompatibleBitmap(screen, 20, 20);
    HGDIOBJ old = SelectObject(dc, target);
    // The 96 x 48 picture is scaled to 10 x 10 in a 20 x 20 bitmap. The pixel at 5,5 lies inside
    // the rectangle and must be blue, while the one at 15,15 lies outside and must stay black.
    picture.Render(dc, 0, 0, 10, 10);
    EXPECT_EQ(RGB(0, 0, 0xFF), GetPixel(dc, 5, 5));
    EXPECT_EQ(RGB(0, 0, 0), GetPixel(dc, 15, 15));
    // A bitmap cannot be deleted properly while it is selected, so the old one goes back into the
    // context first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
}

TEST(PictureLibrary, DamagedOrMissingFilesAreEmpty) {
    ScratchDir dir;
    std::vector<unsigned char> bmp = Bitmap(96, 48);
    // The width and height at bytes 18 to 25 survive the cut, so a size of 0 shows that a readable
    // size is not enough.
    bmp.resize(30);  // the header cut short
    // The signature and the screen descriptor take 13 bytes, so 12 is one short. The size at bytes
    // 6 to 9 is still there, as in the cut BMP.
    std::vector<unsigned char> gif(kGif, kGif + 12);  // cut in the screen descriptor
    // The first bytes are those of a real JPEG, so recognising the format by its start is not
    // enough to load it.
    const std::string garbage = "\xFF\xD8\xFF\xE0 not really a picture";
    ASSERT_TRUE(WriteFileBytes(dir.File(L"cut.bmp"), bmp.data(), bmp.size()));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"cut.gif"), gif.data(), gif.size()));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"bad.jpg"), garbage.data(), garbage.size()));
    ASSERT_TRUE(WriteFileBytes(dir.File(L"empty.bmp"), "", 0));
    // The last name was not written above, so it stands for a file that does not exist.
    for (const wchar_t* file : {L"cut.bmp", L"cut.gif", L"bad.jpg", L"empty.bmp", L"missing.bmp"}) {
        CPictureLibrary picture(dir.File(file).c_str());
        EXPECT_EQ(0, picture.GetWidth()) << file;
        EXPECT_EQ(0, picture.GetHeight()) << file;
        picture.Render(GetDC(nullptr), 0, 0, 10, 10);  // draws nothing, no fault
    }
}

}  // namespace
