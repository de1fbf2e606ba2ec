// Typed links between rows of different tables that are not foreign-key
// columns: each row of the relation table pairs a left and a right row by
// their ROWIDs and names the kind of link by a type identifier.
#pragma once
#include "database/RecordsetMaster.h"
#include "foundation/Object.h"

class CModRelation : public CObject {
    DECLARE_CLASS_RECORD()
public:
    // Columns of the relation table after the replication header.
    enum Column : int { kRowidLeft = 7, kRowidRight = 8, kRowidRelation = 9 };
    // The one kind of link the program keeps: a visit and the journey-book row recorded for it.
    // Upper case, as a stored identifier reads back, so that the text compare finds stored links.
    static constexpr const wchar_t kVisitJourney[] = L"{419115C0-7E00-42AA-A38B-DD4E27891EDA}";

    explicit CModRelation(CDatabaseFile* table);
    ~CModRelation() override;
    CModRelation(const CModRelation&) = delete;
    CModRelation& operator=(const CModRelation&) = delete;

    // Selects the links of the type that the logged-in representative may see, only those of
    // one left row when leftRowId is given, and stands on the first; the caller reads
    // RowidRight and moves on with the master. False when there is none.
    bool SelectRelations(const wchar_t* leftRowId);
    // Appends a stamped link of the type from the left to the right row and writes it into
    // the table (not to its file: the caller saves the table). The result of the write.
    bool AddRelation(const wchar_t* leftRowId, const wchar_t* rightRowId);

    CRecordsetMaster& Master() { return m_master; }

private:
    CRecordsetMaster m_master;
};

// The relation module over the relation table, built on first use (after the table) and
// destroyed before it.
CModRelation& ModRelation();
