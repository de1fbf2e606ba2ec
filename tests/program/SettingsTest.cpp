// The settings pane and what it opens, with the real tables in a scratch
// folder: the pages each user sees and in which order, the user list reached
// from it, the module settings' reset of every setting with the restart, the
// replication settings and the table editor over the catalogue.
#include <algorithm>
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/AccessRights.h"
#include "app/CurrentUser.h"
#include "app/FormReplicationSettings.h"
#include "app/FormTableEditPane.h"
#include "app/FormTableEditor.h"
#include "app/FormUserList.h"
#include "app/ShellServices.h"
#include "clients/FormClientGroupFrame.h"
#include "products/FormProductGroupFrame.h"
#include "products/FormVATList.h"
#include "database/Replication.h"
#include "database/SettingValue.h"
#include "database/SystemTables.h"
#include "foundation/Context.h"
#include "foundation/Seams.h"
#include "tests/support/PrivateUserHive.h"
#include "framework/App.h"
#include "framework/FormRecordsetFilter.h"
#include "framework/FrameworkState.h"
#include "framework/SwitchPageOrder.h"
#include "orders/FormOrderType.h"
#include "program/FormFormSettings.h"
#include "program/FormSettingsPane.h"
#include "resources/ListFormIds.h"
#include "resources/SettingsIds.h"
#include "tables/ProductTables.h"
#include "tables/SharedRecordsets.h"
#include "tables/TableCatalogue.h"
#include "tests/support/MessageBoxRecorder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WindowDriver.h"

