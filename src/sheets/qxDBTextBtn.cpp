/*
 * Keeps the button's CoreBizID both in its info object and as an entry of the semicolon-separated
 * AppInfo.
 */
#include "qxDBTextBtn.h"

TqxDBTextBtn::TqxDBTextBtn(QWidget* parent)
    : TLayoutButton(parent), FEditCoreBizInfo(new TqxEditCoreBizInfo(this)) {}

// With "A=1;corebizid=5", the ID 7 gives "A=1;CoreBizID=7" and an empty ID gives "A=1". Other
// entries keep their order; empty ones are dropped.
void TqxDBTextBtn::SetEditCoreBizInfo(const TqxEditCoreBizInfo& value) {
    FEditCoreBizInfo->Assign(value);
    QStringList entries = AppInfo.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString key = QStringLiteral("CoreBizID");
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (entries.at(i).section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    }
    if (value.CoreBizID.isEmpty()) {
        if (at >= 0)
            entries.removeAt(at);
    } else if (at >= 0) {
        entries[at] = key + QLatin1Char('=') + value.CoreBizID;
    } else {
        entries.append(key + QLatin1Char('=') + value.CoreBizID);
    }
    AppInfo = entries.join(QLatin1Char(';'));
}
