// A logged-in representative and user for tests: the codes the stamping,
// visibility and settings layers ask the current-user provider for; and the
// guard that makes one the current user for a scope and puts the previous one
// back when the scope ends, also when an assertion leaves a test early.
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

// The given user is the current one for the guard's lifetime.
class CurrentUserGuard {
public:
    explicit CurrentUserGuard(const replication::ICurrentUser* user) : m_previous(replication::CurrentUser()) {
        replication::SetCurrentUser(user);
    }
    ~CurrentUserGuard() { replication::SetCurrentUser(m_previous); }
    CurrentUserGuard(const CurrentUserGuard&) = delete;
    CurrentUserGuard& operator=(const CurrentUserGuard&) = delete;

private:
    const replication::ICurrentUser* m_previous;
};
