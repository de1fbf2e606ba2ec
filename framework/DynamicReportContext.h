// CFormRecordsetFilter::CDynamicReportContext: columns decided at run time.
// It owns the list form's grid descriptor, builds the column entries, the
// column list ("width;caption;...") and a table definition column by column, and binds
// the form to an in-memory fixed-record table that a report then fills.
#pragma once
#include <cstdint>
#include <vector>

#include "database/DatabaseFileFixed.h"
#include "database/RecordsetMaster.h"
#include "database/TableDefinition.h"
#include "foundation/PropertyString.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/GridDescriptor.h"

class CFormRecordsetFilter::CDynamicReportContext : public CObject {
public:
    static constexpr unsigned kDefaultStyle = 0x98DA001;
    static constexpr unsigned kTemplate = 800;
    static constexpr short kMenu = 79;
    static constexpr short kListControl = 1053;
    static constexpr int kColumnWidth = 15;          // characters of a table column unless told otherwise
    static constexpr int kColumnListLimit = 2044;          // longest joined column list

    // Binds the owning form (constructed without descriptor and master) to this context's.
    explicit CDynamicReportContext(CFormRecordsetFilter* owner);
    ~CDynamicReportContext() override;
    CDynamicReportContext(const CDynamicReportContext&) = delete;
    CDynamicReportContext& operator=(const CDynamicReportContext&) = delete;

    // Room for n columns, none added yet. Always 1.
    int Reserve(int n);
    // 1 added; 0 refused (no room, or a column list that would grow too long: then no later column either).
    // tableWidth: characters of the column in the table, 0 for the usual kColumnWidth.
    int AddColumn(const wchar_t* caption, int width, uint16_t field, uint16_t keyColumn, uint16_t flags, uintptr_t extra,
                  int tableWidth, uint16_t internalType);
    // Binds the table to the columns, the master to the table and the form's list to the descriptor.
    void Open();
    // Unbinds all of it and forgets the columns.
    void Close();

    CDatabaseFileFixed m_table;
    GridDescriptor m_descriptor = {};
    TABLE_DEFINITION m_definition = {};
    CRecordsetMaster m_master;
    int m_capacity = 0;
    int m_count = 0;
    CFormRecordsetFilter* m_form;
    CPropertyString m_spec;

private:
    std::vector<uint16_t> m_types;
    std::vector<uint16_t> m_widths;
    std::vector<GridColumn> m_columns;
};
