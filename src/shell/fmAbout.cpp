#include "fmAbout.h"

#include "platform/utSysInfo.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("关于"));
    setFixedSize(460, 260);
    FMemory = SysInfo::FormatMemoryKB(SysInfo::PhysicalMemoryKB());
    FOs = SysInfo::OsVersionText(SysInfo::OsVersion());
    if (parent) {
        const QRect area = parent->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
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
    for (int i = 0; i < 6; ++i)
        p.drawLine(0, 170 + i * 16, width(), 150 + i * 22);
    p.setPen(Qt::white);
    QFont title = font();
    title.setPointSize(20);
    title.setBold(true);
    p.setFont(title);
    p.drawText(QRect(24, 24, width() - 48, 44), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("电子报件平台"));
    QFont text = font();
    text.setPointSize(10);
    p.setFont(text);
    p.drawText(QRect(26, 76, width() - 52, 22), Qt::AlignLeft,
               QStringLiteral("Tarvex03  国土资源业务电子报件客户端"));
    p.drawText(QRect(26, 120, width() - 52, 22), Qt::AlignLeft, QStringLiteral("物理内存：") + FMemory);
    p.drawText(QRect(26, 144, width() - 52, 22), Qt::AlignLeft, QStringLiteral("操作系统：") + FOs);
    p.setPen(QColor(255, 255, 255, 160));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TAboutForm::mousePressEvent(QMouseEvent*) {
    accept();
}
