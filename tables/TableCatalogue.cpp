#include "tables/TableCatalogue.h"

#include "database/CommitJournal.h"

#include "tables/DbfGroup.h"
#include "tables/UserFieldTables.h"
#include "tables/UserTables.h"
#include "tables/ClientTables.h"
#include "database/SystemTables.h"
#include "tables/DocumentTables.h"
#include "foundation/Seams.h"
#include "foundation/String.h"
#include "tables/OrderTables.h"
#include "tables/PriceListTables.h"
#include "tables/ProductTables.h"
#include "resources/StringIds.h"
#include "tables/StockTables.h"
#include "tables/MarketingTables.h"
#include "tables/VisitTables.h"

const CatalogueEntry g_tableCatalogue[kCatalogueSize] = {
    {&g_dbfObject, "object.dbf"},         // 1 OBJ
    {&g_dbfIDGenerator, "idgenerator.dbf"}, // 2 IDG
    {&g_dbfTables, "tables.dbf"},         // 3 TBL
    {&g_dbfSettings, "settings.dbf"},     // 4 SETT
    {&g_dbfUserFieldDef, "user_field_def.dbf"}, // 5 UDFD
    {&g_dbfUserFieldSel, "user_field_sel.dbf"}, // 6 UDFS
    {&g_dbfRelation, "relation.dbf"},     // 7 REL
    {&g_dbfUser, "user.dbf"},             // 8 USR
    {&g_dbfCCenter, "CCenter.dbf"},       // 9 CCEN
    {&g_dbfProduct, "product.dbf"},       // 10 PROD
    {&g_dbfProductUdf, "product_udf.dbf"}, // 11 UDPR
    {&g_dbfBarCode, "BarCode.dbf"},       // 12 CODE
    {&g_dbfVAT, "vat.dbf"},               // 13 VAT
    {&g_dbfGroup1, "group1.dbf"},         // 14 PRG1
    {&g_dbfGroup2, "group2.dbf"},         // 15 PRG2
    {&g_dbfGroup3, "group3.dbf"},         // 16 PRG3
    {&g_dbfGroup4, "group4.dbf"},         // 17 PRG4
    {&g_dbfProductSet, "ProductSet.dbf"}, // 18 PRST
    {&g_dbfClient, "client.dbf"},         // 19 CLI
    {&g_dbfContactPerson, "ContactPerson.dbf"}, // 20 CPER
    {&g_dbfClientGroup1, "ClientGroup1.dbf"}, // 21 CLG1
    {&g_dbfClientGroup2, "ClientGroup2.dbf"}, // 22 CLG2
    {&g_dbfClientCategory, "ClientCategory.dbf"}, // 23 CLCT
    {&g_dbfClientType, "ClientType.dbf"}, // 24 CLTP
    {&g_dbfProductList, "clientproduct.dbf"}, // 25 PRLS
    {&g_dbfActivity, "activity.dbf"},     // 26 ACT
    {&g_dbfActivityType, "activity_type.dbf"}, // 27 ACTT
    {&g_dbfRegion, "region.dbf"},         // 28 REG
    {&g_dbfClientUdf, "client_udf.dbf"},  // 29 UDCL
    {&g_dbfContractType, "contract_type.dbf"}, // 30 CNTT
    {&g_dbfContract, "contract.dbf"},     // 31 CONT
    {&g_dbfContractUdf, "contract_udf.dbf"}, // 32 UCON
    {&g_dbfStock, "stock.dbf"},           // 33 STCK
    {&g_dbfStockDetail, "stock_det.dbf"}, // 34 STDE
    {&g_dbfStockItem, "stock_item.dbf"},  // 35 STIT
    {&g_dbfStockIO, "stockio.dbf"},       // 36 STIO
    {&g_dbfStockIODetail, "stockio_det.dbf"}, // 37 SIDE
    {&g_dbfStockIOItem, "stockio_item.dbf"}, // 38 SIIT
    {&g_dbfStockBlocked, "stock_blocked.dbf"}, // 39 STBL
    {&g_dbfDeliveryType, "delivery_type.dbf"}, // 40 DLVT
    {&g_dbfDistrType, "Distr_type.dbf"},  // 41 DIST
    {&g_dbfOrderType, "order_type.dbf"},  // 42 ORDT
    {&g_dbfPaymentType, "payment_type.dbf"}, // 43 PMTT
    {&g_dbfOrder, "order.dbf"},           // 44 ORDR
    {&g_dbfOrderDetail, "order_detail.dbf"}, // 45 ORDD
    {&g_dbfOrderDetailItem, "order_detail_item.dbf"}, // 46 ORDI
    {&g_dbfOrderProposal, "order_proposal.dbf"}, // 47 ORDP
    {&g_dbfOrderUdf, "order_udf.dbf"},    // 48 UDOR
    {&g_dbfReclaim, "reclaim.dbf"},       // 49 RECL
    {&g_dbfReclaimItem, "reclaim_item.dbf"}, // 50 RECI
    {&g_dbfReceivable, "receivable.dbf"}, // 51 RECV
    {&g_dbfDelivery, "delivery.dbf"},     // 52 DLVR
    {&g_dbfDeliveryState, "delivery_state.dbf"}, // 53 DLVS
    {&g_dbfPriceList, "price_list.dbf"},  // 54 PRLI
    {&g_dbfPriceListPackage, "price_list_Package.dbf"}, // 55 PRLP
    {&g_dbfPriceListDetail, "price_list_detail.dbf"}, // 56 PRLD
    {&g_dbfPriceListDiscount, "price_list_Discount.dbf"}, // 57 PRDI
    {&g_dbfVisitType, "visit_type.dbf"},  // 58 VSTY
    {&g_dbfVisit, "visit.dbf"},           // 59 VIST
    {&g_dbfVisitRating, "visit_rating.dbf"}, // 60 VRAT
    {&g_dbfVisitPerson, "visit_person.dbf"}, // 61 VPER
    {&g_dbfPhoto, "photo.dbf"},           // 62 FOTO
    {&g_dbfVisitUdf, "visit_udf.dbf"},    // 63 UDVS
    {&g_dbfVisitPlan, "visit_plan.dbf"},  // 64 VSPL
    {&g_dbfVisitPlanDetail, "visit_plan_det.dbf"}, // 65 VPLD
    {&g_dbfVisitPlanCalendar, "visit_plan_cal.dbf"}, // 66 VPLC
    {&g_dbfJourney, "journey.dbf"},       // 67 JRNY
    {&g_dbfCash, "cash.dbf"},             // 68 CASH
    {&g_dbfCashDetail, "cash_det.dbf"},   // 69 CSHD
    {&g_dbfProductMarketing, "product_marketing.dbf"}, // 70 PRMK
    {&g_dbfManufacturer, "manufacturer.dbf"}, // 71 MANF
    {&g_dbfMarketingResearch, "marketing_research.dbf"}, // 72 MRRS
    {&g_dbfMarketingDetail, "marketing_detail.dbf"}, // 73 MRDT
    {&g_dbfMarketingClient, "marketing_Client.dbf"}, // 74 MRCL
    {&g_dbfResearch, "research.dbf"},     // 75 RES
    {&g_dbfQuestion, "question.dbf"},     // 76 QUES
    {&g_dbfQuestionSel, "question_sel.dbf"}, // 77 QSEL
    {&g_dbfQuestionaire, "questionaire.dbf"}, // 78 QNAR
    {&g_dbfResearchUdf, "research_udf.dbf"}, // 79 UDRS
    {&g_dbfPromo, "promo.dbf"},           // 80 PROM
    {&g_dbfPromoDetail, "promo_detail.dbf"}, // 81 PRDE
    {&g_dbfPromoClient, "promo_client.dbf"}, // 82 PRCL
};

