#pragma once

#include "platform/utProgramFiles.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

// A filing receipt ("申报回执"): which template of the program folder it fills and the
// values that replace the template's placeholders, each at its first occurrence.
struct TReceipt {
    bool UnPassed = false;
    QString TemplateFile;
    QList<QPair<QString, QString>> Values; // placeholder, value
};

// The receipt of a filing from its history row (unit, project, upload date; all may be
// missing) and the review's answer to GetCensorResult: an empty answer gives the
// accepted receipt, any other the receipt that lists the failed items.
TReceipt MakeReceipt(int receiveID, const QString& censorAnswer, const TProgramFiles& files,
                     const QDate& today = QDate::currentDate());

// Fills the receipt's template through the word processor: the filled document is
// written to documentFile (same format as the template) and exported to pdfFile.
// Throws EQxError.
void FillReceipt(const TReceipt& receipt, const QString& documentFile, const QString& pdfFile);
