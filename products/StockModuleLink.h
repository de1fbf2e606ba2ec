// The stock module's interface sits with the clients, whose "Blokace" page asks it for the own stock too.
#pragma once
#include "clients/StockModuleLink.h"
