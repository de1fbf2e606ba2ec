#include "tests/support/MessageBoxRecorder.h"

#include "foundation/Seams.h"

namespace {
MessageBoxRecorder* g_active = nullptr;
}

MessageBoxRecorder::MessageBoxRecorder() : m_outer(g_active), m_previousSeam(seams::Current().messageBox) {
    g_active = this;
    seams::Current().messageBox = &MessageBoxRecorder::Answer;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    g_active = m_outer;
    seams::Current().messageBox = m_previousSeam;
}

int MessageBoxRecorder::Answer(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    MessageBoxRecorder* self = g_active;
    if (!self) return IDCANCEL;
    self->m_shown.push_back({text ? text : L"", caption ? caption : L"", type});
    if (!self->m_answers.empty()) {
        int a = self->m_answers.front();
        self->m_answers.pop_front();
        return a;
    }
    switch (type & MB_TYPEMASK) {
        case MB_YESNO: return IDNO;
        case MB_OK: return IDOK;
        default: return IDCANCEL;
    }
}