CDatabaseFile* FindTableByName(const wchar_t* code) {
    if (!code) return nullptr;
    for (const CatalogueEntry& entry : g_tableCatalogue) {
        const TABLE_DEFINITION* definition = entry.table->Definition();
        if (definition && definition->code && lstrcmpW(definition->code, code) == 0) return entry.table;
    }
    return nullptr;
}

bool OpenAllTables(const wchar_t* dataFolder) {
    // The tables share a folder: one look for an interrupted save serves them all.
    commitjournal::RecoverOnce recoverOnce;
    for (const CatalogueEntry& entry : g_tableCatalogue) {
        CString path(dataFolder ? dataFolder : L"");
        path.AppendAscii(entry.fileName);
        if (FAILED(entry.table->Open(path.Text(), -1))) {
            // Start-up runs before the main window exists: the box has no owner.
            seams::ShowMessageBox(nullptr, path.Text(), LoadTempString(IDS_CANNOT_OPEN)->Text(), MB_OK);
            return false;
        }
    }
    return true;
}

bool SaveTableAtShutdown(CDatabaseFile& table) {
    for (;;) {
        if (SUCCEEDED(table.Save())) return true;
        // A failed save leaves the files as they were and the changes pending:
        // the user can free the disk or the file and try again.
        if (seams::ShowMessageBox(nullptr, table.Path().Text(), LoadTempString(IDS_ERROR_CAPTION)->Text(),
                                  MB_RETRYCANCEL) != IDRETRY) {
            (void)table.DiscardChanges();
            return false;
        }
    }
}

bool CloseAllTables() {
    bool saved = true;
    // The settings and the deletion records go first: they matter most when a later save fails.
    CDatabaseFile* const first[] = {&g_dbfSettings, &g_dbfObject};
    for (CDatabaseFile* table : first)
        if (table->IsOpen() && !SaveTableAtShutdown(*table)) saved = false;
    for (const CatalogueEntry& entry : g_tableCatalogue) {
        if (!entry.table->IsOpen()) continue;
        if (!SaveTableAtShutdown(*entry.table)) saved = false;
        entry.table->Close();
    }
    return saved;
}