namespace {

// The settings pane's pages for an administrator and for anybody else, by
// caption string: equal orders in the reverse of the table, the map last.
TEST(SettingsPaneTable, OrderForAdministratorAndOthers) {
    const SwitchPageTable& table = SettingsPaneTable();
    std::vector<int> orders;
    for (int i = 0; i < table.pageCount; ++i) orders.push_back(table.pages[i].order);
    const std::vector<std::optional<int>> settings(static_cast<size_t>(table.pageCount));
    auto captions = [&](bool administrator) {
        std::vector<int> working = orders;
        std::vector<int> out;
        for (int index : switchpages::ArrangeSwitchPages(working, settings, administrator, true))
            out.push_back(table.pages[index].captionId);
        return out;
    };
    // Nastavení komunikace, Editor tabulek, Databáze, Nastavení formulářů, Typy platby, Typy dokladů,
    // Způsoby dodání, Typy aktivit, DPH, Typ návštěvy, Ratingy Návštev, Skupiny zákazníků, Skupiny
    // produktů, Přehled uživatelů, Nastavení zvuků, Zálohování, Konfigurace skeneru, Mapa.
    EXPECT_EQ((std::vector<int>{1407, 1718, 1702, 1701, 5707, 638, 5706, 213, 111, 169, 157, 205, 108, 452, 192, 200,
                                5705, 4580}),
              captions(true));
    EXPECT_EQ((std::vector<int>{1407, 1701, 5707, 638, 5706, 213, 111, 169, 157, 205, 108, 452, 192, 200, 5705, 4580}),
              captions(false));
}

std::vector<std::wstring> ItemTexts(HWND list, int column = 0) {
    std::vector<std::wstring> texts;
    const int count = static_cast<int>(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        wchar_t text[128] = {};
        LVITEMW item = {};
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = 128;
        SendMessageW(list, LVM_GETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
        texts.push_back(text);
    }
    return texts;
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterShellServices();
        SetShellApplicationName(L"Palvor");
        ASSERT_TRUE(LoadAccessTable(GetModuleHandleW(nullptr)));
        saved = seams::Current();
        folder = dir.Path() + L"\\";
        ASSERT_TRUE(OpenAllTables(folder.c_str()));
        replication::InstallRecordStamping();
        INITCOMMONCONTROLSEX controls = {sizeof(controls), 0x5FF};
        InitCommonControlsEx(&controls);
        ASSERT_TRUE(app.InitInstance(GetModuleHandleW(nullptr), L"", SW_SHOW));
        ASSERT_TRUE(frame.CreateMainWindow(L"Palvor"));
        SetWindowPos(frame.m_hWnd, nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_SHOWWINDOW);
        g_mainFrameForm = &frame;
        g_activeForm = &frame;
        LogIn(L"Admin", L"ADM", L"AS");
        // The pane of an earlier test hosted them; here the frame does.
        for (CFormWnd* form : Forms()) form->m_pOwner = nullptr;
    }
    static std::vector<CFormWnd*> Forms() {
        return {&g_formTableEditPane, &g_formReplicationSettings, &g_formUserList, &g_formModuleSettings,
                &g_formProductGroupFrame, &g_formClientGroupFrame, &g_formVATList,
                &g_formDeliveryTypeList, &g_formOrderTypeList, &g_formPaymentTypeList, &g_formSettingsPane};
    }
    void TearDown() override {
        for (CFormWnd* form : Forms())
            if (form->m_hWnd) form->Destroy();
        if (frame.m_hWnd) DestroyWindow(frame.m_hWnd);
        DiscardPendingMessages();
        ClearFormHistory();
        g_activeForm = g_mainFrameForm = nullptr;
        app.ExitInstance(0);
        seams::Current() = saved;
        g_currentUser.Clear();
        (void)CloseAllTables();
    }
    void LogIn(const wchar_t* name, const wchar_t* uid, const wchar_t* letters) {
        g_currentUser.m_name = name;
        g_currentUser.m_userAid = uid;
        g_currentUser.m_userUid = uid;
        g_currentUser.m_letters = letters;
    }
    std::vector<std::wstring> PaneItems(CFormSwitchWnd& pane) { return ItemTexts(pane.MainControl()); }
    std::string Boxes() {
        std::string out;
        for (const auto& box : boxes.Shown()) out += testing::PrintToString(box.text) + "\n";
        return out;
    }

    ScratchDir dir;
    std::wstring folder;
    seams::Table saved;
    CApp app;
    CFormWnd frame;
    MessageBoxRecorder boxes;
    WindowDriver driver;
};

TEST_F(Settings, PaneShowsWhatTheUserMayUseAndOpensTheUserList) {
    ASSERT_EQ(1, frame.Navigate(&g_formSettingsPane, 0, nullptr));
    PumpPendingMessages();
    // The pages whose forms exist, in the pane's order.
    EXPECT_EQ((std::vector<std::wstring>{L"Editor tabulek", L"Databáze", L"Nastavení formulářů", L"Typy platby",
                                         L"Typy dokladů", L"Způsoby dodání", L"Typy aktivit", L"DPH", L"Typ návštěvy",
                                         L"Ratingy Návštev", L"Skupiny zákazníků", L"Skupiny produktů",
                                         L"Přehled uživatelů", L"Nastavení zvuků", L"Konfigurace skeneru", L"Mapa"}),
              PaneItems(g_formSettingsPane));

    // Another user logs in: the forms are refreshed and the pane follows his letters.
    LogIn(L"Novák", L"OZ01", L"S");
    EXPECT_EQ(1, g_formSettingsPane.Reload());
    EXPECT_EQ((std::vector<std::wstring>{L"Nastavení formulářů", L"Typy platby", L"Typy dokladů", L"Způsoby dodání",
                                         L"Typy aktivit", L"DPH", L"Typ návštěvy", L"Ratingy Návštev",
                                         L"Skupiny zákazníků", L"Skupiny produktů", L"Přehled uživatelů", L"Nastavení zvuků",
                                         L"Konfigurace skeneru", L"Mapa"}),
              PaneItems(g_formSettingsPane));
    // Nor can he open the administrator's forms by name.
    EXPECT_EQ(0, frame.Navigate(&g_formReplicationSettings, 0, nullptr));
    EXPECT_EQ(0, frame.Navigate(&g_formTableEditPane, 0, nullptr));
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Přístup odepřen", boxes.Shown()[0].caption);
    boxes.Clear();

    // The user list is a page of the pane (found by its text: pages join as modules are built).
    const std::vector<std::wstring> items = PaneItems(g_formSettingsPane);
    const auto users = std::find(items.begin(), items.end(), L"Přehled uživatelů");
    ASSERT_NE(items.end(), users);
    g_formSettingsPane.OnItemActivate(static_cast<int>(users - items.begin()), 0);
    PumpPendingMessages();
    EXPECT_EQ(&g_formUserList, g_activeForm);
}

TEST_F(Settings, TheTypeEntriesOpenTheirLists) {
    ASSERT_EQ(1, frame.Navigate(&g_formSettingsPane, 0, nullptr));
    PumpPendingMessages();
    const struct {
        const wchar_t* text;
        CFormWnd* list;
    } entries[] = {{L"Způsoby dodání", &g_formDeliveryTypeList},
                   {L"Typy dokladů", &g_formOrderTypeList},
                   {L"Typy platby", &g_formPaymentTypeList}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(std::string(entry.list->FormContextName()));
        ASSERT_EQ(1, frame.Navigate(&g_formSettingsPane, 0, nullptr));
        PumpPendingMessages();
        const std::vector<std::wstring> items = PaneItems(g_formSettingsPane);
        const auto at = std::find(items.begin(), items.end(), entry.text);
        ASSERT_NE(items.end(), at);
        g_formSettingsPane.OnItemActivate(static_cast<int>(at - items.begin()), 0);
        PumpPendingMessages();
        EXPECT_EQ(entry.list, g_activeForm);
        EXPECT_TRUE(entry.list->m_hWnd && IsWindowVisible(entry.list->m_hWnd));
    }
}

// Rows of settings.dbf as "UserUID/KeyName", read from the file.
std::vector<std::wstring> SettingsRows(const std::wstring& file) {
    CDbfSettings table;
    std::vector<std::wstring> rows;
    if (FAILED(table.Open(file.c_str(), -1))) return rows;
    CRecordsetMaster all(&table);
    for (bool on = all.MoveFirst(true); on; on = all.MoveNext(true)) {
        CString uid = all.GetField(CSettingValue::kUserUid).GetText();
        CString key = all.GetField(CSettingValue::kKeyName).GetText();
        uid.TrimRight();
        key.TrimRight();
        rows.push_back(std::wstring(uid.Text()) + L"/" + key.Text());
    }
    return rows;
}

std::vector<std::wstring> g_started;
BOOL RecordStart(SHELLEXECUTEINFOW* info) {
    g_started.push_back(info->lpFile);
    EXPECT_EQ(SW_SHOWNORMAL, info->nShow);
    return TRUE;
}
std::vector<UINT> g_quits;
void RecordQuit(UINT code) { g_quits.push_back(code); }

TEST_F(Settings, ResetRemovesTheProgramKeyAndUsersRowsThenRestarts) {
    // The reset deletes the program's whole key: in a hive of this test's own, so that
    // tests running beside it neither lose their values nor bring the key back.
    const PrivateUserHive hive;
    ASSERT_TRUE(hive.Overridden());
    struct Row {
        const wchar_t* aid;
        const wchar_t* uid;
        const wchar_t* key;
    };
    // The last row belongs to a representative the logged-in one does not see: it stays.
    const Row rows[] = {{L"*", L"", L"Forms\\a\\Shared"}, {L"ADM", L"", L"Forms\\a\\Rep"},
                        {L"*", L"ADM", L"Forms\\a\\Mine"}, {L"*", L"OZ01", L"Forms\\a\\His"},
                        {L"OZ09", L"OZ09", L"Forms\\a\\Unseen"}};
    CRecordsetMaster writer(&g_dbfSettings);
    for (const Row& row : rows) {
        ASSERT_TRUE(writer.AddNew());
        writer.GetField(CSettingValue::kKeyName).SetText(row.key);
        writer.GetField(CSettingValue::kUserUid).SetText(row.uid);
        writer.GetField(CSettingValue::kValue).SetText(L"1");
        ASSERT_TRUE(writer.Update());
        writer.GetField(CSettingValue::kAid).SetText(row.aid);
        ASSERT_TRUE(writer.Update());
    }
    ASSERT_EQ(S_OK, g_dbfSettings.Save());
    ASSERT_EQ(ERROR_SUCCESS, RegSetKeyValueW(HKEY_CURRENT_USER, (std::wstring(kProgramRegistryKey) + L"\\Forms\\x").c_str(),
                                             L"Value", REG_SZ, L"1", 4));
    seams::Current().startProgram = RecordStart;
    seams::Current().quitProcess = RecordQuit;
    g_started.clear();
    g_quits.clear();
    ASSERT_EQ(1, frame.Navigate(&g_formModuleSettings, 0, nullptr)) << Boxes();
    PumpPendingMessages();
    // The main frame, the order form, the order proposals, the price-list frame, the stock settings, the visit
    // frame, the visit detail and the marketing pane are the modules whose main forms this build has.
    EXPECT_EQ((std::vector<std::wstring>{L"Marketing", L"Detaily návštěv", L"Formulář návštěv", L"Sklad", L"Ceníky", L"Návrh dokladů",
                                         L"Modul dokladů",
                                         L"Hlavní panel aplikace"}),
              PaneItems(g_formModuleSettings));

    // No: nothing changes.
    boxes.Script({IDNO});
    g_formModuleSettings.OnCommand(IDC_RESTORE_DEFAULTS, 0);
    ASSERT_EQ(1u, boxes.Shown().size());
    EXPECT_EQ(L"Opravdu chcete obnovit výchozí nastavení?\rVšechy změny v nastavení formulářů, komunikaci a tisku "
              L"budou vráceny do původního stavu.",
              boxes.Shown()[0].text);
    EXPECT_EQ(L"Palvor", boxes.Shown()[0].caption);
    EXPECT_TRUE(g_started.empty());
    EXPECT_TRUE(g_quits.empty());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, KEY_READ, &key));
    RegCloseKey(key);

    boxes.Clear();
    boxes.Script({IDYES, IDOK});
    g_formModuleSettings.OnCommand(IDC_RESTORE_DEFAULTS, 0);
    ASSERT_EQ(2u, boxes.Shown().size());
    EXPECT_EQ(L"Po obnovení výchozí konfigurace bude aplikace restartována.", boxes.Shown()[1].text);
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kProgramRegistryKey, 0, KEY_READ, &key));
    EXPECT_FALSE(IsWindow(frame.m_hWnd));
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    EXPECT_EQ((std::vector<std::wstring>{self}), g_started);
    EXPECT_EQ((std::vector<UINT>{0}), g_quits);
    // The tables were closed (and saved): the file shows what stayed.
    EXPECT_EQ((std::vector<std::wstring>{L"/Forms\\a\\Shared", L"/Forms\\a\\Rep", L"OZ09/Forms\\a\\Unseen"}),
              SettingsRows(folder + L"settings.dbf"));
}

