// The price engine's answers to the client card, which sits below the
// product subsystem and asks through the interface it declares: the net unit
// price of a product in a list with the list where it was found, and the
// criterion of the products a list prices. Registered at start-up.
#pragma once

void RegisterClientPriceQueriesOfEngine();
