// The shared recordsets behind the lookup columns of the program's lists:
// each selector's table gets the recordset that lists look its rows up in.
#pragma once

// Registers the recordset of every lookup selector; run once the shared recordsets exist.
void RegisterListLookups();
