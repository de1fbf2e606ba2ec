// The commands every detail form answers alike: OK and Cancel close it, the
// four record steps of its command bar move it through the rows of its list.
// A form reads the command once and then does its own part around the common
// answer:
//
//     const DetailCommand command = DetailCommand::Read(wParam);
//     if (command.IsStep()) { MoveDetailRecord(this, &rows, command.step); RefreshPages(); return 1; }
//     if (HandleDetailCommand(this, &rows, command)) return 1;
#pragma once
#include <windows.h>

class CFormWnd;
class CRecordset;

struct DetailCommand {
    enum Kind { kOther, kClose, kStep };

    Kind kind = kOther;
    int how = 0;        // kClose: 1 OK, 2 Cancel, as CloseDetailForm takes it
    wchar_t step = 0;   // kStep: the letter MoveDetailRecord takes, 'A' first to 'D' last

    // A command from a button, a menu or an accelerator; control notifications are kOther.
    static DetailCommand Read(WPARAM wParam);
    // The same by the command id alone, for forms that take any notification code.
    static DetailCommand ReadId(int id);

    bool IsClose() const { return kind == kClose; }
    bool IsStep() const { return kind == kStep; }
    bool IsCloseOrStep() const { return kind != kOther; }
    bool IsOk() const { return kind == kClose && how == 1; }
};

// The plain answer: a close goes through CloseDetailForm, a step moves the records. True when
// the command was one of them; the form's OnCommand then returns 1.
bool HandleDetailCommand(CFormWnd* form, CRecordset* records, const DetailCommand& command);
