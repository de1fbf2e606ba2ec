// The serial-number and batch forms as the item entry of the postings: goods
// coming in are typed or scanned, goods going out or counted are chosen.
#pragma once

void RegisterStockItemForms();
