/*
 * Paints the whole box by hand instead of using child widgets. Lines works out the text, font and
 * rectangle of each line, Layout sizes the window from those rectangles, and paintEvent draws into
 * them. Both call Lines afresh, so the size fits the drawing only if every change of a text is
 * followed by Layout, as in the constructor and the setters.
 */
#include "fmAbout.h"

#include "platform/utSysInfo.h"

#include <QDir>
#include <QFontMetrics>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kMargin = 26;
constexpr int kMinWidth = 460;
constexpr int kMinHeight = 260;
} // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于"));
    FMemory = SysInfo::FormatMemoryKB(SysInfo::PhysicalMemoryKB());
    FOs = SysInfo::OsVersionText(SysInfo::OsVersion());
    Layout();
}

void TAboutForm::SetOsText(const QString& text) {
    FOs = text;
    Layout();
}

void TAboutForm::SetConfigCopy(const QString& path) {
    FConfigCopy = path;
    Layout();
}

QString TAboutForm::ConfigCopyText() const {
    if (FConfigCopy.isEmpty())
        return QString();
    return QStringLiteral("配置数据库：本用户的副本 ") + QDir::toNativeSeparators(FConfigCopy);
}

QList<TAboutForm::TLine> TAboutForm::Lines() const {
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    QFont text = font();
    text.setPointSize(10);
    QList<QPair<QString, QFont>> lines = {
        {QStringLiteral("电子报件平台"), title},
        {QStringLiteral("Tarvex03  国土资源业务电子报件客户端"), text},
        {QString(), text},
        {QStringLiteral("物理内存：") + FMemory, text},
        {QStringLiteral("操作系统：") + FOs, text},
    };
    if (!FConfigCopy.isEmpty())
        lines.append({ConfigCopyText(), text});
    QList<TLine> placed;
    int top = 24;
    for (const auto& [line, lineFont] : lines) {
        const QFontMetrics metrics(lineFont);
        // A line is as wide as its text and a little air, as high as its font.
        const QRect rect(kMargin, top, metrics.horizontalAdvance(line) + metrics.averageCharWidth(),
                         metrics.height() + 6);
        placed.append({line, lineFont, rect});
        top = rect.bottom() + 1 + (line.isEmpty() ? 0 : 4);
    }
    return placed;
}

void TAboutForm::Layout() {
    int width = kMinWidth;
    int bottom = 0;
    for (const TLine& line : Lines()) {
        width = qMax(width, line.Rect.right() + 1 + kMargin);
        bottom = qMax(bottom, line.Rect.bottom() + 1);
    }
    // Room below the text for the picture's field lines.
    setFixedSize(width, qMax(kMinHeight, bottom + 80));
    // The size may just have changed, so the box is centred on its owner again.
    if (QWidget* owner = parentWidget()) {
        const QRect area = owner->frameGeometry();
        move(area.center() - QPoint(this->width() / 2, height() / 2));
    }
}

void TAboutForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, QColor(0x1f, 0x5f, 0x9f));
    sky.setColorAt(1, QColor(0x8f, 0xc3, 0xe8));
    p.fillRect(rect(), sky);
    // Fields of a land parcel map, the picture of the product.
    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    // The left ends step down by 16 and the right ends by 22, so the lines fan out: from 90 to 10
    // pixels above the bottom on the left, from 110 to 0 on the right.
    for (int i = 0; i < 6; ++i)
        p.drawLine(0, height() - 90 + i * 16, width(), height() - 110 + i * 22);
    p.setPen(Qt::white);
    for (const TLine& line : Lines()) {
        p.setFont(line.Font);
        p.drawText(line.Rect, Qt::AlignLeft | Qt::AlignVCenter, line.Text);
    }
    p.setPen(QColor(255, 255, 255, 160));
    // The outline reaches one pixel past the rectangle's width and height, so it is shrunk by one
    // to stay inside the window.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TAboutForm::mousePressEvent(QMouseEvent*) {
    accept();
}