TEST_F(Settings, ReplicationSettingsShowAndEditTablesRows) {
    CRecordsetMaster& tables = replication::TablesRecordset();
    ASSERT_TRUE(tables.AddNew());
    tables.GetField(7).SetText(L"VAT");
    tables.GetField(8).SetText(L"30");
    tables.GetField(9).SetText(L"N");
    tables.GetField(11).SetText(L"1");  // Export: the column headed "Imp"
    tables.GetField(13).SetText(L"0");  // Import: the column headed "Exp"
    tables.GetField(14).SetText(L"Sazby DPH");
    ASSERT_TRUE(tables.Update());

    ASSERT_EQ(1, frame.Navigate(&g_formReplicationSettings, 0, nullptr)) << Boxes();
    PumpPendingMessages();
    CFormReplicationSettings& form = g_formReplicationSettings;
    EXPECT_EQ((std::vector<std::wstring>{L"Nick", L"Aging", L"Init", L"Repl", L"Imp", L"Cl", L"Exp", L"Name"}),
              ListColumnTitles(form.m_list.m_hWnd));
    ASSERT_EQ(1, form.GetRowCount());
    EXPECT_STREQ(L"VAT", form.GetCellText(0, 0, 0)->Text());
    EXPECT_EQ(CFormRecordsetFilter::kCheckOn, form.GetCellCheckState(0, 4));
    EXPECT_EQ(CFormRecordsetFilter::kCheckOff, form.GetCellCheckState(0, 6));

    // Init is chosen from exactly "N" and "1".
    ASSERT_EQ(1, form.BeginCellEdit(0, 2, nullptr));
    HWND combo = GetDlgItem(form.m_hWnd, IDC_LIST_CELL_PICK);
    EXPECT_EQ(combo, CFormGrid::s_cell.editor);
    std::vector<std::wstring> choices;
    for (int i = 0; i < SendMessageW(combo, CB_GETCOUNT, 0, 0); ++i) {
        wchar_t text[16] = {};
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        choices.push_back(text);
    }
    EXPECT_EQ((std::vector<std::wstring>{L"N", L"1"}), choices);
    SendMessageW(combo, CB_SETCURSEL, 1, 0);
    form.EndCellEdit(true);
    // Aging edits as text; the value lands in tables.dbf.
    ASSERT_EQ(1, form.BeginCellEdit(0, 1, nullptr));
    EXPECT_EQ(GetDlgItem(form.m_hWnd, IDC_LIST_CELL_EDIT), CFormGrid::s_cell.editor);
    SetWindowTextW(CFormGrid::s_cell.editor, L"45");
    form.EndCellEdit(true);
    ASSERT_EQ(1, CloseListForm(&form, 1));
    g_dbfTables.Close();
    ASSERT_EQ(S_OK, g_dbfTables.Open((folder + L"tables.dbf").c_str(), -1));
    ASSERT_TRUE(tables.MoveFirst(true));
    EXPECT_STREQ(L"1", tables.GetField(9).GetText().Text());
    EXPECT_EQ(45, _wtoi(tables.GetField(8).GetText().Text()));
}

