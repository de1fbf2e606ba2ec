#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CDatabaseFile;
class CRecordsetMaster;

// A table sorted by one column, in a master of its own, made again when the table's rows have changed
// since: the rows of one key are found by a search, not row by row. A list that shows one key's rows
// picks them from a slot built of just these rows; its criteria still decide.
class CSortedByColumn {
public:
    explicit CSortedByColumn(int column);
    ~CSortedByColumn();

    // Appends the table rows whose column equals text by the view's order; false when the view cannot
    // be made (the caller then walks the whole table).
    bool RowsWith(CDatabaseFile* table, const wchar_t* text, std::vector<int32_t>* rows);

    // Puts rows into the table's natural order (file rows first, then the appended ones) and drops
    // repeats, as a slot built from them must hold them.
    static void SortNaturally(std::vector<int32_t>* rows);

private:
    CRecordsetMaster* ViewOf(CDatabaseFile* table);

    int m_column;
    std::unique_ptr<CRecordsetMaster> m_view;
    CDatabaseFile* m_table = nullptr;
    uint64_t m_changes = 0;
};
