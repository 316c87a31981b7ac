#pragma once

// Keeping the case's document list (toRecImpDoc) and the document fields of the
// input sheets consistent. Both directions run on the report-data file inside one
// transaction: a statement that fails undoes the whole synchronisation and raises
// EQxError with the database's text. Table and column names taken from the
// configuration (InSheetPhyName, InFieldName, InFieldTypeCharInfo) are checked
// against the report-data file first; a name that is not there is refused.

// After a sheet was saved: every check field (kind 160) of the sheet adds or removes
// its document; property fields (kind 161) copy their values into the document row;
// a document-list detail table (kind 161 columns named by "ImpDocName") adds the
// documents it names, copies its other property columns and removes documents (and
// their page rows) that it no longer names.
void SyncDocumentsFromSheet(int inSheetId, int recId);

// After the documents were saved: check fields of the business type's sheets are
// set to 1 or 0 by whether their document exists, property fields take the
// document's values, and document-list detail tables get a row for every document
// and lose the rows of documents that no longer exist.
void SyncSheetFromDocuments(int bizId, int recId);

// The document part of DeleteGroupRecord: the documents of the group record(s)
// (selector -1: the record numbered `number`; otherwise the records whose
// GroupSeniorID is `number`) lose their pages, content references and rows, saved
// together; page files whose last reference went are deleted from the document
// folder after the rows were written.
void DeleteGroupDocuments(int bizId, int recId, int groupId, int number, int selector);
