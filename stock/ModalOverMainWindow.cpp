/*
 * Yields IDCANCEL for a null form, and passes no rectangle when the owner has no window or its
 * bounds cannot be read.
 */
#include "stock/ModalOverMainWindow.h"

#include "framework/FormWnd.h"
#include "framework/FrameworkState.h"

INT_PTR DoModalOverMainWindow(CFormWnd* form, CFormWnd* parent) {
    if (!form) return IDCANCEL;
    CFormWnd* owner = g_mainFrameForm ? g_mainFrameForm : parent;
    RECT rect = {};
    RECT* where = nullptr;
    if (owner && owner->m_hWnd && GetWindowRect(owner->m_hWnd, &rect)) where = &rect;
    return form->DoModalForm(owner, where);
}
