// Small in-memory client and order tables with the replication header, for
// the list form's tests: rows are added through a master, without stamping.
#pragma once
#include <windows.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "database/DatabaseFileFixed.h"
#include "database/RecordsetMaster.h"
#include "database/Replication.h"

namespace listfixtures {

// Client: the header's first four columns, then its key, name and city.
enum ClientColumn { kcRowId, kcSync, kcRowState, kcOwner, kcIdClient, kcName, kcCity, kcColumns };
inline const uint16_t kClientWidths[kcColumns] = {16, 1, 1, 6, 10, 30, 20};
inline const uint16_t kClientTypes[kcColumns] = {FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT};

// Order: the header, its number, the client's key and the total.
enum OrderColumn { koRowId, koSync, koRowState, koOwner, koNumber, koIdClient, koTotal, koColumns };
inline const uint16_t kOrderWidths[koColumns] = {16, 1, 1, 6, 10, 10, 10};
inline const uint16_t kOrderTypes[koColumns] = {FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_TEXT, FT_MONEY};

inline TABLE_DEFINITION Definition(int columns, const uint16_t* types, const uint16_t* widths) {
    TABLE_DEFINITION d = {static_cast<uint16_t>(columns), 0, -1, nullptr, types, 0, FT_ALIGN_LEFT, nullptr, {}, 0};
    d.layout.widths = widths;
    return d;
}

using Values = std::initializer_list<std::pair<int, const wchar_t*>>;

// A table in memory with a master over it; the rows' owner defaults to the shared "*".
class Table {
public:
    Table(int columns, const uint16_t* types, const uint16_t* widths, bool stamps)
        : m_definition(Definition(columns, types, widths)), m_table(&m_definition), m_master(&m_table) {
        m_master.m_recordChange = false;
        if (stamps) m_table.SetFlags(m_table.Flags() | CDatabaseFile::kFlagStampRows);
    }
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    void Add(Values values) {
        if (!m_master.AddNew()) return;
        m_master.GetField(replication::kRowState).SetText(L"N");
        m_master.GetField(replication::kOwner).SetText(replication::kSharedOwner);
        for (const auto& [column, text] : values) m_master.GetField(column).SetText(text);
        (void)m_master.Update();
    }

    CDatabaseFileFixed& File() { return m_table; }
    CRecordsetMaster& Master() { return m_master; }

private:
    TABLE_DEFINITION m_definition;
    CDatabaseFileFixed m_table;
    CRecordsetMaster m_master;
};

struct Clients : Table {
    Clients() : Table(kcColumns, kClientTypes, kClientWidths, true) {
        Add({{kcIdClient, L"C1"}, {kcName, L"Novák"}, {kcCity, L"Brno"}});
        Add({{kcIdClient, L"C2"}, {kcName, L"Dvořák"}, {kcCity, L"Praha"}});
        Add({{kcIdClient, L"C3"}, {kcName, L"Nováková"}, {kcCity, L"Olomouc"}});
        Add({{kcIdClient, L"C4"}, {kcName, L"Černý"}, {kcCity, L"Brno"}});
    }
};

struct Orders : Table {
    Orders() : Table(koColumns, kOrderTypes, kOrderWidths, true) {
        Add({{koNumber, L"O1"}, {koIdClient, L"C1"}, {koTotal, L"100"}});
        Add({{koNumber, L"O2"}, {koIdClient, L"C2"}, {koTotal, L"250.5"}});
        Add({{koNumber, L"O3"}, {koIdClient, L"C3"}, {koTotal, L"80"}});
        Add({{koNumber, L"O4"}, {koIdClient, L"C9"}, {koTotal, L"5"}});
        Add({{koNumber, L"O5"}, {koIdClient, L""}, {koTotal, L"7"}});
    }
};

}  // namespace listfixtures
