#pragma once

#include "platform/qxServices.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;
class TCustomField;
class TDataField;
class TRecItem;

// The document relation window of a layout button (style qxbsImpDocRel).
struct TImpDocRelRequest {
    int BizID = 0;
    int RecID = 0;
    int ImpDocID = 0;
    QString ImpDocName;
    int ImpDocNum = -1;             // no document number; the window writes the document shown back
    QString Caption;                // the button's caption
    const TRecItem* Item = nullptr; // the case's record item (rights), when known
    int UserID = 0;
};

// The phrase picker of text fields (command 1002): offers the phrases of the case's
// business type, fills their references and slots, and pastes the chosen text into
// the field's control.
class IPhrasePicker {
public:
    virtual ~IPhrasePicker() = default;
    // The text pasted into the field, or an empty text when nothing was chosen.
    virtual QString ShowPhrases(TCustomField* field, int recId, int bizId, int userId) = 0;
};

// The detail-field selection window of a detail table ("setdisplayfield" buttons).
class IDisplayFieldChooser {
public:
    virtual ~IDisplayFieldChooser() = default;
    // The sheet, the detail field and the current comma list of InFieldIDs; the new
    // list, or nothing when the clerk cancelled or the window could not be shown.
    virtual std::optional<QString> ChooseDisplayFields(int inSheetId, int inFieldId,
                                                       const QString& current) = 0;
};

// The picture window of image fields: shows the picture of a blob column and writes
// the clerk's choice back into it.
class IPictureEditor {
public:
    virtual ~IPictureEditor() = default;
    virtual void EditPicture(TDataField* column, bool readOnly, bool acceptJpeg, QWidget* parent) = 0;
};

// The document relation window of the documents library.
class IImpDocRelation {
public:
    virtual ~IImpDocRelation() = default;
    // Prepares the window and, when that succeeds, shows it modally; the request's
    // ImpDocNum is the document it showed. Returns the preparation's result: 0 shown,
    // 1 no storage path configured, 2 the configured path does not exist.
    virtual int ShowRelation(TImpDocRelRequest& request) = 0;
};

// These windows belong to libraries above the fields and are installed at start-up
// as services (TService<IPhrasePicker> and so on); until one is installed, the
// action tells the clerk that the function is not available yet.

// Opens the document relation window for the request through the hook and tells the
// clerk why when it cannot: not available yet, no storage path, a path that does not
// exist. The hook's result; -1 when there is none. The request's ImpDocNum is the
// document the window showed.
int OpenImpDocRelation(TImpDocRelRequest& request);

// What a button or command says when the part it needs is not registered.
void ShowNotAvailable(const QString& what);
