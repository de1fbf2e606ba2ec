// CPictureLibrary: a picture file (BMP, GIF, JPEG) loaded through the OLE
// picture loader, its natural size in screen pixels, and drawing it at any
// size. A file that cannot be loaded leaves an empty picture: size 0 x 0,
// nothing drawn.
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

class CPictureLibrary {
public:
    explicit CPictureLibrary(const wchar_t* path);
    virtual ~CPictureLibrary();
    CPictureLibrary(const CPictureLibrary&) = delete;
    CPictureLibrary& operator=(const CPictureLibrary&) = delete;

    void Render(HDC dc, int x, int y, int width, int height);
    int GetWidth() const;
    int GetHeight() const;
    bool IsLoaded() const { return m_picture != nullptr; }

private:
    IPicture* m_picture = nullptr;
};
