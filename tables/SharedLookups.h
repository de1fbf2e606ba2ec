// Lookups by key in the shared cursors: a binary search in sort slot 0 of the
// cursor, ordered by the key column. The slot is built on first use and again
// after anything frees it (a save of the table, a reload of a list).
#pragma once

// Stands SharedProductCursor on the product; false (off any row) when there is none.
bool FindSharedProduct(const wchar_t* idProduct);
// Stands SharedClientCursor on the client; false (off any row) when there is none.
bool FindSharedClient(const wchar_t* idClient);
