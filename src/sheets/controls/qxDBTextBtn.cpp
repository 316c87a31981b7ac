/*
 * Runs the action bound to a text button when it is clicked, and keeps the CoreBizID entry of
 * AppInfo in step with the business information assigned as a whole.
 */
#include "qxDBTextBtn.h"

#include "platform/qxError.h"
#include "platform/qxPrompter.h"

TqxDBTextBtn::TqxDBTextBtn(QWidget* parent)
    : TLayoutButton(parent), FEditCoreBizInfo(new TqxEditCoreBizInfo(this)) {
    // Qt calls slots in the order of connection, so connecting here puts the action ahead of
    // handlers added later.
    connect(this, &QPushButton::clicked, this, &TqxDBTextBtn::RunClickAction);
}

void TqxDBTextBtn::RunClickAction() {
    // A copy: the action may rebind the button while it runs.
    const std::function<void()> action = FClickAction;
    if (!action)
        return;
    try {
        action();
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}

void TqxDBTextBtn::SetEditCoreBizInfo(const TqxEditCoreBizInfo& value) {
    FEditCoreBizInfo->Assign(value);
    QStringList entries = AppInfo.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    const QString key = QStringLiteral("CoreBizID");
    qsizetype at = -1;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Only the part before the first "=" is compared, without case or outer blanks.
        if (entries.at(i).section(QLatin1Char('='), 0, 0).trimmed().compare(key, Qt::CaseInsensitive) == 0) {
            at = i;
            break;
        }
    }
    // From "A=1;CoreBizID=7" an id of 9 makes "A=1;CoreBizID=9", and an empty id leaves "A=1".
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
