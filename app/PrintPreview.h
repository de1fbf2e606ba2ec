// The preview of a rendered printout: the text file in a fixed-pitch view
// with three commands: print, print options, and send by e-mail. The e-mail
// form asks for recipient and subject; the printout becomes the message body.
#pragma once
#include <windows.h>

#include "app/PrintContextText.h"
#include "framework/FormWnd.h"

class CPrintContextText::CFormPreview : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kTemplateId = 1500;
    static constexpr int kCmdOptions = 31;
    static constexpr int kCmdPrint = 35;
    static constexpr int kCmdEMail = 80;
    // The e-mail body is rendered this wide, whatever the paper.
    static constexpr int kEMailWidth = 90;

    explicit CFormPreview(CPrintContextText* context);
    ~CFormPreview() override;

    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Loads the text file into the view; false (after saying why) when it cannot be read.
    int Reload() override;

    // Runs the preview modally over the main window; what the run gave back.
    INT_PTR Run(CFormWnd* parent);
    void SendByEMail();

    CPrintContextText* m_context;
    HWND m_view = nullptr;

private:
    void ApplyFont();
};

class CPrintContextText::CFormEMail : public CFormWnd {
    DECLARE_CLASS_RECORD()
public:
    static constexpr int kTemplateId = 1502;
    static constexpr int kIdRecipient = 1007;
    static constexpr int kIdSubject = 1008;

    explicit CFormEMail(CPrintContextText* context);
    INT_PTR OnInitDialog(WPARAM wParam, DialogCreation* creation) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    int ExchangeData(int direction) override;

    CPrintContextText* m_context;
};

// The preview font's height for a size in points: text grows with only half
// of the display scaling.
int PreviewFontHeight(int points, unsigned dpiPercent);
