#include "utCaseDocPanel.h"

namespace {
TCaseDocPanelFactory& Factory() {
    static TCaseDocPanelFactory factory;
    return factory;
}
} // namespace

void SetCaseDocPanelFactory(TCaseDocPanelFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<TCaseDocPanel> CreateCaseDocPanel(QWidget* parent) {
    return Factory() ? Factory()(parent) : nullptr;
}
