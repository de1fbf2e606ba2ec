// The links of the user-field page as the program answers them: the client
// chooser and card, the product picker and detail, and the synchronised
// folder of the exchange settings. Registered at start-up.
#pragma once

void RegisterProgramUserFieldLinks();
