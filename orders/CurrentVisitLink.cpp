/*
 * Holds one visit pointer that it does not own; while that is null the ID is empty.
 */
#include "orders/CurrentVisitLink.h"

namespace {

ICurrentVisit*& Registered() {
    static ICurrentVisit* visit = nullptr;
    return visit;
}

}  // namespace

void RegisterCurrentVisit(ICurrentVisit* visit) { Registered() = visit; }

CString CurrentVisitId() {
    ICurrentVisit* visit = Registered();
    return visit ? visit->CurrentVisitId() : CString();
}
