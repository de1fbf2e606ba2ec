// The sales test database for the report tests: rows written straight into
// the order, client, product, visit and cash tables (stamped as
// representative R1 unless a row names its "AID"), and the rows of a work
// table read back as texts.
#pragma once
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "tables/DbfGroup.h"
#include "tables/DocumentTables.h"
#include "tables/OrderTables.h"
#include "tables/ProductTables.h"
#include "tests/visits/PlanFixture.h"

class ReportWorld : public PlanFixture {
public:
    // Every row of the recordset's view in the order listed, its columns joined by "|".
    static std::vector<std::wstring> Rows(CRecordsetMaster& rows, std::initializer_list<int> columns) {
        std::vector<std::wstring> texts;
        for (bool on = rows.MoveFirst(); on; on = rows.MoveNext()) {
            std::wstring line;
            bool first = true;
            for (int c : columns) {
                if (!first) line += L"|";
                first = false;
                line += rows.GetField(c).GetText().Text();
            }
            texts.push_back(line);
        }
        return texts;
    }
};
