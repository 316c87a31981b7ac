#pragma once

#include <QList>
#include <QString>
#include <memory>

// One page of a required document: a row of toRecImpDocPage and one file in the
// case's document folder. Pages are shared between the document that shows them and
// the work set's page lists (loaded, new, removed), so they are held by shared
// pointers; a page removed from its document lives on in the removed list until the
// next save.
class TImpDocPage {
public:
    int ImpDocNum = 0;
    // The page number within the document (not its display position).
    int ImpDocPage = 0;
    // 0 until the page is first saved.
    int ImpDocContentID = 0;
    // The page file name, also the name of its working copy.
    QString ImpDocFileName;
    // 0 = file in the document folder (the only kind written); 1 = held by a document
    // server, which this client neither creates nor fetches.
    int ImpDocSaveType = 0;
    // "R<RecID>_<ImpDocNum>_<ImpDocPage>_": the file name up to its third "_".
    QString ImpDocPrefix;
    // Document folder name, "\", page file name: relative to the report-data folder.
    QString ImpDocStorageLoc;
    int RefCount = 1;
    int PartID = 0;
};

using TImpDocPagePtr = std::shared_ptr<TImpDocPage>;

// A required document of the case: a row of toRecImpDoc with its pages in load order
// (new pages appended).
class TImpDoc {
public:
    int ImpDocNum = 0;
    // The configured type (tcImpDocType.ImpDocID); 0 for a document added freely.
    int ImpDocID = 0;
    QString ImpDocName;
    QString ImpDocDescription;
    QString AppendDes;
    // Number of copies, 1 to 100.
    int ImpDocCount = 1;
    // 1-based index of the page shown, 0 when none.
    int CurPage = 0;
    QList<TImpDocPagePtr> Pages;
    // The user who created the document row.
    int PartID = 0;

    // The page shown, nullptr when none.
    TImpDocPage* CurrentPage() const;
    int IndexOfPage(const TImpDocPage* page) const;
};