TEST_F(Settings, TableEditorListsTheCatalogueAndEditsStampedRows) {
    ASSERT_TRUE(replication::TablesRecordset().AddNew());
    replication::TablesRecordset().GetField(7).SetText(L"VAT");
    replication::TablesRecordset().GetField(14).SetText(L"Sazby DPH");
    ASSERT_TRUE(replication::TablesRecordset().Update());

    ASSERT_EQ(1, frame.Navigate(&g_formTableEditPane, 0, nullptr)) << Boxes();
    PumpPendingMessages();
    CFormTableEditPane& pane = g_formTableEditPane;
    ASSERT_EQ(kCatalogueSize, pane.GetPageCount());
    const std::vector<std::wstring> codes = ItemTexts(pane.MainControl(), 0);
    for (int i = 0; i < kCatalogueSize; ++i)
        EXPECT_EQ(std::wstring(g_tableCatalogue[i].table->Definition()->code), codes[static_cast<size_t>(i)]) << i;
    EXPECT_EQ(L"OBJ", codes[0]);
    EXPECT_EQ(L"object.dbf", ItemTexts(pane.MainControl(), 2)[0]);
    EXPECT_EQ(L"OBJ", ItemTexts(pane.MainControl(), 1)[0]);  // no tables.dbf row: the code again
    EXPECT_STREQ(L"VAT;Sazby DPH;vat.dbf", TableEditPageText(L"VAT", "vat.dbf").Text());

    // The VAT editor: every field, the replication header included, headed by its name.
    int vatPage = -1;
    for (int i = 0; i < kCatalogueSize; ++i)
        if (codes[static_cast<size_t>(i)] == L"VAT") vatPage = i;
    ASSERT_GE(vatPage, 0);
    auto* editor = static_cast<CFormTableEditor*>(pane.GetPage(vatPage)->form);
    ASSERT_EQ(1, pane.SelectPage(vatPage, 0));
    PumpPendingMessages();
    ASSERT_EQ(editor, g_activeForm);
    EXPECT_EQ((std::vector<std::wstring>{L"ROWID", L"SYNCSTAT", L"ROWSTAT", L"AID", L"UID", L"DC", L"DM", L"IDVAT",
                                         L"PercentVAT", L"Comment"}),
              ListColumnTitles(editor->m_list.m_hWnd));

    // A new row edited in the grid is stamped and saved with the table.
    editor->OnCommand(CFormRecordsetFilter::kCmdAdd, 0);
    PumpPendingMessages();
    ASSERT_EQ(1, editor->GetRowCount());
    editor->SetCellText(0, 7, L"5");
    editor->SetCellText(0, 8, L"21");
    ASSERT_EQ(1, CloseListForm(editor, 1));
    PumpPendingMessages();
    g_dbfVAT.Close();
    ASSERT_EQ(S_OK, g_dbfVAT.Open((folder + L"vat.dbf").c_str(), -1));
    CRecordsetMaster vat(&g_dbfVAT);
    ASSERT_TRUE(vat.MoveFirst(true));
    EXPECT_EQ(5, _wtoi(vat.GetField(7).GetText().Text()));
    EXPECT_EQ(21, _wtoi(vat.GetField(8).GetText().Text()));
    EXPECT_STREQ(L"N", vat.GetField(1).GetText().Text());   // SYNCSTAT: new on the device
    EXPECT_STREQ(L"ADM", vat.GetField(4).GetText().Text()); // UID: who made it

    // Each table keeps its own layout.
    auto* other = static_cast<CFormTableEditor*>(pane.GetPage(0)->form);
    EXPECT_NE(std::wstring(editor->GetSettingsPath()->Text()), std::wstring(other->GetSettingsPath()->Text()));
    EXPECT_EQ(std::wstring(kProgramRegistryKey) + L"\\TableEditor\\VAT", editor->GetSettingsPath()->Text());
}

}  // namespace
