// A logged-in representative and user for tests: the codes the stamping,
// visibility and settings layers ask the current-user provider for.
#pragma once
#include "database/Replication.h"

class TestUser : public replication::ICurrentUser {
public:
    explicit TestUser(const wchar_t* aid, const wchar_t* uid = L"U1") : m_aid(aid), m_uid(uid) {}
    CString UserAID() const override { return CString(m_aid); }
    CString UserUID() const override { return CString(m_uid); }

private:
    const wchar_t* m_aid;
    const wchar_t* m_uid;
};
