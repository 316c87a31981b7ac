#pragma once

#include "sheets/controls/utLayoutControl.h"

#include <QIcon>
#include <QToolButton>

namespace Layout {

// The ten buttons of a navigator, in their order.
enum TNavigateBtn {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
};
constexpr int kNavigateButtonCount = 10;

// The picture of a navigator button, drawn to the size of the button's font.
QIcon NavigatorIcon(TNavigateBtn button, const QColor& color, int size);

// A row of buttons moving through and editing the rows of a table.
class TDBNavigator : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TDBNavigator(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QSize DefaultSize() const override { return QSize(240, 25); }
    bool CanHoldChildren() const override { return false; }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void LayoutLoaded(TLayoutLoadContext& context) override;

    // Bit n set: button n shown.
    int VisibleButtons() const { return FVisible; }
    void SetVisibleButtons(int mask);
    QToolButton* Button(TNavigateBtn button) const { return FButtons[button]; }
    bool ConfirmDelete = true;

Q_SIGNALS:
    void Clicked(Layout::TNavigateBtn button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButtons();
    TLayoutDataLink FData;
    QToolButton* FButtons[kNavigateButtonCount];
    int FVisible = (1 << kNavigateButtonCount) - 1;
};

} // namespace Layout
