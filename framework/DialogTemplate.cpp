#include "framework/DialogTemplate.h"

#include <cstring>

namespace {

uint16_t ReadWord(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Steps over a menu, class or title field: 0x0000 none, 0xFFFF and an
// ordinal, or a zero-terminated UTF-16 text. Returns false when the field
// runs past the end.
bool SkipNameField(const uint8_t* bytes, size_t size, size_t& at) {
    if (at + 2 > size) return false;
    uint16_t first = ReadWord(bytes + at);
    if (first == 0xFFFF) {
        at += 4;
        return at <= size;
    }
    for (;;) {
        if (at + 2 > size) return false;
        uint16_t ch = ReadWord(bytes + at);
        at += 2;
        if (ch == 0) return true;
    }
}

constexpr size_t kClassicHeader = 18;  // style, extended style, item count, x, y, cx, cy

}  // namespace

size_t FindDialogFontSize(const uint8_t* bytes, size_t size) {
    if (!bytes || size < kClassicHeader) return 0;
    // The extended format starts with version 1 and the signature 0xFFFF.
    if (ReadWord(bytes) == 1 && ReadWord(bytes + 2) == 0xFFFF) return 0;
    if (!(bytes[0] & DS_SETFONT)) return 0;
    size_t at = kClassicHeader;
    for (int field = 0; field < 3; ++field) {  // menu, window class, title
        if (!SkipNameField(bytes, size, at)) return 0;
    }
    return at + 2 <= size ? at : 0;
}

unsigned ScaleDialogFontSize(unsigned pointSize, unsigned dpiPercent, unsigned screenDpi) {
    if (screenDpi == 0) screenDpi = 96;  // a failed measurement must not divide by zero
    // 64 bits so that a large percentage from the settings cannot wrap.
    uint64_t scaled = uint64_t{pointSize} * dpiPercent * 96 / screenDpi / 100;
    return scaled > 0xFFFF ? 0xFFFF : static_cast<unsigned>(scaled);
}

bool RescaleDialogFont(uint8_t* bytes, size_t size, unsigned dpiPercent, unsigned screenDpi) {
    size_t at = FindDialogFontSize(bytes, size);
    if (at == 0) return false;
    unsigned points = ScaleDialogFontSize(ReadWord(bytes + at), dpiPercent, screenDpi);
    bytes[at] = static_cast<uint8_t>(points & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>(points >> 8);
    return true;
}

DialogTemplateResource FindDialogTemplate(HINSTANCE module, int id) {
    DialogTemplateResource result;
    HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), RT_DIALOG);
    if (!info) return result;
    HGLOBAL loaded = LoadResource(module, info);  // module memory: nothing to free
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return result;
    result.bytes = static_cast<const uint8_t*>(bytes);
    result.size = SizeofResource(module, info);
    return result;
}
