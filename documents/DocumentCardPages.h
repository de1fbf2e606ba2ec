// The client card's "Pohledávky" and "Zásilky": the one-client receivables
// (with the client's parent and its branches) and the client's deliveries.
#pragma once

class CFormReceivableList;
class CFormDeliveryList;

// Puts both pages on the card; unregistering takes them off again.
void RegisterDocumentCardPages();
void UnregisterDocumentCardPages();

CFormReceivableList& ClientCardReceivables();
CFormDeliveryList& ClientCardDeliveries();
