#pragma once

#include "platform/qxServices.h"

#include "data/utDataSet.h"
#include "data/utRecData.h"
#include "documents/utImpDoc.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class QLockFile;
class QTemporaryDir;

// One line of the documents window's document list: a present document, or a
// configured document type the case does not have yet (unticked and disabled until
// the user ticks it).
struct TImpDocRow {
    int ImpDocNum = 0; // 0 while the row stands for an absent type
    int ImpDocID = 0;  // configured type; 0 for a free document
    QString Name;
    QString Description;
    QString AppendDes;
    int Count = 1;
    bool Ticked = false;
    bool Enabled = false;
    int Sequence = 0; // the label: position among the present documents; 0 = blank
};

// Which documents a work set shows: all (the case has no sheet groups), the ordinary
// ones (RecordGUID null), or those of one group record.
enum class TImpDocGroupFilter { None, Ordinary, GroupRecord };

// The working set of one documents window: the case's documents and pages in memory,
// their record sets, and copies of the page files in a working folder. Nothing
// reaches the report-data file or the document folder before Save.
//
// The window drives it through the rows (Rows, AddFreeDocumentRow, TickRow,
// UntickRow, the row edits), the current document (SelectRow, CurrentDocument), its
// page list (PageTexts, FetchPages) and the page shown (ShowPage, CurrentPage,
// DeleteCurrentPage). The operations work without any window; questions and messages
// go through the prompter.
class TImpDocWorkSet {
public:
    // Open results.
    static constexpr int kOpenReady = 0;
    static constexpr int kOpenNoPath = 1;
    static constexpr int kOpenNoFolder = 2;
    // What the case windows hear: documents opened, documents saved (wParam RecID).
    static constexpr int kMsgDocumentsOpened = 0x0530;
    static constexpr int kMsgDocumentsSaved = 0x0531;

    // Reads the size limit (option 7) and prepares the working folder.
    TImpDocWorkSet(const TRecItem& item, int userId);
    // Closes the set when the owner did not.
    ~TImpDocWorkSet();
    TImpDocWorkSet(const TImpDocWorkSet&) = delete;
    TImpDocWorkSet& operator=(const TImpDocWorkSet&) = delete;

    // ---- opening and rebuilding ----------------------------------------------
    // The documents to show; set before Open (or use ChangeGroup afterwards).
    void SetGroupFilter(TImpDocGroupFilter filter, const QString& groupGuid = QString());
    TImpDocGroupFilter GroupFilter() const { return FGroupFilter; }
    const QString& GroupGUID() const { return FGroupGUID; }
    // kOpenReady, kOpenNoPath (no document folder path) or kOpenNoFolder (the folder
    // is missing and cannot be made); nothing is loaded unless ready. Database errors
    // propagate (EQxError).
    int Open();
    int OpenFolders();
    // Opens the set on one document for the relation window: the document numbered
    // impDocNum when the case has it, else the one of the type and name (the type -1:
    // any), else the one of the name; a document missing altogether is created (next
    // number, the type, one copy) and saved at once, so that the number handed back
    // names a real document. Rights are full. Open's results; RelatedDocNum tells the
    // document.
    int OpenRelated(int impDocNum, int impDocID, const QString& name);
    int RelatedDocNum() const { return FRelatedDocNum; }
    // The item type's message for an Open result (empty for kOpenReady).
    static QString OpenResultMessage(int result);
    // Frees every document, page and row and builds them again, from the database or
    // from the record sets in memory. Pending edits stay in the record sets.
    void Rebuild(bool reload);
    // Shows another group's documents from the record sets in memory. Unsaved changes
    // (the owner asked first and the user did not save) are discarded: the record sets
    // return to their loaded state and the working copies of new and edited pages go,
    // so no row of a forgotten page can be saved later without its file.
    void ChangeGroup(TImpDocGroupFilter filter, const QString& groupGuid);
    // Deletes the working copies of all loaded and new pages. Stored files stay;
    // unsaved changes are lost.
    void Close();

    // ---- the case ------------------------------------------------------------
    int RecID() const { return FRecID; }
    int BizID() const { return FBizID; }
    int UserID() const { return FUserID; }
    const QString& DispName() const { return FDispName; }
    // 1 = read-only, 3 = full.
    int Rights() const { return FRights; }
    // The folder of the report-data file (no trailing separator), the document folder
    // name and the document folder; the working folder of this set.
    const QString& RecFolder() const { return FRecFolder; }
    const QString& DocFolderName() const { return FDocFolderName; }
    QString DocFolder() const;
    const QString& WorkFolder() const { return FWorkFolder; }
    // Largest page file in decimal megabytes; 0 = no limit.
    int MaxFileSizeMB() const { return FMaxFileSizeMB; }
    int MaxImpDocNum() const { return FMaxImpDocNum; }
    bool Modified() const { return FModified; }

    // The record sets as LoadRecDocuments gave them (documents filtered by group).
    TDataSet* DocumentsData() const { return FDocs.get(); }
    TDataSet* PagesData() const { return FPages.get(); }
    TDataSet* ServerContentsData() const { return FServerContents.get(); }
    TDataSet* ContentsData() const { return FContents.get(); }

