/*
 * Resets every field of the one global user to the logged-out state.
 */
#include "app/CurrentUser.h"

CCurrentUser g_currentUser;

void CCurrentUser::Clear() {
    m_name.Empty();
    m_letters.Empty();
    m_userUid.Empty();
    m_userAid.Empty();
    m_costCentre.Empty();
    m_maxDiscount = 0;
}
