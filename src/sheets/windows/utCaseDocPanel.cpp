/*
 * Looks the factory up on every call, so one installed later is still found.
 */
#include "utCaseDocPanel.h"

std::unique_ptr<TCaseDocPanel> CreateCaseDocPanel(QWidget* parent) {
    ICaseDocPanelFactory* factory = TService<ICaseDocPanelFactory>::Get();
    return factory ? factory->Create(parent) : nullptr;
}
