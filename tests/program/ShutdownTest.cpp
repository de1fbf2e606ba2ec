// Shut-down never drops a table's changes unasked: a table whose save fails
// (the disk full when its file is replaced or grows) is named by its path,
// Retry saves it again and Cancel leaves its file as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/CurrentUser.h"
#include "app/ShellServices.h"
#include "foundation/Seams.h"
#include "program/PalvorApp.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"
#include "tests/support/TestFiles.h"

namespace {

bool g_failVat = false;
std::vector<std::wstring> g_boxes;
int g_answer = IDCANCEL;

bool IsVat(const wchar_t* path) {
    const std::wstring p = path ? path : L"";
    return p.size() >= 8 && p.compare(p.size() - 8, 8, L"\\vat.dbf") == 0;
}

BOOL MoveUnlessVat(const wchar_t* from, const wchar_t* to, DWORD flags) {
    if (g_failVat && IsVat(to)) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return MoveFileExW(from, to, flags);
}

// A full disk: a write that would make vat.dbf longer fails (overwriting its bytes does not).
BOOL WriteUnlessVatGrows(HANDLE file, const void* data, DWORD size, DWORD* written) {
    wchar_t path[MAX_PATH + 8] = {};
    LARGE_INTEGER at{}, length{}, none{};
    if (g_failVat && GetFinalPathNameByHandleW(file, path, MAX_PATH, 0) && IsVat(path) &&
        SetFilePointerEx(file, none, &at, FILE_CURRENT) && GetFileSizeEx(file, &length) &&
        at.QuadPart + size > length.QuadPart) {
        SetLastError(ERROR_DISK_FULL);
        return FALSE;
    }
    return WriteFile(file, data, size, written, nullptr);
}

// The user's answer; before Retry the disk has room again.
int Answer(HWND, const wchar_t* text, const wchar_t* caption, UINT) {
    g_boxes.push_back(std::wstring(caption) + L": " + text);
    if (g_answer == IDRETRY) g_failVat = false;
    return g_answer;
}

int VatRows(const std::wstring& folder) {
    CDbfVAT table;
    if (FAILED(table.Open((folder + L"vat.dbf").c_str(), -1))) return -1;
    return table.LiveRowCount();
}

class Shutdown : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterShellServices();
        g_currentUser.m_userAid = L"*";
        g_currentUser.m_userUid = L"ADM";
        saved = seams::Current();
        seams::Current().moveFile = MoveUnlessVat;
        seams::Current().writeFile = WriteUnlessVatGrows;
        seams::Current().messageBox = Answer;
        g_boxes.clear();
        folder = dir.Path() + L"\\";
        ASSERT_TRUE(OpenAllTables(folder.c_str()));
        ASSERT_TRUE(g_rsVAT.AddNew());
        ASSERT_TRUE(g_rsVAT.Update());
        g_failVat = true;
    }
    void TearDown() override {
        seams::Current() = saved;
        g_currentUser.Clear();
        (void)CloseAllTables();
    }

    ScratchDir dir;
    std::wstring folder;
    seams::Table saved;
};

TEST_F(Shutdown, RetrySavesTheTableOnceItCan) {
    const std::vector<unsigned char> before = ReadFileBytes(folder + L"vat.dbf");
    g_answer = IDRETRY;
    EXPECT_TRUE(CloseTablesAsked());
    EXPECT_EQ((std::vector<std::wstring>{L"Chyba: " + folder + L"vat.dbf"}), g_boxes);
    EXPECT_EQ(1, VatRows(folder));
    EXPECT_NE(before, ReadFileBytes(folder + L"vat.dbf"));
}

TEST_F(Shutdown, CancelLeavesTheFileAsItWas) {
    const std::vector<unsigned char> before = ReadFileBytes(folder + L"vat.dbf");
    g_answer = IDCANCEL;
    EXPECT_FALSE(CloseTablesAsked());
    EXPECT_EQ(1u, g_boxes.size());
    EXPECT_EQ(before, ReadFileBytes(folder + L"vat.dbf"));
    EXPECT_EQ(0, VatRows(folder));
    // Every other table was saved and closed all the same.
    for (const CatalogueEntry& entry : g_tableCatalogue) EXPECT_FALSE(entry.table->IsOpen()) << entry.fileName;
}

}  // namespace
