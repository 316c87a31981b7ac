/*
 * Holds the one hooks object, built on first use and shared by reference.
 */
#include "utCaseFileHooks.h"

TCaseFileHooks& CaseFileHooks() {
    static TCaseFileHooks hooks;
    return hooks;
}
