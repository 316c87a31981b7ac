#include "utAppState.h"

TAppState& AppState() {
    static TAppState state;
    return state;
}
