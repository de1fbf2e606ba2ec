// Stands in for the message box: answers from a script and keeps every text
// and caption it was shown, so a test never blocks on a modal box.
#pragma once
#include <windows.h>

#include <deque>
#include <string>
#include <vector>

struct ShownMessageBox {
    std::wstring text;
    std::wstring caption;
    UINT type;
};

class MessageBoxRecorder {
public:
    // Installs itself as the message-box seam for its lifetime.
    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    // Answers given in order (IDYES, IDNO, IDOK...); when the script runs out,
    // a box answers IDNO for Yes/No, IDCANCEL where it has Cancel, else IDOK.
    void Script(std::initializer_list<int> answers) { m_answers.insert(m_answers.end(), answers); }

    const std::vector<ShownMessageBox>& Shown() const { return m_shown; }
    void Clear() { m_shown.clear(); }

private:
    static int Answer(HWND, const wchar_t* text, const wchar_t* caption, UINT type);

    std::deque<int> m_answers;
    std::vector<ShownMessageBox> m_shown;
    MessageBoxRecorder* m_outer;
    int (*m_previousSeam)(HWND, const wchar_t*, const wchar_t*, UINT);
};
