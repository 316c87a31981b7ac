#pragma once

#include "sheets/controls/qxLayoutButton.h"

#include <QPointer>

// Division information of a coordinate button: the field list it fills, the kind of
// linkage and its parameters ("srctab=…&…").
class TqxCantonInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CantonList MEMBER CantonList)
    Q_PROPERTY(QString TypeName MEMBER TypeName)
    Q_PROPERTY(QString Param MEMBER Param)
public:
    using QObject::QObject;
    QString CantonList;
    QString TypeName;
    QString Param;
};

// The command button of sheet layouts whose ClickStyle picks a coordinate check, a
// polygon preview or a field linkage. The coordinate module gives it that behaviour;
// this class holds what the layout stores.
class TqxButton : public TLayoutButton {
    Q_OBJECT
    Q_PROPERTY(TqxClickStyle ClickStyle MEMBER ClickStyle)
    Q_PROPERTY(QWidget* CodeEdit READ CodeEdit WRITE SetCodeEdit)
    Q_PROPERTY(TqxCantonInfo* CantonInfo READ CantonInfo)
    Q_PROPERTY(QString FieldList MEMBER FieldList)
    Q_PROPERTY(QString TypeName MEMBER TypeName)
    Q_PROPERTY(QString Param MEMBER Param)
public:
    enum TqxClickStyle {
        qxCheckOldCode,
        qxCheckNewCode,
        qxLocateLand,
        qxAutoCreateLand,
        qxCustomClick,
        qxImportLand,
        qxPreviewLand,
        qxCheckCoord,
        qxBsCustomClick,
    };
    Q_ENUM(TqxClickStyle)

    explicit TqxButton(QWidget* parent = nullptr);
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;

    QWidget* CodeEdit() const { return FCodeEdit; }
    void SetCodeEdit(QWidget* edit) { FCodeEdit = edit; }
    TqxCantonInfo* CantonInfo() const { return FCantonInfo; }

    TqxClickStyle ClickStyle = qxCustomClick;
    QString FieldList;
    QString TypeName;
    QString Param;

private:
    QPointer<QWidget> FCodeEdit;
    TqxCantonInfo* FCantonInfo;
};
