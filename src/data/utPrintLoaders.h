#pragma once

#include "data/utDataSet.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Loaders of the print side and the small questions the print code asks.

// The tables a print sheet fills from: one data set per physical table of the listed
// sheets (and of the sheets their browse fields read from), in sheet order and the
// tables of one sheet by name without regard to case (its own table first), with the
// names, the sheet names and the keys as ";"-joined lists. A key is the 32-bit value
// with the InSheetID in the high word and the InFieldID (0 when none) in the low
// word, in decimal. An empty list of names is ";".
struct TPrintData {
    QList<TDataSetPtr> Sets;
    QStringList Sqls;
    QString PhyNames;
    QString SheetNames;
    QString Keys;
};
// sheetIds separated by ";" (or ",").
TPrintData LoadPrintData(const QString& sheetIds, int recId);

// Names and descriptions of the printable fields of a sheet (every kind but 102,
// 115, 116, 162 and 165), each as a ";"-joined list.
struct TPrintFieldList {
    QString Names;
    QString Descriptions;
};
TPrintFieldList LoadPrintFieldList(int inSheetId);

// PrnSheetID, PrnSheetName, PrnSheetTypeID, DefaultPrintName, PrnSecurityID (2),
// DefaultPrnPages (1) of the business type's print sheets, by DisplayOrder.
TDataSetPtr LoadBizPrintSheets(int bizId);
// PrnSheetID, FormTag, WordTag (the print sheet's InSheetID), Content, InSheetIDs,
// Property of the listed print sheets, or (empty list) of the business type's.
TDataSetPtr LoadPrintDesigns(int bizId, const QString& prnSheetIds);

// Where to save a filled template: kind 1 asks for a file name alone ("文件另存为",
// "文件名(*.pdf)："); kind 0 asks for a Word file, kind 2 for a picture, both through a
// save dialog. Nothing when cancelled.
struct TSaveFileName {
    QString Dir; // empty for kind 1
    QString FileName;
};
std::optional<TSaveFileName> AskSaveFileName(int kind);
