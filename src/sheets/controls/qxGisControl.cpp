/*
 * Puts a drawing widget in a scroll area above a painted status line. The two status texts live in
 * the control and the status widget reads them through a pointer, so SetStatusText stores a text
 * and then asks for a repaint. resizeEvent divides the height between the two parts.
 */
#include "qxGisControl.h"

#include "platform/utLayoutGraphics.h"

#include <QPainter>

namespace {

// The status line: two sunken panels of 200 pixels.
class TGisStatus : public QWidget {
public:
    TGisStatus(QWidget* parent, const QString* texts) : QWidget(parent), FTexts(texts) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setFont(font());
        for (int i = 0; i < 2; ++i) {
            // Two pixels of each panel's width are left as a gap. The second panel takes the
            // remaining width: at 500 it is 300 - 2 = 298 wide.
            const QRect r(i * 200, 2, (i == 1 ? qMax(200, width() - 200) : 200) - 2, height() - 2);
            DrawLayoutBevel(painter, r, false, 1, palette());
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(r.adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, FTexts[i]);
        }
    }

private:
    // Not owned: the two strings belong to the control that creates this widget.
    const QString* FTexts;
};

} // namespace

TQXGISControl::TQXGISControl(QWidget* parent)
    : Layout::TPanel(parent), FScrollBox(new QScrollArea(this)), FPaintBox(new QWidget), FStatus(nullptr) {
    BevelOuter = TLayoutBevel::None;
    QPalette p = palette();
    p.setColor(QPalette::Window, LayoutGraphics::ToQColor(0xFF000014)); // button highlight
    setPalette(p);
    FScrollBox->setFrameStyle(QFrame::NoFrame);
    // The scroll area takes ownership of the paint box, which was therefore created without a
    // parent.
    FScrollBox->setWidget(FPaintBox);
    FScrollBox->setWidgetResizable(true);
    FStatus = new TGisStatus(this, FTexts);
    resize(DefaultSize());
}

void TQXGISControl::SetStatusText(int panel, const QString& text) {
    if (panel >= 0 && panel < 2) {
        FTexts[panel] = text;
        FStatus->update();
    }
}

QString TQXGISControl::StatusText(int panel) const {
    return panel >= 0 && panel < 2 ? FTexts[panel] : QString();
}

void TQXGISControl::resizeEvent(QResizeEvent* event) {
    Layout::TPanel::resizeEvent(event);
    const int statusHeight = QFontMetrics(font()).height() + 6;
    // The status line keeps its full height, and a control lower than that gives the scroll box
    // height 0 instead of a negative one.
    FScrollBox->setGeometry(0, 0, width(), qMax(0, height() - statusHeight));
    FStatus->setGeometry(0, height() - statusHeight, width(), statusHeight);
}
