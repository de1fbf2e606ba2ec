// Stands in for the message box: answers from a script and keeps every text
// and caption it was shown, so a test never blocks on a modal box.
//
// It is strict: a box is expected when the script answered it or when the
// test read it back (Shown()) before the recorder ends or is cleared; any
// other box fails the running test, as a box nobody planned for would stop a
// user.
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

    // The boxes shown so far; reading them makes them expected.
    const std::vector<ShownMessageBox>& Shown() const {
        m_seen = m_shown.size();
        return m_shown;
    }
    // Forgets the boxes shown so far (those neither scripted nor read fail the test).
    void Clear();
    // Forgets the boxes shown so far, all of them taken as expected: for set-up steps
    // whose boxes the test does not look at.
    void Forget() {
        (void)Shown();
        Clear();
    }

private:
    static int Answer(HWND, const wchar_t* text, const wchar_t* caption, UINT type);
    void FailUnexpected() const;

    std::deque<int> m_answers;
    std::vector<ShownMessageBox> m_shown;
    std::vector<bool> m_scripted;  // per shown box: answered by the script
    mutable size_t m_seen = 0;     // boxes read back by the test
    MessageBoxRecorder* m_outer;
    int (*m_previousSeam)(HWND, const wchar_t*, const wchar_t*, UINT);
};
