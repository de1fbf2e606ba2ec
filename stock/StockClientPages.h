// The stock module's pages on the client card: the grid of the client's own
// (consignment) stock and the items of its transfer document.
#pragma once

void RegisterStockClientPages();
