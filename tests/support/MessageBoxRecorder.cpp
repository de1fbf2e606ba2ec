/*
 * Routes the message-box seam to the newest live recorder, which keeps each box and answers it
 * from its script or, once that is used up, by the box's type. Each recorder remembers the
 * recorder and the seam it replaced and puts them back when it ends, so nested recorders must end
 * in reverse order.
 */
#include "tests/support/MessageBoxRecorder.h"

#include <gtest/gtest.h>

#include "foundation/Seams.h"

namespace {

MessageBoxRecorder* g_active = nullptr;

std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), n, nullptr, nullptr);
    return out;
}

}  // namespace

MessageBoxRecorder::MessageBoxRecorder() : m_outer(g_active), m_previousSeam(seams::Current().messageBox) {
    g_active = this;
    seams::Current().messageBox = &MessageBoxRecorder::Answer;
}

MessageBoxRecorder::~MessageBoxRecorder() {
    g_active = m_outer;
    seams::Current().messageBox = m_previousSeam;
    FailUnexpected();
}

void MessageBoxRecorder::Clear() {
    FailUnexpected();
    m_shown.clear();
    m_scripted.clear();
    m_seen = 0;
}

// Boxes below m_seen were read back and pass: with two boxes read and a third shown later without
// a script, only index 2 fails.
void MessageBoxRecorder::FailUnexpected() const {
    for (size_t i = m_seen; i < m_shown.size(); ++i)
        if (!m_scripted[i])
            ADD_FAILURE() << "a message box no test expected: \"" << Utf8(m_shown[i].caption) << "\": \""
                          << Utf8(m_shown[i].text) << "\"";
}

int MessageBoxRecorder::Answer(HWND, const wchar_t* text, const wchar_t* caption, UINT type) {
    MessageBoxRecorder* self = g_active;
    if (!self) return IDCANCEL;
    self->m_shown.push_back({text ? text : L"", caption ? caption : L"", type});
    // Noted before the answer is popped, so the box that takes the last scripted answer still
    // counts as scripted.
    self->m_scripted.push_back(!self->m_answers.empty());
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
