/*
 * Sorts command ids into a close, a record step or neither, and carries out the first two.
 */
#include "framework/DetailCommand.h"

#include "framework/FormRecordsetFilter.h"
#include "framework/FormWnd.h"

DetailCommand DetailCommand::ReadId(int id) {
    DetailCommand command;
    if (id == IDOK || id == IDCANCEL) {
        command.kind = kClose;
        command.how = id == IDOK ? 1 : 2;
    } else if (id >= CFormWnd::kCmdFirstRecord && id <= CFormWnd::kCmdLastRecord) {
        command.kind = kStep;
        // The ids must stay consecutive and in letter order: kCmdFirstRecord gives 'A', the id two
        // above it 'C'.
        command.step = static_cast<wchar_t>(L'A' + (id - CFormWnd::kCmdFirstRecord));
    }
    return command;
}

DetailCommand DetailCommand::Read(WPARAM wParam) {
    return HIWORD(wParam) <= 1 ? ReadId(LOWORD(wParam)) : DetailCommand();
}

bool HandleDetailCommand(CFormWnd* form, CRecordset* records, const DetailCommand& command) {
    switch (command.kind) {
    // True says only that the command was recognised; the result of the close is dropped.
    case DetailCommand::kClose: (void)CloseDetailForm(form, command.how); return true;
    case DetailCommand::kStep: MoveDetailRecord(form, records, command.step); return true;
    default: return false;
    }
}
