// The client card's "Návrh" page: the client's order proposal without the
// take-over, registered with the card at start-up.
#pragma once

class CFormOrderProposalList;

void RegisterOrderProposalCardPage();
void UnregisterOrderProposalCardPage();
// The card's proposal list.
CFormOrderProposalList& ClientCardProposals();
