// Dialog templates as the resource compiler lays them out, and the rescaling
// of their font for the display.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Offset of the 16-bit point size in a classic template (not the extended
// format) whose style has DS_SETFONT; 0 when the template has no such field
// or is too short to hold it.
size_t FindDialogFontSize(const uint8_t* bytes, size_t size);

// The point size scaled as size x percentage x 96 / DPI / 100 (integer
// arithmetic, left to right): with the percentage as measured on that screen
// the size stays, with a percentage set by the user fonts grow or shrink.
unsigned ScaleDialogFontSize(unsigned pointSize, unsigned dpiPercent, unsigned screenDpi);

// Rewrites the point size in a copy of a template; false (bytes unchanged)
// when the template is extended, has no DS_SETFONT or is damaged.
bool RescaleDialogFont(uint8_t* bytes, size_t size, unsigned dpiPercent, unsigned screenDpi);

// The template resource of the id in the module: its bytes, not a copy; empty when missing.
struct DialogTemplateResource {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};
DialogTemplateResource FindDialogTemplate(HINSTANCE module, int id);