    // ---- documents -----------------------------------------------------------
    // In load order, added documents last.
    QList<TImpDoc*> Documents() const;
    TImpDoc* FindDocument(int impDocNum) const;
    // MaxImpDocNum + 1, which becomes the new maximum.
    int NextDocumentNumber();
    TImpDoc* AddDocument(const QString& name, int impDocNum, const QString& appendDes, int impDocCount,
                         int impDocID);
    // Removes the document and its pages (stored files go at the next save). False
    // when there is no such document.
    bool DeleteDocument(int impDocNum);
    // DisplayOrder 0, 1, 2, … for the present documents in row order.
    void RenumberDisplayOrder();
    // Whether the user may delete the document or page: with full rights only what
    // the user created or what nobody claimed (PartID 0).
    bool MayDeleteDocument(const TImpDoc* doc) const;
    bool MayDeletePage(const TImpDocPage* page) const;

    // The group record a document belongs to (empty: none).
    QString RecordGUIDOf(const TImpDoc* doc);

    // Edits of a document; each writes its row when the value differs.
    void SetName(TImpDoc* doc, const QString& value);
    void SetDescription(TImpDoc* doc, const QString& value);
    // Copies outside 1 … 100 are refused (false, nothing changes).
    bool SetCount(TImpDoc* doc, int value);
    void SetAppendDes(TImpDoc* doc, const QString& value);

    // ---- rows of the document list -------------------------------------------
    const QList<TImpDocRow>& Rows() const { return FRows; }
    int RowOfDocument(int impDocNum) const;
    // "添加要件": a free document "新增要件<n>" with one copy, its row ticked and current.
    // Returns the row.
    int AddFreeDocumentRow();
    // Ticking an absent type's row: a document with the next number and the row's
    // name, copies, kind and type; the row becomes current.
    TImpDoc* TickRow(int row);
    // Unticking a present document's row (the window asked and checked rights): the
    // document is deleted, the row disabled and blanked, DisplayOrder and the labels
    // renumbered, no row current.
    bool UntickRow(int row);
    // Row edits: a present document's row edits the document, an absent one keeps
    // the values for when it is ticked.
    void SetRowName(int row, const QString& value);
    void SetRowDescription(int row, const QString& value);
    bool SetRowCount(int row, int value);
    void SetRowAppendDes(int row, const QString& value);

    // ---- current document and its pages --------------------------------------
    // Makes the row's document current and shows its first page; an absent row
    // clears the current document.
    void SelectRow(int row);
    void SetCurrentDocument(TImpDoc* doc);
    TImpDoc* CurrentDocument() const { return FCurrent; }
    int CurrentRow() const;
    // The page list: each page's file name without its prefix.
    QStringList PageTexts(const TImpDoc* doc) const;
    static QString PageText(const TImpDocPage* page);
    // Fetches the missing working copies of a document's pages; the names that could
    // not be fetched.
    QStringList FetchPages(const TImpDoc* doc);
    // "获取以下文件失败：\n\r…" for the names FetchPages returned.
    static QString FetchFailureText(const QStringList& names);
    // Shows page n (1-based; outside the range: 1) of the current document: CurPage
    // is set and the working copy fetched. nullptr when there is no document or it
    // has no page; fetched says whether the working copy is there.
    TImpDocPage* ShowPage(int n, bool* fetched = nullptr);
    TImpDocPage* CurrentPage() const;

    // ---- pages ---------------------------------------------------------------
    // 1 when the working copy is present or was copied from the document folder, 0
    // when it failed (or the page is not a file of the document folder).
    int FetchWorkingCopy(TImpDocPage* page);
    QString WorkingCopyPath(const TImpDocPage* page) const;
    // Highest page number of the document + 1 (1 for none).
    int NextPageNumber(const TImpDoc* doc) const;
    // The page file name for a new page of the document made from a source file name.
    QString NewPageFileName(const TImpDoc* doc, const QString& sourceName) const;
    // Copies the files into the working folder as new pages of the document. Files
    // larger than the limit are skipped and reported together afterwards.
    void AddPagesFromFiles(TImpDoc* doc, const QStringList& paths);
    // Adds the page file already in the working folder as the document's new last
    // page and shows it.
    TImpDocPage* AddPageFile(TImpDoc* doc, const QString& fileName);
    // While one lives, the journal of the working folder is written once, when it
    // ends, for all the pages added meanwhile, instead of once a page: pages that come
    // together (a scanner's feeder, many files) are added without waiting for the
    // disk once each. The journal is written before control returns to the clerk.
    class TJournalBatch {
    public:
        explicit TJournalBatch(TImpDocWorkSet* set);
        ~TJournalBatch();
        TJournalBatch(const TJournalBatch&) = delete;
        TJournalBatch& operator=(const TJournalBatch&) = delete;

