// The shared recordsets: global recordsets over the catalogue tables that
// several forms and modules work on together, so the row one of them stands
// on is the row the others see. Each is built right after its table (in
// app/Tables.cpp) and destroyed before it. The recordsets of the system
// tables live with them in the database library: ObjectRecordset,
// TablesRecordset, SettingsRecordset and the relation module's master.
#pragma once
#include "database/RecordsetMaster.h"

// Users (the list and the login; lookups by UserUID) and cost centres.
extern CRecordsetMaster g_rsUser;
extern CRecordsetMaster g_rsUserLookup;
extern CRecordsetMaster g_rsCCenter;
// User-defined field definitions and their choice lists.
extern CRecordsetMaster g_rsUserFieldDef;
extern CRecordsetMaster g_rsUserFieldSel;

// Code lists: product groups 1-4, client groups, categories and types, activity types,
// delivery states, visit ratings, manufacturers.
extern CRecordsetMaster g_rsGroup1;
extern CRecordsetMaster g_rsGroup2;
extern CRecordsetMaster g_rsGroup3;
extern CRecordsetMaster g_rsGroup4;
extern CRecordsetMaster g_rsClientGroup1;
extern CRecordsetMaster g_rsClientGroup2;
extern CRecordsetMaster g_rsClientCategory;
extern CRecordsetMaster g_rsClientType;
extern CRecordsetMaster g_rsActivityType;
extern CRecordsetMaster g_rsDeliveryState;
extern CRecordsetMaster g_rsVisitRating;
extern CRecordsetMaster g_rsManufacturer;

// Products: the services' lookup cursor (by IDProduct in its first sort slot), the product
// list's cursor, the barcode parser's cursor by IDProduct, and a cursor on the shared
// cursor's own views that the barcode parser searches by Code.
extern CRecordsetMaster SharedProductCursor;
extern CRecordsetMaster g_rsProductList;
extern CRecordsetMaster g_rsProductById;
extern CRecordset g_rsProductCode;
extern CRecordsetMaster g_rsBarCode;
extern CRecordsetMaster g_rsVAT;
extern CRecordsetMaster g_rsProductSet;

// Clients.
extern CRecordsetMaster SharedClientCursor;
extern CRecordsetMaster ClientListCursor;
extern CRecordsetMaster g_rsContactPerson;
extern CRecordsetMaster SharedProductListCursor;
extern CRecordsetMaster g_rsActivity;
extern CRecordsetMaster g_rsRegion;
extern CRecordsetMaster g_rsContractType;
extern CRecordsetMaster g_rsContract;

// Stock.
extern CRecordsetMaster SharedStockCursor;
extern CRecordsetMaster g_rsStockDetail;
extern CRecordsetMaster g_rsStockIO;
extern CRecordsetMaster g_rsStockIOList;
extern CRecordsetMaster g_rsStockBlocked;

// Orders and their code tables.
extern CRecordsetMaster g_rsDeliveryType;
extern CRecordsetMaster g_rsDistrType;
extern CRecordsetMaster g_rsOrderType;
extern CRecordsetMaster g_rsPaymentType;
extern CRecordsetMaster g_rsOrder;          // the document's header, shown by the order list and form
extern CRecordsetMaster g_rsOrderTransfer;  // the transfer chooser's own cursor
extern CRecordsetMaster g_rsOrderLines;     // the open document's lines
extern CRecordsetMaster g_rsOrderDetail;    // the order module's cursor
extern CRecordsetMaster g_rsOrderDetailItem;
extern CRecordsetMaster g_rsOrderProposal;

// Reclamations, receivables, deliveries.
extern CRecordsetMaster g_rsReclaim;
extern CRecordsetMaster g_rsReclaimItem;
extern CRecordsetMaster g_rsReceivable;
extern CRecordsetMaster g_rsDelivery;

// Price lists.
extern CRecordsetMaster SharedPriceListByTypeCursor;
extern CRecordsetMaster SharedPriceListCursor;
extern CRecordsetMaster SharedPriceListFormCursor;
extern CRecordsetMaster SharedPriceListPackageCursor;
extern CRecordsetMaster SharedPriceListRowCursor;
extern CRecordsetMaster SharedPriceListTierCursor;

// Visits, routes, journeys, cash, marketing and field research.
extern CRecordsetMaster g_rsVisitType;
extern CRecordsetMaster g_rsVisitTypeLookup;
extern CRecordsetMaster g_rsVisit;
extern CRecordsetMaster g_rsVisitLookup;
extern CRecordsetMaster g_rsVisitPerson;
extern CRecordsetMaster g_rsPhoto;
extern CRecordsetMaster g_rsVisitPlan;  // the current route
extern CRecordsetMaster g_rsVisitPlanLookup;
extern CRecordsetMaster g_rsVisitPlanDetail;
extern CRecordsetMaster g_rsVisitPlanCalendar;
extern CRecordsetMaster g_rsJourney;
extern CRecordsetMaster g_rsCash;        // the cash desks
extern CRecordsetMaster g_rsCashDetail;  // the cash documents
extern CRecordsetMaster g_rsProductMarketing;
extern CRecordsetMaster g_rsProductMarketingLookup;
extern CRecordsetMaster g_rsMarketingResearch;
extern CRecordsetMaster g_rsMarketingDetail;
extern CRecordsetMaster g_rsMarketingClient;
extern CRecordsetMaster g_rsResearch;
extern CRecordsetMaster g_rsQuestion;
extern CRecordsetMaster g_rsQuestionSel;
extern CRecordsetMaster g_rsQuestionaire;
extern CRecordsetMaster g_rsPromo;
extern CRecordsetMaster g_rsPromoDetail;
extern CRecordsetMaster g_rsPromoClient;
