/*
 * Keeps one filing record for the whole run, created at first use.
 */
#include "utFilingState.h"

TFilingState& FilingState() {
    static TFilingState state;
    return state;
}
