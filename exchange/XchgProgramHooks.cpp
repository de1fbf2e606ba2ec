/*
 * Keeps one hook table for the whole program, created on the first call.
 */
#include "exchange/XchgProgramHooks.h"

XchgProgramHooks& ExchangeProgramHooks() {
    static XchgProgramHooks hooks;
    return hooks;
}
