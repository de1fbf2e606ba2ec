/*
 * Holds one process-wide set of timeouts, created with its defaults on first use.
 */
#include "exchange/XchgTimeouts.h"

XchgTimeouts& ExchangeTimeouts() {
    static XchgTimeouts timeouts;
    return timeouts;
}
