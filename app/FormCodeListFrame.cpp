/*
 * Builds a tabbed frame out of four code-list pages from one static definition. The table and page
 * slots are a base constructed ahead of the switch form, which takes the table's address; the page
 * forms are members and join the slots last.
 */
#include "app/FormCodeListFrame.h"

#include "framework/DetailCommand.h"

DEFINE_CLASS_RECORD(CFormCodeListFrame, CFormSwitchWnd);

namespace {

constexpr unsigned kFrameStyle = 0x90F0000;
constexpr int kMenuId = 79;

SwitchPageTable FrameTable(const CFormCodeListFrame::Definition& definition, SwitchPage* pages) {
    return {kFrameStyle, definition.templateId, kMenuId, definition.tabControlId, definition.captionsStringId,
            0, 0, CFormCodeListFrame::kPages, pages};
}

}  // namespace

// The order of bases is needed: FrameTable must have filled the table before CFormSwitchWnd
// receives it. The page forms do not exist until the bases are built, so their addresses are
// entered in the body.
CFormCodeListFrame::CFormCodeListFrame(const Definition& definition)
    : CodeListFrameParts{{}, FrameTable(definition, pages)},
      CFormSwitchWnd(&table),
      m_groups{CFormGroup(definition.pages[0]), CFormGroup(definition.pages[1]), CFormGroup(definition.pages[2]),
               CFormGroup(definition.pages[3])} {
    StampClassRecord();
    m_contextName = definition.contextName;
    for (int i = 0; i < kPages; ++i) pages[i].form = &m_groups[i];
}

CFormCodeListFrame::~CFormCodeListFrame() {
    // The switch form's own destructor still walks the table: no page points at a page form gone before it.
    for (SwitchPage& page : pages) page.form = nullptr;
}

LRESULT CFormCodeListFrame::OnCommand(WPARAM wParam, LPARAM lParam) {
    const DetailCommand command = DetailCommand::Read(wParam);
    // A closing command ends here with 1 and does not reach the switch form; command.how carries
    // the way of closing on to CloseDetailForm.
    if (command.IsClose()) {
        (void)CloseDetailForm(this, command.how);
        return 1;
    }
    return CFormSwitchWnd::OnCommand(wParam, lParam);
}
