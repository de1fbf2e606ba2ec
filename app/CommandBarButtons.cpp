/*
 * Translates three bit masks into one zero-terminated list of button codes and hands it to the
 * form's command bar. The program's own images come first, lowest bit first, then the flag buttons
 * in the order of the two tables.
 */
#include "app/CommandBarButtons.h"

#include "framework/CtlCommandBar.h"
#include "framework/FormWnd.h"

namespace {

constexpr int kMaxCodes = 73;

struct FlagButton {
    unsigned flag;
    WORD code;
};

// Each after a separator.
constexpr FlagButton kSeparated[] = {
    {0x8000, 0x401}, {0x100, 0x40B}, {0x200, 0x40C}, {0x400, 0x40D}, {0x800, 0x40E}, {0x2000, 0x40F}, {0x4000, 0x101},
};
// One group after a single separator.
constexpr FlagButton kGrouped[] = {
    {0x10000, 0x410},  {0x20000, 0x411},   {0x40000, 0x412},   {0x80000, 0x413},   {0x100000, 0x414},
    {0x200000, 0x415}, {0x400000, 0x416},  {0x1000000, 0x418}, {0x2000000, 0x419}, {0x4000000, 0x41A},
    {0x8000000, 0x41B}, {0x20000000, 0x41D}, {0x40000000, 0x404},
};

}  // namespace

std::vector<WORD> CommandBarCodes(unsigned imageMask, unsigned separatorMask, unsigned extraFlags) {
    std::vector<WORD> codes;
    auto add = [&](WORD code) {
        // Codes past the limit are dropped silently; full masks could ask for more than 73.
        if (codes.size() < kMaxCodes) codes.push_back(code);
    };
    int added = 0;
    for (unsigned n = 0; n < 32; ++n) {
        if (!(imageMask & (1u << n))) continue;
        // The separator mask counts the buttons added so far, not the image numbers. With images
        // 0x6 and separators 0x2, bit 1 refers to the second button, so the list is image 1,
        // separator, image 2.
        if (added < 32 && (separatorMask & (1u << added))) add(CtlCommandBar::kSeparator);
        add(static_cast<WORD>(CtlCommandBar::kOwnImage + n));
        ++added;
    }
    for (const FlagButton& b : kSeparated) {
        if (!(extraFlags & b.flag)) continue;
        // A bar never begins with a separator.
        if (!codes.empty()) add(CtlCommandBar::kSeparator);
        add(b.code);
    }
    if ((extraFlags & 0x30000) && !codes.empty()) add(CtlCommandBar::kSeparator);
    for (const FlagButton& b : kGrouped)
        if (extraFlags & b.flag) add(b.code);
    // Added past the limit on purpose: a full list holds 73 codes and still gets its terminating
    // zero.
    codes.push_back(0);
    return codes;
}

void SetCommandBarButtons(CFormWnd* form, unsigned imageMask, unsigned separatorMask, unsigned extraFlags) {
    if (!form || !form->HasOwnToolbar()) return;
    const std::vector<WORD> codes = CommandBarCodes(imageMask, separatorMask, extraFlags);
    form->CommandBar().AddButtons(codes.data());
}
