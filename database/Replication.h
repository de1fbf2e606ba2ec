// The replication header that begins every replicated table, what an insert,
// update or delete does to it, and who the current user is. The device and the
// server exchange only what changed: new rows ("N"), changed rows ("C") and
// deletion records ("D") for rows the server already has ("C" or "S").
#pragma once
#include "foundation/String.h"

class CRecordset;
class CRecordsetMaster;

namespace replication {

// The header columns, in this order, of every replicated table.
enum Column : int {
    kRowId = 0,     // B 16: the row's identifier, the same on device and server
    kSyncState = 1, // C 1: replication state
    kRowState = 2,  // C 1: life-cycle state, "N" when created
    kOwner = 3,     // C 6: AID, the owning representative; "*" shared with all
    kWriter = 4,    // C 6: UID, the user who last wrote the row
    kCreated = 5,   // B 7: DC
    kChanged = 6,   // B 7: DM
};
constexpr int kHeaderColumns = 7;
// The object table keeps columns 0-4 of the header, then the table code of the deleted row.
constexpr int kObjectTableCode = 5;

// Replication states (first character of SYNCSTAT).
constexpr wchar_t kStateNew = L'N';
constexpr wchar_t kStateChanged = L'C';
constexpr wchar_t kStateSent = L'S';
constexpr wchar_t kStateDeleted = L'D';
constexpr const wchar_t* kSharedOwner = L"*";

// The record-change actions.
enum Action : int { kInsert = 0, kUpdate = 1, kDelete = 2 };

// What one record change does to the header.
struct StampPlan {
    wchar_t syncState = 0;    // the new SYNCSTAT; 0 leaves it as it is
    bool newIdentity = false; // a new ROWID, ROWSTAT "N", the owner's code and the creation time
    bool touch = false;       // the writer's code and the time of change
    bool logDeletion = false; // a deletion record in the object table (the server knows the row)
};

// The plan for an action on a row whose SYNCSTAT begins with currentState (0 when empty).
StampPlan PlanStamp(int action, wchar_t currentState);

// The logged-in user, as the shell's login keeps it.
class ICurrentUser {
public:
    virtual CString UserAID() const = 0;  // the representative's code
    virtual CString UserUID() const = 0;  // the user's code
protected:
    ~ICurrentUser() = default;
};

// Registers the provider of the current user (null: nobody is logged in; the codes are then empty).
void SetCurrentUser(const ICurrentUser* user);
const ICurrentUser* CurrentUser();
CString CurrentUserAID();
CString CurrentUserUID();


// The standard record-change hook of replicated tables: stamps the header of
// the recordset's current row for an insert, an update or a delete, and
// leaves a deletion record in the object table for a deleted row the server
// knows. Always 0.
int StampRecord(CRecordset* recordset, int action);
// Makes StampRecord the record-change hook of every table that stamps its rows.
void InstallRecordStamping();
// The recordset over the object table that takes the deletion records.
CRecordsetMaster& ObjectRecordset();
// The recordset over the exchange's table directory.
CRecordsetMaster& TablesRecordset();

// Sets a list's recordset up to show what the logged-in representative may
// see: his own rows and the shared ones ("*"). Every other column criterion
// goes; with dropSorting the sorted views go too and the master is back in
// natural order.
void ResetRecordsetCriteria(CRecordsetMaster& master, bool dropSorting);
// Only the criterion of those rows, set on the owner column; the other columns' criteria stay.
void SetOwnerCriteria(CRecordsetMaster& master);

}  // namespace replication
