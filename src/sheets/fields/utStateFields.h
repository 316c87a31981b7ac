#pragma once

#include "sheets/fields/utCustomField.h"

// Kind 113: the date (and time) the row was first filled in. Bit 1 of IntInfo
// (Editable) lets the user change it, bit 2 (WithTime) shows the time too. An empty
// value becomes the current date and time; a value once set is never replaced.
class TSysDateField : public TCustomField {
    Q_OBJECT
public:
    explicit TSysDateField(QObject* parent = nullptr);
    void AttachControl(QWidget* control) override;
    void SetIntInfo(int value) override;
    void SetReadOnly(bool flag) override;
    void Calculate(bool mainRecord) override;
    bool Editable = false;
    bool WithTime = false;

private:
    void ApplyColumnReadOnly();
};

// Kind 123: a check box storing "1" or "0". Check boxes of one group box act like
// radio buttons: checking one by a click unchecks the others.
class TCheckField : public TCustomField {
    Q_OBJECT
public:
    explicit TCheckField(QObject* parent = nullptr);
    void AttachControl(QWidget* control) override;
    QString GetDisplayText() const override;
    void ControlEnter(QWidget* sender) override;
    void ControlClick(QWidget* sender) override;
    void Calculate(bool mainRecord) override;
};

// Kind 160: whether the case has the required document ImpDocID ("1"/"0"); the data
// layer adds or removes the document after a save.
class TImpDocCheckField : public TCustomField {
    Q_OBJECT
public:
    explicit TImpDocCheckField(QObject* parent = nullptr);
    void AttachControl(QWidget* control) override;
    void SetIntInfo(int value) override;
    void ControlEnter(QWidget* sender) override;
    void Calculate(bool mainRecord) override;
    int ImpDocID = 0;
};

// Kind 161: a property of a required document, mirrored into the document list
// after a save (DocColumn names the column of toRecImpDoc, "ImpDocName" the name).
class TImpDocPropertyField : public TCustomField {
    Q_OBJECT
public:
    using TCustomField::TCustomField;
    void SetCharInfo(const QString& text) override;
    void Calculate(bool mainRecord) override;
    // A double-click on a document-list row ("ImpDocName" in a grid) opens the
    // document relation window for that document; the number it showed goes back
    // into the row's "ImpDocNum" field when that one is writable.
    void ControlDblClick(QWidget* sender) override;
    QString DocColumn;
};

// Check boxes show "1" as checked and "0" as unchecked.
void UseOneZeroCheckValues(QWidget* control);