    private:
        TImpDocWorkSet* FSet;
    };
    // Deletes the page shown; the next page moves up (the previous one when it was
    // the last).
    void DeleteCurrentPage(TImpDoc* doc);
    // The page's working copy was changed (image edit): the next save stores it.
    void PageEdited(TImpDocPage* page);

    // ---- batch import --------------------------------------------------------
    // "批量添加要件": sorts the files into documents by their names (ParseBatchName),
    // creating the documents that are missing, asks about oversized files and page
    // numbers that exist already, then saves and rebuilds from the file. Page numbers
    // that are taken move behind the document's pages; no two pages of a document
    // ever share a number. Nothing changes when the user declines or two files name
    // the same page. False when nothing was imported, or when the save did not
    // complete (the pages then stay pending for the next save).
    bool ImportBatch(const QStringList& paths);

    const QList<TImpDocPagePtr>& LoadedPages() const { return FLoadedPages; }
    const QList<TImpDocPagePtr>& NewPages() const { return FNewPages; }
    const QList<TImpDocPagePtr>& RemovedPages() const { return FRemovedPages; }

    // ---- validation, saving, ordering ----------------------------------------
    // True when invalid (and the user was told why).
    bool Validate();
    // Writes the documents and pages, synchronises the sheets and stores the page
    // files as one unit. True when everything was stored; false when nothing was
    // (the user was told why): the report-data file and the document folder are as
    // before, and the work set keeps its changes and working copies for a retry.
    bool Save();
    // Offers to save pending changes, then the ordering dialog; when confirmed the
    // set is rebuilt from the database (the document stays current for the page
    // variant). True when the order was changed. Without a document the page variant
    // shows "您没有选择任何要件！". A save that does not store everything stops the
    // reorder, whose reload would forget the unsaved pages.
    bool ReorderDocuments();
    bool ReorderPages(TImpDoc* doc);

private:
    void ClearContent();
    // A new page row with the given number for a file in the working folder.
    TImpDocPage* AppendPage(TImpDoc* doc, const QString& fileName, int number);
    // A ticked row for a document that has none yet.
    void AppendDocumentRow(const TImpDoc* doc);
    void LoadData();
    void ApplyGroupFilter();
    void Build();
    void BuildDocuments();
    void BuildAbsentTypeRows();
    void BuildPages();
    void DeleteWorkingCopy(const TImpDocPage* page);
    void DiscardChanges();
    bool LocateDocRow(int impDocNum);
    bool LocatePageRow(int impDocNum, int impDocPage);
    void WriteDocField(TImpDoc* doc, const QString& column, const QVariant& value);
    // Takes a page out of the new list; a page that was never stored loses its row.
    void ForgetPage(const TImpDocPagePtr& page);
    void RenumberSequences();
    bool SaveFirst();
    void Notify(int message);
    // Stores a value in the row being edited; a text longer than its column (in GBK
    // bytes) is refused with EQxError rather than written past the column's size.
    static void SetFieldValue(TDataField& field, const QVariant& value);
    // EQxError unless Open has loaded the record sets.
    void CheckOpen() const;
    // Names the new and edited pages in the working folder's journal, so that they
    // can be offered back when the program dies before the save.
    void Journal();

    // The case.
    int FRecID = 0;
    int FBizID = 0;
    int FUserID = 0;
    QString FDispName;
    qint64 FRightsMask = 0;
    int FRights = 1;

    QString FRecFolder;
    QString FDocFolderName;
    QString FWorkFolder;
    bool FOwnWorkFolder = false;
    // Held while the set lives: the working folder's owner is alive.
    std::unique_ptr<QLockFile> FLock;
    std::unique_ptr<QTemporaryDir> FPrivateFolder; // only when BaseFolder() cannot be had
    QString FRecFile;
    bool FClosed = false;
    // TJournalBatch objects alive, and whether the journal is to be written when the
    // last ends.
    int FJournalHeld = 0;
    bool FJournalDue = false;

    TDataSetPtr FDocs;
    TDataSetPtr FPages;
    TDataSetPtr FServerContents;
    TDataSetPtr FContents;

    std::vector<std::unique_ptr<TImpDoc>> FDocuments;
    QList<TImpDocRow> FRows;
    QList<TImpDocPagePtr> FLoadedPages;
    QList<TImpDocPagePtr> FNewPages;
    QList<TImpDocPagePtr> FRemovedPages;

    bool FModified = false;
    int FMaxImpDocNum = 0;
    int FMaxFileSizeMB = 0;
    TImpDocGroupFilter FGroupFilter = TImpDocGroupFilter::None;
    QString FGroupGUID;
    TImpDoc* FCurrent = nullptr;
    // The relation window's document (0: the set shows every document of its filter).
    int FRelatedDocNum = 0;
    bool FRelated = false;
};

// Who tells the case windows about document changes (kMsgDocumentsOpened,
// kMsgDocumentsSaved); installed by the window layer as TService<IImpDocCaseNotifier>.
class IImpDocCaseNotifier {
public:
    virtual ~IImpDocCaseNotifier() = default;
    virtual void Notify(int message, int recId) = 0;
};
