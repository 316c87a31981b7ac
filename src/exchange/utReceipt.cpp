/*
 * Builds filing receipts in two steps. MakeReceipt gathers the values from the local history row
 * and the review answer and picks the template; it writes no file. FillReceipt then copies that
 * template, replaces the placeholders through the word processor and exports the PDF. The template
 * itself is never edited.
 */
#include "utReceipt.h"

#include "data/utDataAccess.h"
#include "data/utDataField.h"
#include "exchange/client/utExchangeDocs.h"
#include "platform/qxError.h"
#include "platform/utFormat.h"
#include "printing/office/utEditor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace {

// Tries three readings in turn: the first ten characters as an ISO date, the whole text as an ISO
// date and time, and the part before the first space with slashes, where month and day may have
// one digit. An invalid date comes back when all fail.
QDate UploadDay(const QString& text) {
    const QString t = text.trimmed();
    QDate day = QDate::fromString(t.left(10), Qt::ISODate);
    if (!day.isValid())
        day = QDateTime::fromString(t, Qt::ISODate).date();
    if (!day.isValid())
        day = QDate::fromString(t.section(u' ', 0, 0), QStringLiteral("yyyy/M/d"));
    return day;
}

} // namespace

TReceipt MakeReceipt(int receiveID, const QString& censorAnswer, const TProgramFiles& files,
                     const QDate& today) {
    TReceipt r;
    QString unit;
    QString item;
    QDate uploaded;
    TDataSetPtr row = OpenMain(QStringLiteral("select * from tcReportHistory where ReceiveID = ?"),
                               {QString::number(receiveID)});
    // Without a history row, unit and project stay empty and the date stays invalid; the receipt
    // is still made.
    if (!row->IsEmpty()) {
        row->First();
        unit = row->FieldByName(QStringLiteral("UnitName")).AsString();
        item = row->FieldByName(QStringLiteral("ItemName")).AsString();
        uploaded = UploadDay(row->FieldByName(QStringLiteral("UploadDate")).AsString());
    }
    // Blanks alone count as an empty answer and so give the accepted receipt.
    if (censorAnswer.trimmed().isEmpty()) {
        r.TemplateFile = files.ReadFile(QStringLiteral("ReportDataReceipt.rtf"));
    } else {
        r.UnPassed = true;
        r.TemplateFile = files.ReadFile(QStringLiteral("ReportDataUnPassReceipt.rtf"));
        QStringList failed;
        for (const TCensorItem& c : ParseCensorResult(censorAnswer))
            if (c.Failed)
                failed << c.Desc;
        // Two failed items A and B give "A、B等2项审查未通过".
        r.Values.append({QStringLiteral("UnPassReason"),
                         failed.join(QStringLiteral("、")) + QStringLiteral("等") +
                             QString::number(failed.size()) + QStringLiteral("项审查未通过")});
    }
    r.Values.append({QStringLiteral("UnitName"), unit});
    r.Values.append({QStringLiteral("ItemName"), item});
    r.Values.append({QStringLiteral("PreReceiveID"), QString::number(receiveID)});
    // The upload day is preferred; today stands in when it is missing or unreadable, written in
    // the program's long date format.
    const QString date = uploaded.isValid()
                             ? Fmt::FormatDateTime(QStringLiteral("yyyy年mm月dd日"), uploaded, QTime())
                             : Fmt::FormatDateTime(TFormatSettings::Program().LongDateFormat, today, QTime());
    r.Values.append({QStringLiteral("SysDate"), date});
    return r;
}

void FillReceipt(const TReceipt& receipt, const QString& documentFile, const QString& pdfFile) {
    if (!QFile::exists(receipt.TemplateFile))
        throw EQxError(QStringLiteral("回执模板不存在：") + QDir::toNativeSeparators(receipt.TemplateFile));
    // QFile::copy refuses to overwrite, so a document left from an earlier receipt has to go
    // first.
    QFile::remove(documentFile);
    if (!QFile::copy(receipt.TemplateFile, documentFile))
        throw EQxError(QStringLiteral("不能写入临时文件：") + QDir::toNativeSeparators(documentFile));
    // The copy takes over the template's permissions; from a read-only template it could not be
    // saved.
    QFile::setPermissions(documentFile, QFile::ReadOwner | QFile::WriteOwner);
    std::unique_ptr<TEditor> editor = TEditor::Create();
    editor->Open(documentFile);
    // The values go in as text through the word processor, so Chinese comes out right
    // whatever the template's code page.
    for (const auto& [placeholder, value] : receipt.Values)
        editor->ReplaceFirst(placeholder, value);
    // Saved before the export, so the document on disk holds the filled values too.
    editor->Save();
    editor->ExportPdf(pdfFile);
    editor->CloseDocument();
}
