// Writes a data folder and a configuration file that Palvor starts with: every
// table of the catalogue filled with plausible rows (users who can log in,
// clients, products, price lists, orders...), foreign keys pointing at rows
// that exist. With --large it writes the data set the benchmarks use.
//
//   palvor_demo_data <folder> [--large | --after-exchange]
//
// The folder gets PalvorCfg.txt and the subfolders data, upload, upload_work,
// download, download_work, reports, print, sync, maps and catalogue. The demo
// (without --large) is a device before its first exchange: the clients,
// products and price lists are the server's, written as its table text files
// into the subfolder server (the simulated server's --demo folder, with the
// tables directory saying what goes which way); the first "Spustit
// komunikaci" brings them to the device. With --after-exchange the device's
// tables hold them already, as after that first exchange.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/CurrentUser.h"
#include "app/Password.h"
#include "app/ShellServices.h"
#include "database/DatabaseFileDBF.h"
#include "database/RecordsetMaster.h"
#include "database/SystemTables.h"
#include "exchange/TableExchange.h"
#include "foundation/Cp1250.h"
#include "foundation/FileUtil.h"
#include "tables/ProductTables.h"
#include "tables/TableCatalogue.h"

namespace {

struct DemoUser {
    const wchar_t* name;
    const wchar_t* aid;
    const wchar_t* uid;
    const wchar_t* letters;
    const wchar_t* password;
    const wchar_t* firstName;
    const wchar_t* lastName;
};

// The demo's accounts: the administrator and two representatives.
const DemoUser kUsers[] = {
    {L"Admin", L"*", L"ADM", L"AS", L"admin", L"Jana", L"Správcová"},
    {L"Novák", L"OZ01", L"OZ01", L"S", L"novak", L"Petr", L"Novák"},
    {L"Dvořák", L"OZ02", L"OZ02", L"S", L"dvorak", L"Eva", L"Dvořáková"},
};

const wchar_t* const kFirmWords[] = {L"Zelenina", L"Pekařství", L"Řeznictví", L"Potraviny", L"Drogerie",
                                     L"Trafika", L"Lékárna", L"Kavárna", L"Hospoda", L"Cukrárna"};
const wchar_t* const kTowns[] = {L"Brno", L"Plzeň", L"Olomouc", L"Český Krumlov", L"Ústí nad Labem",
                                 L"Hradec Králové", L"Jihlava", L"Třebíč", L"Žďár nad Sázavou", L"Kroměříž"};
// Where the towns lie (1e-5 degree), so that the demo clients show on the map.
struct TownPosition {
    int32_t lat;
    int32_t lon;
};
const TownPosition kTownPositions[] = {{4919522, 1660796}, {4974747, 1337759}, {4959380, 1725088}, {4881091, 1431521},
                                       {5066070, 1403227}, {5020923, 1583277}, {4939608, 1559124}, {4921492, 1588166},
                                       {4956263, 1593924}, {4929785, 1739312}};
static_assert(sizeof(kTownPositions) / sizeof(kTownPositions[0]) == sizeof(kTowns) / sizeof(kTowns[0]));
const wchar_t* const kTownZips[] = {L"602 00", L"301 00", L"779 00", L"381 01", L"400 01",
                                    L"500 02", L"586 01", L"674 01", L"591 01", L"767 01"};
static_assert(sizeof(kTownZips) / sizeof(kTownZips[0]) == sizeof(kTowns) / sizeof(kTowns[0]));

const wchar_t* const kGoods[] = {L"Mléko polotučné", L"Chléb kmínový", L"Máslo čerstvé", L"Sýr eidam",
                                 L"Jogurt bílý", L"Šunka dušená", L"Káva zrnková", L"Čaj černý",
                                 L"Minerálka perlivá", L"Čokoláda hořká", L"Rohlík tukový", L"Těstoviny vřetena"};

template <size_t N>
const wchar_t* Pick(const wchar_t* const (&words)[N], int i) {
    return words[static_cast<size_t>(i) % N];
}

// How many rows a table gets.
int RowCount(const wchar_t* code, bool large) {
    const std::wstring c = code ? code : L"";
    if (c == L"OBJ" || c == L"IDG" || c == L"TBL" || c == L"SETT" || c == L"USR") return 0;  // written below or by the program
    if (c == L"JRNY") return 0;  // the representative starts his journey book himself
    if (c == L"STIO" || c == L"SIDE" || c == L"SIIT") return 0;  // and his stock documents
    if (!large) {
        // The stocks are fixed rows (DressStocks).
        if (c == L"STCK") return 3;
        if (c == L"STDE") return 12;
        if (c == L"STIT") return 6;
        if (c == L"CLI" || c == L"PROD") return 24;
        // One six-pack code per product (DressProducts).
        if (c == L"CODE") return 24;
        if (c == L"PRLD" || c == L"ORDD") return 40;
        // The receivables and deliveries are a few fixed rows (WriteReceivablesAndDeliveries).
        if (c == L"RECV" || c == L"DLVR" || c == L"DLVS") return 0;
        if (c == L"VIST") return 80;
        // The order, payment, delivery and distribution types are fixed rows (DressOrderTypes).
        if (c == L"ORDT" || c == L"PMTT" || c == L"DLVT") return 2;
        if (c == L"DIST") return 1;
        // The routes and their calendar are fixed rows (WriteVisitPlans, DressVisitPlan).
        if (c == L"VSPL" || c == L"VPLD" || c == L"VPLC") return 0;
        // The surveyed products and their makers are fixed rows (DressMarketing); the research
        // results are the representative's, and the research has no user fields.
        if (c == L"PRMK" || c == L"MANF") return 4;
        if (c == L"RES" || c == L"UDRS") return 0;
        // The visit types, ratings, the research with its questions and the promotion are fixed
        // rows (DressVisits).
        if (c == L"VSTY" || c == L"VRAT" || c == L"MRRS" || c == L"MRDT" || c == L"MRCL" || c == L"QUES" ||
            c == L"QSEL" || c == L"PROM" || c == L"PRDE" || c == L"PRCL" || c == L"UDVS" || c == L"QNAR")
            return 0;
        return 4;
    }
    if (c == L"CLI") return 20000;
    if (c == L"PROD") return 10000;
    if (c == L"PRLD") return 200000;
    if (c == L"ORDD") return 100000;
    if (c == L"RECV") return 100000;
    if (c == L"VIST") return 200000;
    if (c == L"ORDR") return 10000;
    if (c == L"BAR" || c == L"CODE" || c == L"CPER" || c == L"STDE") return 10000;
    return 200;
}

std::wstring KeyText(const wchar_t* code, int i) {
    wchar_t text[32];
    swprintf(text, 32, L"%ls%06d", code ? code : L"T", i + 1);
    return text;
}

// Rows already written per table, for foreign keys to point at.
std::map<const CDatabaseFile*, int> g_written;

// One plausible value for a column, by its name and type.
void FillColumn(CRecordset& row, const FIELD_DESCRIPTOR& field, int column, const wchar_t* code, int i,
                const TABLE_DEFINITION& definition) {
    const std::string name(field.name, strnlen(field.name, sizeof field.name));
    CField& value = row.GetField(column);
    // A foreign key names a row of the table it refers to.
    if (definition.foreignKeys) {
        for (const FOREIGN_KEY_DEF* key = definition.foreignKeys; key->table; ++key) {
            if (key->column != column) continue;
            const int targets = g_written[key->table];
            if (targets > 0 && key->keyColumn == 7 && key->table->Definition())
                value.SetText(KeyText(key->table->Definition()->code, (i * 7919) % targets).c_str());
            return;
        }
    }
    // A client's type, category and groups are codes of the client code lists (written later, but
    // their keys are known: the first four rows of each).
    if (std::wstring(code) == L"CLI") {
        const wchar_t* list = name == "Type" ? L"CLTP" : name == "Category" ? L"CLCT" : name == "Group1" ? L"CLG1"
                            : name == "Group2" ? L"CLG2" : nullptr;
        if (list) {
            value.SetText(KeyText(list, i % 4).c_str());
            return;
        }
    }
    if (column == 7 && field.type == 'C') {
        value.SetText(KeyText(code, i).substr(0, field.length).c_str());
        return;
    }
    switch (field.type) {
        case 'C': {
            std::wstring text;
            if (name == "Name" || name == "Nickname") {
                const std::wstring table = code;
                if (table == L"CLI") text = std::wstring(Pick(kFirmWords, i)) + L" " + Pick(kTowns, i / 10) + L" " + std::to_wstring(i + 1);
                else if (table == L"PROD") text = std::wstring(Pick(kGoods, i)) + L" " + std::to_wstring(i / 12 + 1);
                else text = std::wstring(code) + L" položka " + std::to_wstring(i + 1);
            } else if (name == "City") {
                text = Pick(kTowns, i);
            } else if (name == "Street") {
                text = L"Náměstí Míru " + std::to_wstring(i % 90 + 1);
            } else {
                text = std::to_wstring(i % 10);
            }
            if (text.size() > field.length) text.resize(field.length);
            value.SetText(text.c_str());
            return;
        }
        case 'N':
            if (field.decimals > 0) value.SetDouble((i % 997) / 4.0);
            else value.SetInt(field.length >= 3 ? i % 100 : i % 2);
            return;
        case 'M':
            value.SetText(L"Poznámka k záznamu: příliš žluťoučký kůň.");
            return;
        case 'B':
            if (field.length == 4 && std::wstring(code) == L"CLI" && (name == "GPS_LAT" || name == "GPS_LON")) {
                // A client stands in its town (the City above), a few streets from its centre.
                const TownPosition& town = kTownPositions[static_cast<size_t>(i) % (sizeof(kTownPositions) / sizeof(kTownPositions[0]))];
                value.SetInt(name == "GPS_LAT" ? town.lat + (i % 7 - 3) * 300 : town.lon + ((i * 3) % 7 - 3) * 400);
                return;
            }
            if (field.length == 7) {
                // Receivables fall due over the last two months and the next few days; visits
                // took place over the last four months.
                const std::wstring table = code;
                int daysBack = 0;
                if (table == L"RECV" && name == "DateDue") daysBack = i % 67 - 7;
                else if (table == L"VIST" && (name == "DateStart" || name == "DateEnd")) daysBack = (i * 13) % 120 + 1;
                CDateTime date = CDateTime::Now();
                date.AddDays(-daysBack);
                value.SetDateTime(date);
            }
            return;
        default:
            return;
    }
}

bool FillTable(CDatabaseFile& table, int rows) {
    const TABLE_DEFINITION* definition = table.Definition();
    if (!definition || rows <= 0 || !definition->layout.descriptors) return true;
    CRecordsetMaster master(&table);
    for (int i = 0; i < rows; ++i) {
        if (!master.AddNew()) return false;
        for (int c = 7; c < definition->fieldCount; ++c)
            FillColumn(master, definition->layout.descriptors[c], c, definition->code, i, *definition);
        if (!master.Update()) return false;
    }
    g_written[&table] = rows;
    return SUCCEEDED(table.Save());
}

// The tables the demo server sends (each as <code in lower case>.txt), and the tables it takes from the device.
const wchar_t* const kServerTables[] = {L"CLI",  L"PROD", L"PRLI", L"PRLD", L"RECV", L"DLVR", L"DLVS", L"STCK",
                                        L"STDE", L"STIT", L"STBL", L"PRG1", L"PRG2", L"PRG3", L"PRG4",
                                        L"ORDT", L"PMTT", L"DLVT", L"DIST", L"VSPL", L"VPLD", L"VPLC", L"CODE",
                                        L"PRMK", L"MANF", L"UDRS",
                                        L"VSTY", L"VRAT", L"MRRS", L"MRDT", L"MRCL", L"QUES", L"QSEL",
                                        L"PROM", L"PRDE"};
const wchar_t* const kDeviceTables[] = {L"ORDR", L"ORDD", L"ORDI", L"ORDP", L"JRNY", L"RECL", L"RECI",
                                        L"STIO", L"SIDE", L"SIIT", L"CASH", L"CSHD", L"VIST", L"RES",
                                        L"VPER", L"FOTO"};

// What an order document needs from the server besides the types: the VAT rates its totals use,
// the discount tiers, the cost centres and the order user fields.
const wchar_t* const kServerOrderTables[] = {L"VAT", L"PRDI", L"CCEN", L"UDOR"};

bool IsServerTable(const wchar_t* code) {
    for (const wchar_t* c : kServerTables)
        if (lstrcmpW(c, code) == 0) return true;
    for (const wchar_t* c : kServerOrderTables)
        if (lstrcmpW(c, code) == 0) return true;
    return false;
}

std::wstring Lower(std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
}

// The tables directory of the demo server: what it sends, what it takes.
bool WriteDirectory() {
    CRecordsetMaster rs(&g_dbfTables);
    auto add = [&](const wchar_t* code, bool fromServer) {
        if (!rs.AddNew()) return false;
        rs.GetField(7).SetText(code);
        rs.GetField(11).SetInt(fromServer ? 1 : 0);  // the server exports it to the device
        // the server imports it from the device; calendar entries made on the device go up as well
        rs.GetField(13).SetInt(fromServer && lstrcmpW(code, L"VPLC") != 0 ? 0 : 1);
        rs.GetField(14).SetText(Lower(code).c_str());
        return rs.Update();
    };
    for (const wchar_t* code : kServerTables)
        if (!add(code, true)) return false;
    for (const wchar_t* code : kServerOrderTables)
        if (!add(code, true)) return false;
    for (const wchar_t* code : kDeviceTables)
        if (!add(code, false)) return false;
    return SUCCEEDED(rs.SaveTable());
}

// The server's text files: the directory and every table it sends.
bool ExportServerFiles(const std::wstring& server) {
    if (FAILED(ExportTable(L"TBL", (server + L"tblTables.txt").c_str(), true))) return false;
    for (const wchar_t* code : kServerTables)
        if (FAILED(ExportTable(code, (server + Lower(code) + L".txt").c_str(), true))) return false;
    for (const wchar_t* code : kServerOrderTables)
        if (FAILED(ExportTable(code, (server + Lower(code) + L".txt").c_str(), true))) return false;
    return true;
}

constexpr int kProductPictureColumn = 23;
constexpr int kProductDateStart = 25, kProductDateEnd = 26;
// Relative to the synchronised files, as the server names pictures.
constexpr const wchar_t kDemoPicture[] = L"produkty\\mleko.bmp";
constexpr int kProductDateStartColumn = 25, kProductDateEndColumn = 26;

// A Czech EAN-13 (prefix 859) for a number, with its check digit.
std::wstring Ean13(int number) {
    wchar_t digits[16];
    swprintf(digits, 16, L"859%09d", number);
    int sum = 0;
    for (int k = 0; k < 12; ++k) sum += (digits[k] - L'0') * (k % 2 ? 3 : 1);
    digits[12] = static_cast<wchar_t>(L'0' + (10 - sum % 10) % 10);
    digits[13] = 0;
    return digits;
}

// The product groups carry colours in their Value ("#text#background") and parents, the
// products realistic flag letters, and the stock rows name the demo's stocks, so the product
// list and the pickers show what a representative meets.
bool DressProducts() {
    CDatabaseFile* groups = FindTableByName(L"PRG1");
    CDatabaseFile* products = FindTableByName(L"PROD");
    CDatabaseFile* stockRows = FindTableByName(L"STDE");
    if (!groups || !products || !stockRows) return true;
    const wchar_t* const colours[] = {L"#A00000#FFF0F0", L"#006000", L"#000080#F0F0FF", L""};
    CRecordsetMaster g(groups);
    int i = 0;
    for (bool on = g.MoveFirst(); on; on = g.MoveNext(), ++i) {
        g.GetField(9).SetText(colours[i % 4]);
        g.GetField(10).SetText(L"");
        if (!g.Update()) return false;
    }
    const wchar_t* const flags[] = {L"", L"", L"S", L"", L"B", L"V", L"", L"T", L"", L"C", L"", L"R"};
    CRecordsetMaster p(products);
    i = 0;
    for (bool on = p.MoveFirst(); on; on = p.MoveNext(), ++i) {
        p.GetField(8).SetText(flags[static_cast<size_t>(i) % 12]);
        // The first product has a picture in the synchronised files; the others have none.
        p.GetField(kProductPictureColumn).SetText(i == 0 ? kDemoPicture : L"");
        // The products are sold without a time limit: a validity ending when the data was written
        // would leave nothing a document could take.
        p.GetField(kProductDateStartColumn).SetText(L"");
        p.GetField(kProductDateEndColumn).SetText(L"");
        if (!p.Update()) return false;
    }
    // Real EAN-13 codes: the product's own on the piece, a six-pack's in the barcode table.
    CRecordsetMaster codes(&g_dbfBarCode);
    bool onCode = codes.MoveFirst();
    i = 0;
    // Sold from a year back to three years ahead: a product is offered only within its validity.
    CDateTime validFrom = CDateTime::Now(), validTo = CDateTime::Now();
    validFrom.AddDays(-365);
    validTo.AddDays(3 * 365);
    for (bool on = p.MoveFirst(); on; on = p.MoveNext(), ++i) {
        p.GetField(CDbfProduct::kCode).SetText(Ean13(100 + i).c_str());
        p.GetField(kProductDateStart).SetDateTime(validFrom);
        p.GetField(kProductDateEnd).SetDateTime(validTo);
        if (!p.Update()) return false;
        if (!onCode) continue;
        codes.GetField(7).SetText(p.GetField(CDbfProduct::kIdProduct).GetText().Text());
        codes.GetField(8).SetText(Ean13(600 + i).c_str());
        codes.GetField(9).SetDouble(6);
        if (!codes.Update()) return false;
        onCode = codes.MoveNext();
    }
    const int stocks = g_written[FindTableByName(L"STCK")];
    CRecordsetMaster s(stockRows);
    i = 0;
    for (bool on = s.MoveFirst(); on; on = s.MoveNext(), ++i) {
        if (stocks > 0) s.GetField(7).SetText(KeyText(L"STCK", i % stocks).c_str());
        s.GetField(10).SetDouble((i % 7) * 1.5);
        if (!s.Update()) return false;
    }
    return SUCCEEDED(groups->Save()) && SUCCEEDED(products->Save()) && SUCCEEDED(stockRows->Save()) &&
           SUCCEEDED(g_dbfBarCode.Save());
}

// The marketing products a research surveys at the shelf, with their barcodes, makers, groups and
// facing widths; keys PRMK000001.. and MANF000001.. as the generic rows have them.
bool DressMarketing() {
    CDatabaseFile* products = FindTableByName(L"PRMK");
    CDatabaseFile* makers = FindTableByName(L"MANF");
    if (!products || !makers) return true;
    const wchar_t* const kMakers[] = {L"Kofola a.s.", L"Plzeňský Prazdroj", L"Mattoni 1873", L"Nestlé Česko"};
    CRecordsetMaster m(makers);
    int i = 0;
    for (bool on = m.MoveFirst(); on && i < 4; on = m.MoveNext(), ++i) {
        m.GetField(7).SetText(KeyText(L"MANF", i).c_str());
        m.GetField(8).SetText(kMakers[i]);
        m.GetField(9).SetText(L"");
        m.GetField(10).SetText(L"");
        if (!m.Update()) return false;
    }
    const struct {
        const wchar_t* name;
        const wchar_t* ean;
        double share, faceSize;
    } kProducts[] = {{L"Kofola Original 2 l", L"8593868002104", 25, 11.5},
                     {L"Pilsner Urquell 0,5 l", L"8594404000015", 30, 7},
                     {L"Mattoni perlivá 1,5 l", L"8591082000107", 20, 9.5},
                     {L"Orion Studentská pečeť", L"8593893711228", 10, 16}};
    CRecordsetMaster p(products);
    i = 0;
    for (bool on = p.MoveFirst(); on && i < 4; on = p.MoveNext(), ++i) {
        p.GetField(7).SetText(KeyText(L"PRMK", i).c_str());
        p.GetField(8).SetText(KeyText(L"MANF", i).c_str());
        p.GetField(9).SetText(KeyText(L"PRG1", i % 2).c_str());
        p.GetField(10).SetText(KeyText(L"PRG2", i % 2).c_str());
        p.GetField(11).SetText(kProducts[i].name);
        p.GetField(12).SetText(kProducts[i].ean);
        p.GetField(13).SetDouble(kProducts[i].share);
        p.GetField(14).SetDouble(kProducts[i].faceSize);
        p.GetField(15).SetInt64(0);
        p.GetField(16).SetInt64(0);
        if (!p.Update()) return false;
    }
    return SUCCEEDED(makers->Save()) && SUCCEEDED(products->Save());
}

// The representative's van (his own stock, type "L"), the central store (type "S") and the
// consignment stock the first client holds (type "G", its IDDoc the client's IDClient), with a few
// goods. The third product is tracked by serial numbers and the fifth by batches (DressProducts):
// their serial numbers and batches, with expiry dates, lie on the stocks to be chosen.
bool DressStocks() {
    CDatabaseFile* stocks = FindTableByName(L"STCK");
    CDatabaseFile* rows = FindTableByName(L"STDE");
    CDatabaseFile* items = FindTableByName(L"STIT");
    if (!stocks || !rows || !items) return true;
    const std::wstring consignee = KeyText(L"CLI", 0);
    const struct {
        const wchar_t* type;
        const wchar_t* label;
        const wchar_t* comment;
        const wchar_t* owner;
    } kStocks[] = {{L"L", L"Dodávka", L"Sklad obchodního zástupce", L""},
                   {L"S", L"Centrální sklad", L"Brno", L""},
                   {L"G", L"Komise Zelenina", L"U zákazníka", consignee.c_str()}};
    CRecordsetMaster s(stocks);
    int i = 0;
    for (bool on = s.MoveFirst(); on && i < 3; on = s.MoveNext(), ++i) {
        s.GetField(7).SetText(KeyText(L"STCK", i).c_str());
        s.GetField(8).SetText(kStocks[i].owner);
        s.GetField(9).SetText(kStocks[i].type);
        s.GetField(12).SetText(kStocks[i].label);
        s.GetField(14).SetText(kStocks[i].comment);
        if (!s.Update()) return false;
    }
    const struct {
        int stock, product;
        double pcs;
    } kRows[] = {{0, 0, 12}, {0, 1, 5},  {0, 2, 3},  {0, 3, 8}, {0, 4, 10}, {1, 0, 100},
                 {1, 1, 60}, {1, 3, 40}, {1, 4, 20}, {2, 0, 6}, {2, 1, 4},  {2, 3, 2}};
    CRecordsetMaster r(rows);
    i = 0;
    for (bool on = r.MoveFirst(); on && i < 12; on = r.MoveNext(), ++i) {
        r.GetField(7).SetText(KeyText(L"STCK", kRows[i].stock).c_str());
        r.GetField(9).SetText(KeyText(L"PROD", kRows[i].product).c_str());
        r.GetField(10).SetDouble(kRows[i].pcs);
        for (int column = 11; column <= 14; ++column) r.GetField(column).SetDouble(0);
        if (!r.Update()) return false;
    }
    const struct {
        int stock, product;
        const wchar_t* item;
        double pcs;
        const wchar_t* expiration;
    } kItems[] = {{0, 2, L"SN-10041", 1, L""},
                  {0, 2, L"SN-10042", 1, L""},
                  {0, 2, L"SN-10043", 1, L""},
                  {0, 4, L"L2026-11", 6, L"30.11.2026 00:00:00"},
                  {0, 4, L"L2027-02", 4, L"28.02.2027 00:00:00"},
                  {1, 4, L"L2027-05", 20, L"31.05.2027 00:00:00"}};
    CRecordsetMaster t(items);
    i = 0;
    for (bool on = t.MoveFirst(); on && i < 6; on = t.MoveNext(), ++i) {
        t.GetField(7).SetText(KeyText(L"STCK", kItems[i].stock).c_str());
        t.GetField(8).SetText(L"");
        t.GetField(9).SetText(KeyText(L"PROD", kItems[i].product).c_str());
        t.GetField(10).SetText(kItems[i].item);
        t.GetField(11).SetDouble(kItems[i].pcs);
        t.GetField(12).SetDouble(0);
        t.GetField(13).SetDouble(0);
        t.GetField(15).SetText(kItems[i].expiration);
        if (!t.Update()) return false;
    }
    return SUCCEEDED(stocks->Save()) && SUCCEEDED(rows->Save()) && SUCCEEDED(items->Save());
}

// Two routes more for the month calendar: one visited on the 1st and the 15th of every month and
// one on Tuesdays of every other week, each with three clients in order; every user's (no UserUID),
// so that the calendar shows bold days of each kind.
bool DressVisitPlan() {
    CDatabaseFile* routes = FindTableByName(L"VSPL");
    CDatabaseFile* lines = FindTableByName(L"VPLD");
    if (!routes || !lines) return true;
    const struct {
        const wchar_t *name, *type, *description, *pattern, *options;
    } kRoutes[] = {{L"MESICNI", L"A", L"Velkoodběratelé 1. a 15. v měsíci", L"M", L"1;0;0E;"},
                   {L"UTERY-2", L"B", L"Jižní okruh každé druhé úterý", L"W", L"2;0;2;"}};
    CRecordsetMaster r(routes), l(lines);
    for (int i = 0; i < 2; ++i) {
        if (!r.AddNew()) return false;
        r.GetField(7).SetText(kRoutes[i].type);
        r.GetField(8).SetText(kRoutes[i].pattern);
        r.GetField(9).SetText(kRoutes[i].options);
        r.GetField(10).SetText(kRoutes[i].name);
        r.GetField(11).SetText(kRoutes[i].description);
        r.GetField(13).SetText(L"");
        if (!r.Update()) return false;
        const CString route = r.GetField(0).GetText();
        for (int k = 0; k < 3; ++k) {
            if (!l.AddNew()) return false;
            l.GetField(7).SetText(route.Text());
            l.GetField(8).SetText(KeyText(L"CLI", 12 + i * 3 + k).c_str());
            l.GetField(9).SetInt(k + 1);
            for (int column = 10; column <= 12; ++column) l.GetField(column).SetText(L"");
            if (!l.Update()) return false;
        }
    }
    return SUCCEEDED(routes->Save()) && SUCCEEDED(lines->Save());
}

// The second order type (the invoice) as the server sends it, for the default type of new documents.
std::wstring g_defaultOrderType;

bool RememberDefaultOrderType() {
    CDatabaseFile* types = FindTableByName(L"ORDT");
    if (!types) return true;
    CRecordsetMaster t(types);
    int i = 0;
    for (bool on = t.MoveFirst(); on; on = t.MoveNext(), ++i)
        if (i == 1) g_defaultOrderType = t.GetField(7).GetText().Text();
    return true;
}

// An order can be taken at once: the VAT rates are the classes 1 to 3 (21 %, 12 %, 0 %) that the
// products name, and the first client has the basic price list, the 5 % discount and the first
// payment type.
bool DressOrderDocuments() {
    CDatabaseFile* rates = FindTableByName(L"VAT");
    CDatabaseFile* products = FindTableByName(L"PROD");
    CDatabaseFile* clients = FindTableByName(L"CLI");
    if (!rates || !products || !clients) return true;
    const wchar_t* const percents[] = {L"21", L"12", L"0", L"0"};
    CRecordsetMaster v(rates);
    int i = 0;
    for (bool on = v.MoveFirst(); on; on = v.MoveNext(), ++i) {
        v.GetField(7).SetText(std::to_wstring(i + 1).c_str());
        v.GetField(8).SetText(percents[i % 4]);
        if (!v.Update()) return false;
    }
    CRecordsetMaster p(products);
    i = 0;
    for (bool on = p.MoveFirst(); on; on = p.MoveNext(), ++i) {
        p.GetField(15).SetText(std::to_wstring(i % 3 == 2 ? 2 : 1).c_str());  // IDVAT
        if (!p.Update()) return false;
    }
    CRecordsetMaster c(clients);
    if (c.MoveFirst()) {
        c.GetField(16).SetText(KeyText(L"PRLI", 0).c_str());  // IDPriceList
        c.GetField(17).SetText(KeyText(L"PRLI", 3).c_str());  // IDDiscount
        c.GetField(41).SetText(KeyText(L"PMTT", 0).c_str());  // IDPaymentType
        if (!c.Update()) return false;
    }
    return SUCCEEDED(rates->Save()) && SUCCEEDED(products->Save()) && SUCCEEDED(clients->Save());
}

// The document types a representative works with: a cash sale taking the goods from his van and
// an invoice without cash, a cash and a transfer payment, two ways of delivery and one
// distribution. The payment, delivery and distribution types keep their keys and get names.
bool DressOrderTypes() {
    CDatabaseFile* orderTypes = FindTableByName(L"ORDT");
    CDatabaseFile* paymentTypes = FindTableByName(L"PMTT");
    CDatabaseFile* deliveryTypes = FindTableByName(L"DLVT");
    CDatabaseFile* distributions = FindTableByName(L"DIST");
    if (!orderTypes || !paymentTypes || !deliveryTypes || !distributions) return true;
    const struct {
        const wchar_t* name;
        const wchar_t* flags;
        int priority, dueDays;
    } kPayments[] = {{L"Hotově", L"C", 1, 0}, {L"Převodem", L"", 2, 14}};
    CRecordsetMaster p(paymentTypes);
    int i = 0;
    for (bool on = p.MoveFirst(); on && i < 2; on = p.MoveNext(), ++i) {
        p.GetField(8).SetText(kPayments[i].name);
        p.GetField(9).SetInt(kPayments[i].priority);
        p.GetField(10).SetText(kPayments[i].flags);
        p.GetField(11).SetInt(kPayments[i].dueDays);
        for (int column = 12; column <= 24; ++column) p.GetField(column).SetText(L"");
        if (!p.Update()) return false;
    }
    const struct {
        const wchar_t* name;
        double price;
    } kDeliveries[] = {{L"Osobní odběr", 0}, {L"Rozvoz", 150}};
    CRecordsetMaster d(deliveryTypes);
    i = 0;
    for (bool on = d.MoveFirst(); on && i < 2; on = d.MoveNext(), ++i) {
        d.GetField(8).SetText(kDeliveries[i].name);
        d.GetField(9).SetDouble(kDeliveries[i].price);
        d.GetField(10).SetText(L"1");
        d.GetField(11).SetInt(0);
        d.GetField(12).SetDouble(kDeliveries[i].price > 0 ? 5000 : 0);
        d.GetField(13).SetInt(0);
        d.GetField(14).SetText(L"");
        if (!d.Update()) return false;
    }
    CRecordsetMaster s(distributions);
    if (s.MoveFirst()) {
        s.GetField(8).SetText(L"Standardní distribuce");
        for (int column = 9; column < s.FieldCount(); ++column) s.GetField(column).SetText(L"");
        if (!s.Update()) return false;
    }
    // Cash in and goods out of the van; an invoice paid by transfer, the goods out as well.
    const struct {
        const wchar_t* options;
        const wchar_t* series;
        int payment;
    } kTypes[] = {{L"IO", L"PR#R2#J4", 0}, {L"NO", L"FA#R2#J4", 1}};
    // The types are named as a representative knows them; the orders follow their new names.
    const wchar_t* const kNames[] = {L"PRODEJ", L"FAKTURA"};
    CRecordsetMaster t(orderTypes);
    i = 0;
    for (bool on = t.MoveFirst(); on && i < 2; on = t.MoveNext(), ++i) {
        t.GetField(7).SetText(kNames[i]);
        t.GetField(8).SetText(kTypes[i].options);
        t.GetField(9).SetText(L"");
        t.GetField(10).SetText(L"");
        t.GetField(11).SetText(kTypes[i].series);
        t.GetField(12).SetText(KeyText(L"DLVT", 0).c_str());
        t.GetField(13).SetText(KeyText(L"PMTT", kTypes[i].payment).c_str());
        t.GetField(14).SetText(L"L");
        for (int column = 15; column < t.FieldCount(); ++column) t.GetField(column).SetText(L"");
        if (!t.Update()) return false;
    }
    CDatabaseFile* orders = FindTableByName(L"ORDR");
    if (orders) {
        CRecordsetMaster o(orders);
        for (bool on = o.MoveFirst(); on; on = o.MoveNext()) {
            for (int k = 0; k < 2; ++k) {
                if (!o.GetField(8).GetText().Equals(KeyText(L"ORDT", k).c_str())) continue;
                o.GetField(8).SetText(kNames[k]);
                if (!o.Update()) return false;
            }
        }
    }
    return SUCCEEDED(orderTypes->Save()) && SUCCEEDED(paymentTypes->Save()) && SUCCEEDED(deliveryTypes->Save()) &&
           SUCCEEDED(distributions->Save()) && (!orders || SUCCEEDED(orders->Save()));
}

// The first demo client ("Zelenina Brno 1") is one a representative can try the card's pages on:
// two contact persons, its own and the common product listing with a product group, and goods
// blocked for it in the first stock.
bool DressFirstClient() {
    CDatabaseFile* clients = FindTableByName(L"CLI");
    CDatabaseFile* persons = FindTableByName(L"CPER");
    CDatabaseFile* listing = FindTableByName(L"PRLS");
    CDatabaseFile* blocked = FindTableByName(L"STBL");
    if (!clients || !persons || !listing || !blocked) return true;
    const std::wstring client = KeyText(L"CLI", 0);
    CRecordsetMaster c(clients);
    if (c.MoveFirst()) {
        c.GetField(36).SetInt(1);  // ProductList
        c.GetField(57).SetInt(1);  // GlobalList
        if (!c.Update()) return false;
    }
    struct Person {
        const wchar_t* name;
        const wchar_t* position;
        const wchar_t* tel;
        const wchar_t* email;
    };
    const Person people[] = {{L"Marie Zelená", L"majitelka", L"+420 541 000 111", L"zelena@example.cz"},
                             {L"Tomáš Kořínek", L"vedoucí prodejny", L"+420 541 000 112", L"korinek@example.cz"}};
    CRecordsetMaster p(persons);
    int i = 0;
    for (bool on = p.MoveFirst(); on && i < 2; on = p.MoveNext(), ++i) {
        p.GetField(7).SetText((client + L"_00" + std::to_wstring(i + 1)).c_str());
        p.GetField(8).SetText(people[i].name);
        p.GetField(9).SetText(people[i].position);
        p.GetField(10).SetText(client.c_str());
        p.GetField(11).SetText(people[i].tel);
        p.GetField(14).SetText(people[i].email);
        if (!p.Update()) return false;
    }
    // Listing: two products of its own, one common product, and its own group of level 1.
    const std::wstring owners[] = {client, client, L"", client};
    const std::wstring keys[] = {KeyText(L"PROD", 0), KeyText(L"PROD", 1), KeyText(L"PROD", 2), KeyText(L"PRG1", 0)};
    const wchar_t* const numbers[] = {L"", L"", L"", L"1"};
    CRecordsetMaster l(listing);
    i = 0;
    for (bool on = l.MoveFirst(); on && i < 4; on = l.MoveNext(), ++i) {
        l.GetField(7).SetText(owners[i].c_str());
        l.GetField(8).SetText(keys[i].c_str());
        l.GetField(9).SetText(numbers[i]);
        if (!l.Update()) return false;
    }
    CRecordsetMaster b(blocked);
    i = 0;
    for (bool on = b.MoveFirst(); on && i < 2; on = b.MoveNext(), ++i) {
        b.GetField(7).SetText(KeyText(L"STCK", 0).c_str());
        b.GetField(8).SetText(client.c_str());
        b.GetField(9).SetText(KeyText(L"PROD", 3 + i).c_str());
        b.GetField(10).SetDouble(2.0 + 3 * i);
        if (!b.Update()) return false;
    }
    return SUCCEEDED(clients->Save()) && SUCCEEDED(persons->Save()) && SUCCEEDED(listing->Save()) &&
           SUCCEEDED(blocked->Save());
}

// A day counted from today, as a date.
CDateTime DayFromToday(int offset) {
    CDateTime date = CDateTime::Now();
    date.AddDays(offset);
    date.SetKind(CDateTime::kDate);
    return date;
}

// What the first client owes and what is on its way to it: receivables paid on time, paid late,
// unpaid and not yet due, and overdue (one of them its branch's), and the two shipments of one
// order in different states, with the delivery states they name.
bool WriteReceivablesAndDeliveries() {
    CDatabaseFile* receivables = FindTableByName(L"RECV");
    CDatabaseFile* deliveries = FindTableByName(L"DLVR");
    CDatabaseFile* states = FindTableByName(L"DLVS");
    if (!receivables || !deliveries || !states) return true;
    struct Receivable {
        int client;
        const wchar_t* invoice;
        double total;
        double notPaid;
        int issued, due, paid;  // days from today; paid 0: not paid
        int notAcked;
        const wchar_t* comment;
    };
    const Receivable kReceivables[] = {
        {0, L"FA26000101", 1200.00, 0, -44, -30, -32, 0, L"Zaplaceno včas"},
        {0, L"FA26000102", 850.50, 0, -31, -17, -14, 0, L"Zaplaceno se zpožděním"},
        {0, L"FA26000103", 640.00, 640.00, -4, 10, 0, 1, L"Splatnost za deset dní"},
        {0, L"FA26000104", 2300.00, 1500.00, -19, -5, 0, 1, L"Zaplacena jen záloha"},
        {1, L"FA26000105", 310.00, 310.00, -12, -2, 0, 0, L"Pobočka"},
    };
    const int paymentTypes = g_written[FindTableByName(L"PMTT")];
    CRecordsetMaster r(receivables);
    for (const Receivable& demo : kReceivables) {
        if (!r.AddNew()) return false;
        r.GetField(8).SetText(KeyText(L"CLI", demo.client).c_str());
        r.GetField(9).SetText(demo.invoice);
        r.GetField(10).SetDouble(demo.total);
        r.GetField(11).SetDateTime(DayFromToday(demo.issued));
        r.GetField(12).SetDateTime(DayFromToday(demo.due));
        r.GetField(13).SetText(demo.comment);
        r.GetField(14).SetDouble(demo.notPaid);
        if (demo.paid) r.GetField(15).SetDateTime(DayFromToday(demo.paid));
        r.GetField(16).SetText(paymentTypes > 0 ? KeyText(L"PMTT", 0).c_str() : L"");
        r.GetField(17).SetInt(demo.notAcked);
        if (!r.Update()) return false;
    }
    const wchar_t* const kStates[][2] = {{L"P", L"Připraveno"}, {L"E", L"Expedováno"}, {L"D", L"Doručeno"},
                                         {L"DV", L"Doručeno s výhradou"}};
    CRecordsetMaster st(states);
    for (const auto& state : kStates) {
        if (!st.AddNew()) return false;
        st.GetField(7).SetText(state[0]);
        st.GetField(8).SetText(state[1]);
        if (!st.Update()) return false;
    }
    struct Shipment {
        const wchar_t* id;
        const wchar_t* state;
        int shipped, changed, delivered;  // delivered 0: not yet
        double cod;
        const wchar_t* carrier;
    };
    const Shipment kShipments[] = {{L"ZAS-2026-0417", L"D", -6, -4, -4, 0, L"PPL"},
                                   {L"ZAS-2026-0418", L"E", -1, -1, 0, 1850.00, L"Česká pošta"}};
    CRecordsetMaster d(deliveries);
    for (const Shipment& demo : kShipments) {
        if (!d.AddNew()) return false;
        d.GetField(7).SetText(demo.id);
        d.GetField(8).SetText(KeyText(L"ORDR", 0).c_str());
        d.GetField(9).SetText(L"FA26000104");
        d.GetField(10).SetText(KeyText(L"CLI", 0).c_str());
        d.GetField(11).SetDateTime(DayFromToday(demo.shipped));
        d.GetField(12).SetText(demo.state);
        d.GetField(13).SetDateTime(DayFromToday(demo.changed));
        if (demo.delivered) d.GetField(14).SetDateTime(DayFromToday(demo.delivered));
        d.GetField(15).SetDouble(demo.cod);
        d.GetField(16).SetText(demo.carrier);
        d.GetField(17).SetText(L"");
        if (!d.Update()) return false;
    }
    return SUCCEEDED(receivables->Save()) && SUCCEEDED(states->Save()) && SUCCEEDED(deliveries->Save());
}

// The representative's plan: a route through three clients every working day, a weekly route
// through three others on the weekday the demo was written, and this week's calendar entries, one
// client today and the weekly route again tomorrow. Every user sees them (no UserUID).
bool WriteVisitPlans() {
    CDatabaseFile* routes = FindTableByName(L"VSPL");
    CDatabaseFile* lines = FindTableByName(L"VPLD");
    CDatabaseFile* entries = FindTableByName(L"VPLC");
    if (!routes || !lines || !entries) return true;
    const std::wstring weekday = std::to_wstring(CDateTime::Now().Time().wDayOfWeek);
    const struct {
        const wchar_t* name;
        const wchar_t* description;
        std::wstring options;
        int clients[3];
    } kRoutes[] = {{L"Brno denně", L"Každý pracovní den", L"1;0;12345;", {0, 10, 20}},
                   {L"Týdenní okruh", L"Jednou týdně", L"1;0;" + weekday + L";", {3, 4, 5}}};
    CRecordsetMaster r(routes), l(lines), e(entries);
    std::wstring routeIds[2];
    for (int i = 0; i < 2; ++i) {
        if (!r.AddNew()) return false;
        r.GetField(7).SetText(L"");
        r.GetField(8).SetText(L"W");
        r.GetField(9).SetText(kRoutes[i].options.c_str());
        r.GetField(10).SetText(kRoutes[i].name);
        r.GetField(11).SetText(kRoutes[i].description);
        r.GetField(12).SetDateTime(DayFromToday(-60));
        r.GetField(13).SetText(L"");
        if (!r.Update()) return false;
        routeIds[i] = r.GetField(0).GetText().Text();
        for (int k = 0; k < 3; ++k) {
            if (!l.AddNew()) return false;
            l.GetField(7).SetText(routeIds[i].c_str());
            l.GetField(8).SetText(KeyText(L"CLI", kRoutes[i].clients[k]).c_str());
            l.GetField(9).SetInt(k + 1);
            l.GetField(10).SetText(L"");
            l.GetField(11).SetText(L"");
            l.GetField(12).SetText(L"");
            if (!l.Update()) return false;
        }
    }
    const struct {
        int offset;
        int route;   // -1: a client entry
        int client;
        const wchar_t* comment;
    } kEntries[] = {{0, -1, 6, L"Předvést novinky"}, {1, 1, 0, L"Náhradní termín"}};
    for (const auto& demo : kEntries) {
        if (!e.AddNew()) return false;
        e.GetField(7).SetDateTime(DayFromToday(demo.offset));
        e.GetField(8).SetText(demo.route >= 0 ? routeIds[demo.route].c_str() : L"");
        e.GetField(9).SetText(demo.route >= 0 ? L"" : KeyText(L"CLI", demo.client).c_str());
        e.GetField(10).SetText(demo.comment);
        e.GetField(11).SetText(L"");
        e.GetField(12).SetText(L"");
        if (!e.Update()) return false;
    }
    return SUCCEEDED(routes->Save()) && SUCCEEDED(lines->Save()) && SUCCEEDED(entries->Save());
}

// The first client is an organisation with the next two as its branches; the others are
// delivery addresses of their own. Done wherever the client rows are written, so the server's
// files and a device after its exchange agree.
bool DressClients() {
    CDatabaseFile* clients = FindTableByName(L"CLI");
    if (!clients) return true;
    CRecordsetMaster c(clients);
    int i = 0;
    // The organisation's name and address (ParentName, ParentStreet, ParentCity, ParentZIP) are its
    // own for a client without a parent and the first client's for its branches.
    const int own[] = {20, 21, 22, 28};
    std::wstring organisation[4];
    for (bool on = c.MoveFirst(); on; on = c.MoveNext(), ++i) {
        const bool branch = i == 1 || i == 2;
        c.GetField(8).SetText(branch ? KeyText(L"CLI", 0).c_str() : L"");  // IDParent
        c.GetField(9).SetText(i == 0 ? L"F" : L"D");                       // AddressType
        c.GetField(28).SetText(Pick(kTownZips, i));                        // ZIP of its City
        for (int k = 0; k < 4; ++k) {
            const std::wstring value = c.GetField(own[k]).GetText().Text();
            if (i == 0) organisation[k] = value;
            c.GetField(43 + k).SetText(branch ? organisation[k].c_str() : value.c_str());
        }
        c.GetField(47).SetText(L"");  // Name2
        c.GetField(48).SetText(L"");  // Name3
        if (!c.Update()) return false;
    }
    return i == 0 || SUCCEEDED(clients->Save());
}

// The widths of the first lists a new user opens (today's activities, the clients, the products,
// the price lists, the cash desk, a client's receivables and shipments), wide enough for their
// captions and the demo's texts, which the lists' own first widths cut. Each user gets them in his
// own rows, so widths he sets later replace them.
bool WriteColumnWidths(CRecordsetMaster& setting) {
    const struct {
        const wchar_t* form;
        std::vector<int> widths;
    } lists[] = {
        {L"form_activity_list_start", {96, 108, 232, 108, 84, 74, 74, 74, 60, 136, 66}},
        {L"form_client_list", {70, 180, 150, 120, 98, 98, 98, 98}},
        {L"form_product_list", {80, 180, 90, 90, 90, 90, 90}},
        {L"form_price_list", {80, 92, 84, 92, 232}},
        {L"form_cash", {118, 76, 70, 70, 70, 32, 40, 80, 80, 80, 150, 150, 150}},
        {L"form_receivable_listS", {70, 96, 76, 76, 64, 150, 84, 90, 96, 100, 84}},
        {L"form_receivable_listM", {80, 180, 70, 96, 76, 76, 64, 150, 84, 90, 96, 100, 84}},
        {L"form_Delivery_listS", {120, 120, 100, 100, 90, 90, 90, 70, 100, 150}},
        {L"form_Delivery_listM", {80, 180, 120, 120, 100, 100, 90, 90, 90, 70, 100, 150}},
        {L"form_order_listM", {96, 80, 80, 84, 96, 200}},
    };
    for (const DemoUser& user : kUsers) {
        for (const auto& list : lists) {
            std::wstring hex;  // 16-bit widths, low byte first, as the lists store them
            for (int width : list.widths) {
                wchar_t pair[9];
                swprintf(pair, 9, L"%02x%02x", width & 0xFF, (width >> 8) & 0xFF);
                hex += pair;
            }
            if (!setting.AddNew()) return false;
            setting.GetField(3).SetText(user.aid);
            setting.GetField(7).SetText((std::wstring(L"Forms\\") + list.form + L"\\Cols").c_str());
            setting.GetField(8).SetText(user.uid);
            setting.GetField(9).SetText(hex.c_str());
            if (!setting.Update()) return false;
        }
    }
    return true;
}

// The activities: the first is open with its reminder today, the others remind on earlier
// days and are partly done; their types are the demo's activity types, offered at every visit.
// The company shows today's activities after a login.
bool DressActivities() {
    CDatabaseFile* activities = FindTableByName(L"ACT");
    CDatabaseFile* types = FindTableByName(L"ACTT");
    CDatabaseFile* settings = FindTableByName(L"SETT");
    if (!activities || !types || !settings) return true;
    CRecordsetMaster t(types);
    int typeCount = 0;
    for (bool on = t.MoveFirst(); on; on = t.MoveNext(), ++typeCount) {
        t.GetField(8).SetText((std::wstring(L"Typ aktivity ") + std::to_wstring(typeCount + 1)).c_str());
        t.GetField(10).SetText(L"");
        if (!t.Update()) return false;
    }
    CRecordsetMaster a(activities);
    int i = 0;
    for (bool on = a.MoveFirst(); on; on = a.MoveNext(), ++i) {
        CDateTime reminder = CDateTime::Now();
        reminder.AddDays(-i);
        reminder.Time().wHour = 9;
        reminder.Time().wMinute = 0;
        reminder.Time().wSecond = 0;
        a.GetField(13).SetDateTime(reminder);
        if (i % 2 == 0) a.GetField(11).SetText(L"");  // open
        else a.GetField(11).SetDateTime(reminder);
        a.GetField(15).SetText(L"");
        if (typeCount > 0) a.GetField(8).SetText(KeyText(L"ACTT", i % typeCount).c_str());
        a.GetField(14).SetText(i == 0 ? L"Připomenout novou akci" : L"Ověřit objednávku");
        if (!a.Update()) return false;
    }
    CRecordsetMaster setting(settings);
    if (!setting.AddNew()) return false;
    setting.GetField(7).SetText(L"Forms\\form_activity_list_start\\ShowNext");
    setting.GetField(8).SetText(L"");
    setting.GetField(9).SetText(L"1");
    if (!setting.Update()) return false;
    if (!WriteColumnWidths(setting)) return false;
    // The catalogue opens with its template of five products a page.
    if (!setting.AddNew()) return false;
    setting.GetField(7).SetText(L"Forms\\form_catalogue\\HomeTemplate");
    setting.GetField(8).SetText(L"");
    setting.GetField(9).SetText(L"prod_5.htm");
    if (!setting.Update()) return false;
    // New documents start as invoices.
    if (!setting.AddNew()) return false;
    setting.GetField(7).SetText(L"Forms\\form_order_detail\\DefOrderType");
    setting.GetField(8).SetText(L"");
    setting.GetField(9).SetText(g_defaultOrderType.empty() ? KeyText(L"ORDT", 1).c_str() : g_defaultOrderType.c_str());
    if (!setting.Update()) return false;
    return SUCCEEDED(activities->Save()) && SUCCEEDED(types->Save()) && SUCCEEDED(settings->Save());
}

// A 24-bit bitmap file of the size, each pixel's colour from colourAt (x, y from the top).
bool WriteBitmapFile(const std::wstring& path, int width, int height,
                     const std::function<COLORREF(int x, int top)>& colourAt) {
    const int stride = (width * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(stride * height);
    std::vector<unsigned char> bytes(file.bfSize);
    memcpy(bytes.data(), &file, sizeof(file));
    memcpy(bytes.data() + sizeof(file), &info, sizeof(info));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const COLORREF colour = colourAt(x, height - 1 - y);  // rows are stored bottom up
            unsigned char* px = bytes.data() + file.bfOffBits + y * stride + x * 3;
            px[0] = GetBValue(colour);
            px[1] = GetGValue(colour);
            px[2] = GetRValue(colour);
        }
    }
    HANDLE out = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (out == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(out);
    return ok;
}

// The demo picture: a milk carton on a light background, as a 24-bit bitmap, written into the
// synchronised files unless one is there already.
bool WriteDemoPicture(const std::wstring& syncFolder) {
    const std::wstring path = syncFolder + L"\\" + kDemoPicture;
    if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
    const size_t slash = path.find_last_of(L'\\');
    if (!CreateFolderPath(path.substr(0, slash).c_str())) return false;
    return WriteBitmapFile(path, 160, 120, [](int x, int top) {
        COLORREF colour = RGB(235, 242, 250);
        const bool carton = x >= 55 && x < 105 && top >= 25 && top < 110;
        const bool roof = top >= 10 && top < 25 && x >= 55 + (25 - top) && x < 105 - (25 - top);
        if (carton || roof) colour = RGB(250, 250, 250);
        if (carton && top >= 55 && top < 80) colour = RGB(30, 90, 200);
        if (x == 55 || x == 104) colour = (carton ? RGB(60, 60, 60) : colour);
        return colour;
    });
}

// The catalogue folder: a header with the template choice, a product template of five products a
// page with each product's picture, price, stock and add link, a footer that pages, and a picture
// per product the server sends (named by its IDProduct), as Windows-1250 files.
bool WriteDemoCatalogue(const std::wstring& folder, int products) {
    auto write = [&](const std::wstring& name, const std::wstring& text) {
        const int n = WideCharToMultiByte(1250, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
        std::string bytes(static_cast<size_t>(n), '\0');
        WideCharToMultiByte(1250, 0, text.c_str(), static_cast<int>(text.size()), bytes.data(), n, nullptr, nullptr);
        HANDLE out = CreateFileW((folder + L"\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool ok = WriteFile(out, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                        written == bytes.size();
        CloseHandle(out);
        return ok;
    };
    bool ok = write(L"header.htm",
                    L"<html><head><title>Katalog zboží</title></head><body>\n<h1>Katalog zboží</h1>\n") &&
              write(L"prod_5.htm",
                    L"<p><a href=\"app:addProduct?$IDProduct$\">Přidat do dokladu</a> <b>$Name$</b> ($IDProduct$), "
                    L"v dokladu: $order.OrderPcs$</p>\n"
                    L"<table border=\"1\"><tr><td><img src=\"$IDProduct$.bmp\" width=\"60\"></td>\n"
                    L"<td>Skupina: $Group1.Name$<br>Cena: $UnitPrice$ Kč<br>Skladem: $StockPcs$</td></tr></table>\n") &&
              write(L"prod_1.htm",
                    L"<p><a href=\"app:addProduct?$IDProduct$\">Přidat do dokladu</a> (v dokladu: $order.OrderPcs$)</p>\n"
                    L"<h2>$Name$</h2>\n<p><img src=\"$IDProduct$.bmp\" width=\"160\"></p>\n"
                    L"<p>Kód: $Code$, cena: $UnitPrice$ Kč, skladem: $StockPcs$</p>\n") &&
              write(L"footer.htm",
                    L"<p><a href=\"app:goto?-1\">Předchozí</a> | <a href=\"app:goto?+1\">Další</a> | "
                    L"<a href=\"app:setTemplate?prod_5.htm\">Pět na stránku</a> | "
                    L"<a href=\"app:setTemplate?prod_1.htm\">Jeden na stránku</a></p>\n</body></html>\n");
    // The pictures: a parcel of its own colour on a light background.
    for (int p = 0; ok && p < products; ++p) {
        const COLORREF parcel = RGB(60 + (p * 53) % 180, 60 + (p * 97) % 180, 60 + (p * 29) % 180);
        ok = WriteBitmapFile(folder + L"\\" + KeyText(L"PROD", p) + L".bmp", 60, 45, [&](int x, int top) {
            return x >= 12 && x < 48 && top >= 6 && top < 39 ? parcel : RGB(240, 244, 250);
        });
    }
    return ok;
}

// The price lists a representative meets: the basic price list with a price for every product,
// a wholesale list derived from it (10 % off, 5 less) whose prices the virtual update recomputes,
// an action running now and a discount list; the rows point at those lists and at distinct
// products, the tiers give the basic list's first products a quantity discount.
bool DressPriceLists() {
    CDatabaseFile* lists = FindTableByName(L"PRLI");
    CDatabaseFile* rows = FindTableByName(L"PRLD");
    CDatabaseFile* tiers = FindTableByName(L"PRDI");
    if (!lists || !rows || !tiers) return true;
    struct DemoList {
        const wchar_t* type;
        const wchar_t* name;
        int base;  // the list index of the base, -1 none
        double coefficient;
        double offset;
    };
    const DemoList kLists[] = {{L"P", L"Základní ceník", -1, 0, 0},
                               {L"P", L"Velkoobchod", 0, 10, 5},
                               {L"A", L"Vánoční akce", -1, 0, 0},
                               {L"D", L"Sleva 5 %", -1, 95, 0}};
    const int products = g_written[FindTableByName(L"PROD")];
    CRecordsetMaster l(lists);
    int i = 0;
    for (bool on = l.MoveFirst(); on && i < 4; on = l.MoveNext(), ++i) {
        const DemoList& demo = kLists[i];
        l.GetField(7).SetText(demo.type);
        l.GetField(8).SetText(KeyText(L"PRLI", i).c_str());
        l.GetField(9).SetText(demo.base >= 0 ? KeyText(L"PRLI", demo.base).c_str() : L"");
        l.GetField(10).SetDouble(demo.coefficient);
        l.GetField(11).SetDouble(demo.offset);
        CDateTime start = CDateTime::Now();
        start.AddDays(-30);
        CDateTime end = CDateTime::Now();
        end.AddDays(335);
        l.GetField(12).SetDateTime(start);
        l.GetField(13).SetDateTime(end);
        l.GetField(14).SetText(demo.name);
        if (!l.Update()) return false;
    }
    // Rows 0-23: the basic list; 24-35: the derived list (stale prices, the last kept by hand);
    // 36 and on: the action.
    CRecordsetMaster r(rows);
    i = 0;
    for (bool on = r.MoveFirst(); on; on = r.MoveNext(), ++i) {
        const int list = i < 24 ? 0 : i < 36 ? 1 : 2;
        const int product = i < 24 ? i : i < 36 ? i - 24 : i - 36;
        r.GetField(7).SetText(KeyText(L"PRLI", list).c_str());
        if (products > 0) r.GetField(8).SetText(KeyText(L"PROD", product % products).c_str());
        r.GetField(9).SetText(list == 1 && i == 35 ? L"1" : L"0");
        r.GetField(10).SetDouble(list == 0 ? 100 + 10.0 * product : list == 1 ? 1 : 80 + 10.0 * product);
        r.GetField(11).SetInt(0);
        r.GetField(12).SetText(L"");
        r.GetField(13).SetText(L"");
        r.GetField(14).SetDouble(0);
        r.GetField(15).SetDouble(0);
        if (!r.Update()) return false;
    }
    CRecordsetMaster t(tiers);
    i = 0;
    for (bool on = t.MoveFirst(); on; on = t.MoveNext(), ++i) {
        t.GetField(7).SetText(KeyText(L"PRLI", 0).c_str());
        if (products > 0) t.GetField(8).SetText(KeyText(L"PROD", i % products).c_str());
        for (int column = 9; column <= 36; ++column)
            if (column != 27) t.GetField(column).SetText(L"");
        t.GetField(27).SetText(L"");
        t.GetField(9).SetDouble(10);   // from 10 pieces
        t.GetField(11).SetDouble(5);   // 5 % off
        if (!t.Update()) return false;
    }
    return SUCCEEDED(lists->Save()) && SUCCEEDED(rows->Save()) && SUCCEEDED(tiers->Save());
}

bool WriteUsers(CDatabaseFile& users) {
    CRecordsetMaster master(&users);
    for (const DemoUser& user : kUsers) {
        if (!master.AddNew()) return false;
        master.GetField(7).SetText(user.name);
        master.GetField(8).SetText(user.aid);
        master.GetField(9).SetText(user.uid);
        master.GetField(10).SetText(user.letters);
        master.GetField(11).SetText(HashPassword(user.password).Text());
        master.GetField(15).SetText(user.firstName);
        master.GetField(16).SetText(user.lastName);
        master.GetField(24).SetText(L"1");  // HasPDA: offered on every device
        if (!master.Update()) return false;
    }
    return SUCCEEDED(users.Save());
}

bool WriteConfiguration(const std::wstring& folder) {
    auto sub = [&](const wchar_t* name) { return folder + L"\\" + name + L"\\"; };
    std::wstring text;
    text += L"DeviceID;DEMO01;\r\n";
    text += L"AppName;Palvor;\r\n";
    text += L"Font;Tahoma;8;\r\n";
    text += L"FontRecordset;Tahoma;10;\r\n";
    text += L"DataOption;S;demo;\r\n";
    text += L"DataDir;" + sub(L"data") + L";\r\n";
    text += L"ReportDir;" + sub(L"reports") + L";\r\n";
    text += L"PrintDir;" + sub(L"print") + L";\r\n";
    text += L"UploadDir;" + sub(L"upload") + L";;" + sub(L"upload_work") + L";\r\n";
    text += L"DownloadDir;" + sub(L"download") + L";;" + sub(L"download_work") + L";\r\n";
    text += L"SyncDir;" + sub(L"sync") + L";\r\n";
    text += L"MapDir;" + sub(L"maps") + L";\r\n";
    text += L"CatalogueDir;" + sub(L"catalogue") + L";\r\n";
    // The simulated server of tools/run.sh listens here (a port above 1024 needs no administrator).
    text += L"Host;127.0.0.1;11000;\r\n";
    const std::string bytes = cp1250::Narrow(text.c_str());
    const std::wstring path = folder + L"\\PalvorCfg.txt";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    CloseHandle(file);
    return ok;
}

}  // namespace

// What a visit meets: two visit types (an ordinary visit with its orders first, and a prospecting
// visit without orders or rating), their ratings (one for every type), a satisfaction research
// asking the demo clients three questions, and a promotion valid this month for everyone.
bool DressVisits() {
    CDatabaseFile* types = FindTableByName(L"VSTY");
    CDatabaseFile* ratings = FindTableByName(L"VRAT");
    CDatabaseFile* researches = FindTableByName(L"MRRS");
    CDatabaseFile* lines = FindTableByName(L"MRDT");
    CDatabaseFile* addressees = FindTableByName(L"MRCL");
    CDatabaseFile* questions = FindTableByName(L"QUES");
    CDatabaseFile* choices = FindTableByName(L"QSEL");
    CDatabaseFile* promos = FindTableByName(L"PROM");
    CDatabaseFile* promoItems = FindTableByName(L"PRDE");
    if (!types || !ratings || !researches || !lines || !addressees || !questions || !choices || !promos || !promoItems)
        return true;
    using Values = std::initializer_list<std::pair<int, std::wstring>>;
    auto add = [](CDatabaseFile* table, Values values) {
        CRecordsetMaster rows(table);
        if (!rows.AddNew()) return false;
        for (const auto& [column, text] : values) rows.GetField(column).SetText(text.c_str());
        return rows.Update();
    };
    bool ok = add(types, {{7, L"BEZNA"}, {8, L"Běžná návštěva"}, {10, L"3"}}) &&
              add(types, {{7, L"AKVIZICE"}, {8, L"Akviziční návštěva"}, {10, L"-1"}, {16, L"-1"}}) &&
              add(ratings, {{7, L"1"}, {8, L"Výborná"}, {10, L"BEZNA"}}) &&
              add(ratings, {{7, L"2"}, {8, L"Průměrná"}, {10, L"BEZNA"}}) &&
              add(ratings, {{7, L"3"}, {8, L"Neúspěšná"}, {10, L""}});
    // The research runs over the whole year.
    const SYSTEMTIME now = CDateTime::Now().Time();
    SYSTEMTIME first = {}, last = {};
    first.wYear = last.wYear = now.wYear;
    first.wMonth = first.wDay = 1;
    last.wMonth = 12;
    last.wDay = 31;
    {
        CRecordsetMaster r(researches);
        ok = ok && r.AddNew();
        if (ok) {
            r.GetField(7).SetText(L"SPOKOJ");
            r.GetField(8).SetDateTime(CDateTime::FromSystemTime(first));
            r.GetField(9).SetDateTime(CDateTime::FromSystemTime(last));
            r.GetField(10).SetText(L"Spokojenost");
            r.GetField(11).SetText(L"Spokojenost zákazníků s dodávkami");
            r.GetField(12).SetText(L"A");
            r.GetField(13).SetInt(110);
            r.GetField(23).SetText(L"Dotazník");
            r.GetField(24).SetInt(1);
            ok = r.Update();
        }
    }
    const wchar_t* const asked[][3] = {{L"SPOKOJ1", L"Jste spokojen s dodávkami?", L"B"},
                                       {L"SPOKOJ2", L"Počet regálů s naším zbožím", L"I"},
                                       {L"SPOKOJ3", L"Hlavní konkurent", L"C"}};
    for (const auto& q : asked)
        ok = ok && add(questions, {{7, q[0]}, {8, q[1]}, {9, q[2]}}) &&
             add(lines, {{7, L"SPOKOJ"}, {8, q[0]}, {9, L"Q"}});
    ok = ok && add(choices, {{7, L"SPOKOJ3"}, {8, L"1"}, {9, L"Alfa Distribuce"}}) &&
         add(choices, {{7, L"SPOKOJ3"}, {8, L"2"}, {9, L"Beta Obchod"}}) &&
         add(choices, {{7, L"SPOKOJ3"}, {8, L"3"}, {9, L"Žádný"}});
    for (int i = 0; ok && i < RowCount(L"CLI", false); ++i)
        ok = add(addressees, {{7, L"SPOKOJ"}, {8, KeyText(L"CLI", i)}, {9, L""}});
    // The promotion runs over this month.
    SYSTEMTIME monthStart = now, monthEnd = now;
    monthStart.wDay = 1;
    static const WORD kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = now.wYear % 4 == 0 && (now.wYear % 100 != 0 || now.wYear % 400 == 0);
    monthEnd.wDay = static_cast<WORD>(kMonthDays[now.wMonth - 1] + (now.wMonth == 2 && leap ? 1 : 0));
    {
        CRecordsetMaster p(promos);
        ok = ok && p.AddNew();
        if (ok) {
            p.GetField(7).SetText(L"AKCE01");
            p.GetField(8).SetText(L"Měsíční akce");
            p.GetField(9).SetDateTime(CDateTime::FromSystemTime(monthStart));
            p.GetField(10).SetDateTime(CDateTime::FromSystemTime(monthEnd));
            p.GetField(11).SetDateTime(CDateTime::FromSystemTime(monthStart));
            p.GetField(12).SetText(L"Zvýhodněné ceny po celý měsíc.");
            ok = p.Update();
        }
    }
    ok = ok && add(promoItems, {{7, L"AKCE01"}, {8, KeyText(L"PRMK", 0)}, {9, L"19.90"}}) &&
         add(promoItems, {{7, L"AKCE01"}, {8, KeyText(L"PRMK", 1)}, {9, L"24.50"}});
    for (CDatabaseFile* table : {types, ratings, researches, lines, addressees, questions, choices, promos, promoItems})
        ok = ok && SUCCEEDED(table->Save());
    return ok;
}

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fwprintf(stderr, L"usage: palvor_demo_data <folder> [--large | --after-exchange]\n");
        return 2;
    }
    const bool large = argc > 2 && lstrcmpW(argv[2], L"--large") == 0;
    // A device as it is after its first exchange: the server's rows are already in its tables.
    const bool afterExchange = argc > 2 && lstrcmpW(argv[2], L"--after-exchange") == 0;
    wchar_t full[MAX_PATH] = {};
    if (!GetFullPathNameW(argv[1], MAX_PATH, full, nullptr)) return 1;
    std::wstring folder = full;
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    for (const wchar_t* name : {L"data", L"upload", L"upload_work", L"download", L"download_work", L"reports",
                                L"print", L"sync", L"maps", L"catalogue"}) {
        if (!CreateFolderPath((folder + L"\\" + name).c_str())) {
            fwprintf(stderr, L"cannot create %ls\\%ls\n", folder.c_str(), name);
            return 1;
        }
    }

    // The rows are stamped as the administrator wrote them on this device.
    RegisterShellServices();
    g_currentUser.m_userAid = L"*";
    g_currentUser.m_userUid = L"ADM";
    bool ok = true;
    if (!large) {
        // The server's side first, filled as a device would be, so that the keys the
        // device's own rows point at are the ones the server's files carry.
        const std::wstring server = folder + L"\\server\\";
        const std::wstring serverTables = folder + L"\\server\\tables\\";
        if (!CreateFolderPath(serverTables.substr(0, serverTables.size() - 1).c_str()) ||
            !OpenAllTables(serverTables.c_str()))
            return 1;
        for (const CatalogueEntry& entry : g_tableCatalogue) {
            if (!ok) break;
            ok = FillTable(*entry.table, RowCount(entry.table->Definition()->code, large));
        }
        ok = ok && DressProducts() && DressMarketing() && DressStocks() && DressPriceLists() && DressClients() &&
             DressFirstClient() && DressOrderTypes() && DressOrderDocuments() && WriteReceivablesAndDeliveries() &&
             WriteVisitPlans() && DressVisitPlan() && DressVisits() && WriteDirectory() &&
             RememberDefaultOrderType() && ExportServerFiles(server);
        if (!CloseAllTables()) ok = false;
        // Only the text files stay: the tables they came from are no part of the demo.
        if (DeleteFilesByMask((serverTables + L"*.*").c_str()) >= 0) RemoveDirectoryW(serverTables.c_str());
        if (!ok) {
            fwprintf(stderr, L"cannot write the server's files into %ls\n", server.c_str());
            return 1;
        }
        g_written.clear();
    }
    const std::wstring data = folder + L"\\data\\";
    if (!OpenAllTables(data.c_str())) return 1;
    ok = WriteUsers(*g_tableCatalogue[7].table);
    for (const CatalogueEntry& entry : g_tableCatalogue) {
        if (!ok) break;
        const wchar_t* code = entry.table->Definition()->code;
        // The demo device has none of the server's rows until its first exchange; it
        // knows how many there will be, so its own rows point at keys the download brings.
        const int rows = RowCount(code, large);
        if (!large && !afterExchange && IsServerTable(code)) {
            g_written[entry.table] = rows;
            continue;
        }
        ok = FillTable(*entry.table, rows);
        if (!ok) fwprintf(stderr, L"cannot fill %hs\n", entry.fileName);
    }
    if (ok && (!DressProducts() || !DressMarketing() || !DressStocks() || !DressFirstClient() || !DressOrderTypes() ||
               (!large && !DressPriceLists()))) {
        fwprintf(stderr, L"cannot dress the products, the price lists and the first client\n");
        ok = false;
    }
    if (ok && !large && afterExchange && (!WriteReceivablesAndDeliveries() || !WriteVisitPlans() || !DressVisitPlan())) {
        fwprintf(stderr, L"cannot write the receivables and deliveries\n");
        ok = false;
    }
    if (ok && (!DressOrderDocuments() || !RememberDefaultOrderType() || !DressClients() || !DressActivities())) {
        fwprintf(stderr, L"cannot dress the clients and activities\n");
        ok = false;
    }
    if (!CloseAllTables()) ok = false;
    if (ok) ok = WriteConfiguration(folder);
    if (ok && !large && !WriteDemoCatalogue(folder + L"\\catalogue", RowCount(L"PROD", false))) {
        fwprintf(stderr, L"cannot write the demo catalogue\n");
        ok = false;
    }
    if (ok && !WriteDemoPicture(folder + L"\\sync")) {
        fwprintf(stderr, L"cannot write the demo picture\n");
        ok = false;
    }
    if (!ok) return 1;
    wprintf(L"%ls\\PalvorCfg.txt\n", folder.c_str());
    return 0;
}
