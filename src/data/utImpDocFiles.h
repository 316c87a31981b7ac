#pragma once

#include <QString>
#include <QStringList>

// Names and files of document pages.
//
// A page file is named "R" + RecID + "_" + ImpDocNum + "_" + ImpDocPage + "_" + the
// name of the file it was made from (a scanned page: "S" + ImpDocPage + ".jpg"). The
// part up to and including the third "_" is the page's prefix. The stored location
// is the document folder name, a backslash and the page file name.
namespace ImpDocFiles {

// "R1_3_2_".
QString PagePrefix(int recId, int impDocNum, int impDocPage);
// "R1_3_2_scan 1.TIF".
QString PageFileName(int recId, int impDocNum, int impDocPage, const QString& sourceName);
// The source name of a scanned page: "S2.jpg".
QString ScanSourceName(int impDocPage);
// The file name up to and including its third "_"; empty when it has fewer.
QString PrefixOf(const QString& fileName);
// What follows the prefix; the whole name when the prefix does not occur in it.
QString WithoutPrefix(const QString& fileName, const QString& prefix);

// The file name of a stored location ("a\R1_3_1_x.jpg" -> "R1_3_1_x.jpg") and its
// folder part ("a"); either separator is accepted.
QString FileNameOfLocation(const QString& location);
QString FolderOfLocation(const QString& location);

// A single name that stays inside the folder it is joined to: not empty, no
// separator, not "." or "..". Names read from a report-data file are checked with it
// before they reach the file system, so a crafted location cannot reach outside the
// document and working folders.
bool IsPlainName(const QString& name);

// The naming rule of page files imported in a batch: "<document>(<copy>-<page>)_<any>"
// with "（）", "—" and "＿" accepted in place of "()", "-" and "_" where the first
// choice does not occur at all ("身份证明(原件1-2)_扫描.jpg" is page 2 of 身份证明). A
// name that does not follow it is the document's whole name (without extension) and
// page 1; followsRule tells which.
struct TBatchName {
    QString DocumentName;
    int Page = 1;
    bool FollowsRule = false;
};
TBatchName ParseBatchName(const QString& fileName);

// The list as one comma-delimited text; an item holding a blank, a comma or a quote
// is quoted, its quotes doubled.
QString CommaText(const QStringList& items);

} // namespace ImpDocFiles
