/*
 * Takes a test from the written demo device to a logged-in main window. LogIn works on the frame
 * that Start found, so it answers false as long as Start has not found one.
 */
#include "tests/support/DemoSession.h"

DemoSession::DemoSession(bool afterExchange)
    : m_written(WriteDemoDevice(m_dir.Path(), DemoDataToolPath(), afterExchange)) {}

HWND DemoSession::Start() {
    if (!m_palvor.Start(m_dir.File(L"PalvorCfg.txt"), m_dir.Path())) return nullptr;
    m_frame = m_palvor.WaitForWindow(kMainWindowClass);
    return m_frame;
}

bool DemoSession::LogIn(const wchar_t* name, const wchar_t* password) {
    return m_frame && m_palvor.LogIn(m_frame, name, password, &m_boxes);
}

HWND DemoSession::StartLoggedIn() { return Start() && LogIn() ? m_frame : nullptr; }

std::string DemoSession::Boxes() const {
    std::string text;
    // One question mark stands for each UTF-16 unit outside ASCII.
    for (wchar_t c : m_boxes) text.push_back(c < 128 ? static_cast<char>(c) : '?');
    return text;
}
