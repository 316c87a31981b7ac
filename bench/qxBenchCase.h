#pragma once

// A case for the benchmarks of the documents windows: a report-data file of the demo
// business in a program folder of its own, and pictures shaped like scanned pages.

#include "data/dmDataMain.h"
#include "data/utAppState.h"
#include "data/utRecData.h"
#include "qxTestSupport.h"
#include "shell/utRecFile.h"

#include <QDir>
#include <QImage>
#include <QPainter>

// A page of text lines in a frame, saved as a JPEG of quality 85 at path.
inline QString MakeScan(const QString& path, QSize size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(245, 245, 240));
    QPainter p(&image);
    QFont f = p.font();
    f.setPixelSize(size.height() / 60);
    p.setFont(f);
    for (int y = size.height() / 20; y < size.height() * 19 / 20; y += size.height() / 45)
        p.drawText(size.width() / 12, y,
                   QStringLiteral("土地权属证明材料 第%1行 0123456789 ABCDEFGHIJ").arg(y));
    p.drawRect(image.rect().adjusted(80, 80, -80, -80));
    p.end();
    image.save(path, "JPEG", 85);
    return path;
}

// Opens a new report-data file x/bench.mdb of the program folder as the current file;
// the record item of its case.
inline TRecItem OpenBenchCase(TDataMain& dm, const TTestProgramDir& dir) {
    dm.ConnectMain(dir.File(QStringLiteral("ReportData.MDB")));
    AppState().ProgramDir = dir.Path();
    const QString file = dir.File(QStringLiteral("x/bench.mdb"));
    QDir().mkpath(dir.File(QStringLiteral("x")));
    BuildRecFile(1, QStringLiteral("bench"), file);
    dm.ConnectRec(file);
    AppState().CurrentRecFile = file;
    TRecItem item;
    item.RecID = 1;
    item.BizID = item.DocBizID = item.PrnBizID = 1;
    item.DispName = QStringLiteral("bench.mdb");
    item.Rights = TRecItem::kAllRights;
    return item;
}
