#include "qxMainHost.h"

namespace {
TMainHost* GHost = nullptr;
}

TMainHost* MainHost() {
    return GHost;
}

void SetMainHost(TMainHost* host) {
    GHost = host;
}
