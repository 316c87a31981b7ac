#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>

class QComboBox;
class QStandardItemModel;
class TDataField;
class TDataSet;
class TDataSource;

// Binds a lookup combo box to a column that stores the key of a dictionary row. The
// box lists the rows the dictionary shows (one column per list field, the list field
// at ListFieldIndex in the box itself); choosing a row stores its key, the Del key
// clears the value. The list follows the dictionary's filter.
class TLookupComboLink : public QObject {
    Q_OBJECT
public:
    explicit TLookupComboLink(QComboBox* combo);

    void SetData(TDataSource* source, const QString& fieldName);
    // widths: display widths of the list fields in characters.
    void SetList(TDataSource* list, const QString& keyField, const QStringList& listFields,
                 int listFieldIndex, const QList<int>& widths);
    TDataField* Field() const;
    // Rows listed and their keys.
    int ItemCount() const;
    QVariant KeyAt(int row) const;
    // Chooses a row as the user does (stores its key); false when it cannot.
    bool Choose(int row);
    void ClearValue();
    // The pixel width the list needs.
    int ListPixelWidth() const { return FListWidth; }

    static TLookupComboLink* Of(const QWidget* combo);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rebuild();
    void ShowValue();
    void UpdateReadOnly();
    bool BeginEdit();
    bool Store(const QVariant& value);

    QPointer<QComboBox> FCombo;
    QStandardItemModel* FModel;
    QPointer<TDataSource> FSource;
    QString FFieldName;
    QPointer<TDataSource> FList;
    QString FKeyField;
    QStringList FListFields;
    int FListFieldIndex = 0;
    QList<int> FWidths;
    int FListWidth = 0;
    bool FShowing = false;
    QList<QMetaObject::Connection> FSourceConnections;
    QList<QMetaObject::Connection> FListConnections;
};
