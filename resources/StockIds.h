// Resource numbers of the stock module: the postings' messages and those about serial numbers and batches.
#pragma once

#define IDS_PRODUCT_NOT_ON_STOCK 931
#define IDS_SERIAL_ENTERED_ELSEWHERE 1982
#define IDS_SERIAL_ALREADY_ON_STOCK 1986
#define IDS_ITEMS_CORRECT_QUESTION 1999
#define IDS_SERIAL_REFUSED 2000
#define IDS_SERIAL_NOT_ON_STOCK 2001
#define IDS_BATCH_NOT_ON_STOCK 2002
#define IDS_BATCH_QUANTITY_TOO_HIGH 2003
