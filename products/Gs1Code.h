// Scanned codes taken apart: a plain product code or EAN, a GS1 code as the
// scanner driver rewrites it ("(01)08594001234567(17)251231"), or a raw GS1
// element string. The product is resolved through the products' Code column
// or the table of additional barcodes.
#pragma once
#include "foundation/DateTime.h"
#include "foundation/String.h"

// Splits text into the product it names (its IDProduct in productCode, emptied
// when none is found), a quantity (a count, a net weight, or the pieces of an
// additional barcode; 0 otherwise), a batch or serial number and a date (both
// left unchanged when the code carries none). Returns the length of the product
// code: 0 when no product was found. Needs the product and barcode tables open.
int ParseGs1Code(const wchar_t* text, CString& productCode, double& quantity, CString& batch, CDateTime& date);

// The product key and the values a code carries, before any table is asked.
struct Gs1Fields {
    CString productKey;  // leading zeros removed
    double quantity = 0;
    bool hasQuantity = false;
    CString batch;
    bool hasBatch = false;
    CString dateText;  // yymmdd as scanned
    bool hasDate = false;
};
// The table-free half of ParseGs1Code.
void SplitGs1Code(const wchar_t* text, Gs1Fields& out);
