// The logged-in user: who he is, which representative he works under and
// which access letters he holds. The login fills it; record stamping, the
// settings store, identifier templates, the access test and the business
// modules read it. Everything is empty (MaxDiscount 0) until a login succeeds.
#pragma once
#include "database/Replication.h"
#include "foundation/String.h"

class CCurrentUser : public replication::ICurrentUser {
public:
    CString UserAID() const override { return m_userAid; }
    CString UserUID() const override { return m_userUid; }

    // Everything emptied: nobody is logged in.
    void Clear();

    CString m_name;       // the login name
    CString m_letters;    // access letters, case-sensitive; "A" the administrator
    CString m_userUid;    // the user's own code
    CString m_userAid;    // the representative code the user works under
    CString m_costCentre; // IDCCenter
    int m_maxDiscount = 0;
};

// The one current user of the program (registered with the stamping layer at start-up).
extern CCurrentUser g_currentUser;
