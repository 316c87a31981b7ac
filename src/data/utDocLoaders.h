#pragma once

#include "data/utDataSet.h"

#include <QString>
#include <functional>
#include <optional>

// Loaders and writers of the document side: the case's documents and pages, the
// document types, the document folder, the ordering dialogs, the case header.

// The document folder of the current report-data file (AppState().CurrentRecFile).
// Paths use '/' in memory; the stored page locations keep their backslash form.
struct TDocFolder {
    QString Root;       // SplitDocFolder: the file's directory, no trailing separator
    QString FolderName; // SplitDocFolder: "/" + file name without its last four characters
};
// Directory of the report-data file and "/" + its name without the last four
// characters ("/2009-001" for 2009-001.mdb); both empty when no file is open.
TDocFolder SplitDocFolder();
struct TDocFolderPath {
    QString Path;       // directory + "/" + name: the case's document folder
    QString FolderName; // the name alone ("2009-001")
};
TDocFolderPath DocFolderPath();

// The case's documents, pages and page contents.
struct TRecDocuments {
    TDataSetPtr Docs;     // every column of toRecImpDoc, by DisplayOrder, ImpDocNum
    TDataSetPtr Pages;    // every column of toRecImpDocPage, by ImpDocNum, DisplayOrder, ImpDocPage
    TDataSetPtr Contents; // in memory, one row per page: ImpDocContentID, ImpDocStorageLoc,
                          // ImpDocPrefix (file name up to its third "_"), ImpDocFileName
                          // (file name of the location), MD5 (empty), RefCount (1)
};
TRecDocuments LoadRecDocuments(int recId);
// Writes documents and pages and sets the sheets' document fields from the
// documents (SyncSheetFromDocuments), all in one transaction: when the
// synchronisation fails (EQxError), nothing was written and the data sets keep
// their pending changes. beforeCommit runs last inside the transaction (the page
// files are put in place there); its exception undoes everything too.
void SaveRecDocuments(TDataSet& docs, TDataSet& pages, int bizId, int recId,
                      const std::function<void()>& beforeCommit = {});

// Highest ImpDocNum of the case; nothing when the case has no document.
std::optional<int> MaxDocNum(int recId);
// 1 + the largest ImpDocContentID of the file (1 when no page has one).
int NextContentID();
// Option 7 of tcSysInfoOption (largest document file in MB); 0 when it is not set.
int ReadSysOption7();

// Every column of tcImpDocType for the business type, by DisplayOrder; an alias
// with a document group (tcbizalias.impdocgroupid) restricts them to the group.
TDataSetPtr LoadBizDocTypes(int bizId, const QString& bizAlias);
// The document types offered for the case: LoadBizDocTypes with the case's alias.
TDataSetPtr LoadCaseDocTypes(int bizId, int recId);
// toRec's columns, BizName, and "要件列表小标题" (the acceptance number, or the
// display number when the case has none).
TDataSetPtr LoadRecHeader(int recId);

// The ordering dialogs ("调整要件排序" / "调整要件页排序") over the case's documents
// (of one group record when the GUID is given) or a document's pages; the new order
// is written to DisplayOrder. True when the user confirmed.
bool EditDocumentOrder(int recId, const QString& recordGuid);
bool EditPageOrder(int recId, int impDocNum);
