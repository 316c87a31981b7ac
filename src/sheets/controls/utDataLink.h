#pragma once

#include "data/utDataSource.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

class QLineEdit;
class QWidget;
class TNumberValidator;

// Binds one control to one column of a data source, as the data-aware controls of
// the stored layouts expect:
//   QLineEdit           the value as text (edit mask and display format of the field)
//   QPlainTextEdit,
//   QTextEdit           memo text
//   QComboBox           the text (editable box) or the chosen item
//   QCheckBox           ValueChecked / ValueUnchecked ("1"/"0", true/false for
//                       boolean columns)
//   QLabel              text, or a picture for blob columns
// The control shows the current row's value. When the user types, the data set goes
// into edit state (the data source's AutoEdit); the typed value is stored when the
// control loses the focus, when the data set posts, or right away for check boxes
// and list choices. Read-only columns, read-only data sets and a missing column make
// the control read-only. The link belongs to the control and goes away with it.
class TFieldDataLink : public QObject {
    Q_OBJECT
public:
    TFieldDataLink(QWidget* control, TDataSource* source = nullptr, const QString& fieldName = QString());
    ~TFieldDataLink() override;

    QWidget* Control() const { return FControl; }
    TDataSource* DataSource() const { return FSource; }
    void SetDataSource(TDataSource* source);
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& name);
    // The bound field, nullptr when the source has no data set or no such column.
    TDataField* Field() const;

    // Check boxes: the values stored for the two states; by default true/false for
    // boolean columns, "1"/"0" otherwise.
    void SetCheckValues(const QVariant& checked, const QVariant& unchecked);

    // True while the control holds a typed value that is not yet stored.
    bool Modified() const { return FModified; }
    // True while the link itself puts the column's value into the control (nothing
    // the clerk typed).
    bool Showing() const { return FShowing; }
    // Stores the control's value in the field now (false when it could not be stored;
    // the reason is in LastError()).
    bool UpdateRecord();
    // Shows the field's current value, dropping what was typed.
    void Reset();
    // Pictures: stores the bytes of an image file in a blob column.
    bool SetImageData(const QByteArray& bytes);
    const QString& LastError() const { return FLastError; }
    // What the clerk is told when the text typed for a column cannot be stored.
    static QString RefusalMessage(const TDataField& field, const QString& text);

    // The link of a control, nullptr when it has none.
    static TFieldDataLink* Of(const QWidget* control);

Q_SIGNALS:
    // A typed value could not be stored (the field refused it).
    void StoreFailed(const QString& error);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Reconnect();
    void ShowValue();
    void UpdateReadOnly();
    // Number columns take only what a number can be while it is typed.
    void UpdateValidator(QLineEdit* edit, const TDataField* field);
    bool BeginEdit();
    void OnUserEdit();
    QString ControlText() const;
    int CursorPosition() const;
    // Memos: where the clerk's cursor was in which text, to put it back there when
    // the same text is shown again.
    void NoteCursor();
    // Puts typed text back into the control without treating it as typed again.
    void RestoreText(const QString& text, int cursor);
    bool StoreVariant(const QVariant& value);

    QPointer<QWidget> FControl;
    QPointer<TDataSource> FSource;
    QPointer<TNumberValidator> FValidator;
    QString FFieldName;
    QVariant FChecked;
    QVariant FUnchecked;
    bool FCustomCheckValues = false;
    bool FModified = false;
    bool FShowing = false; // the link itself is filling the control
    bool FStoring = false;
    QString FLastError;
    QString FNotedText;
    int FNotedCursor = 0;
    QList<QMetaObject::Connection> FSourceConnections;
};
