#pragma once

#include "sheets/controls/qxLayoutButton.h"

#include <QObject>
#include <functional>

// The business a text button refers to; copied as a whole by Assign.
class TqxEditCoreBizInfo : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString CoreBizID MEMBER CoreBizID)
    Q_PROPERTY(QString CoreBizName MEMBER CoreBizName)
public:
    using QObject::QObject;
    void Assign(const TqxEditCoreBizInfo& other) {
        CoreBizID = other.CoreBizID;
        CoreBizName = other.CoreBizName;
    }
    QString CoreBizID;
    QString CoreBizName;
};

// A button of a sheet layout bound to a field; its style chooses what a click does
// (recalculate, import detail rows, call a function of an outside library, …). The
// binding pass of the sheet gives it that action (SetClickAction); this class holds
// what the layout stores and runs the action before the layout's own click handlers.
class TqxDBTextBtn : public TLayoutButton {
    Q_OBJECT
    Q_PROPERTY(QString DataField READ DataField WRITE SetDataField)
    Q_PROPERTY(QObject* DataSource READ DataSource WRITE SetDataSource)
    Q_PROPERTY(TqxDBTextBtnStyle qxBtnStyle MEMBER qxBtnStyle)
    Q_PROPERTY(QString DLLName MEMBER DLLName)
    Q_PROPERTY(QString ProcName MEMBER ProcName)
    Q_PROPERTY(QString AppInfo MEMBER AppInfo)
    Q_PROPERTY(TqxEditCoreBizInfo* EditCoreBizInfo READ EditCoreBizInfo)
public:
    enum TqxDBTextBtnStyle {
        qxbsRefresh,
        qxbsRelCheck,
        qxbsRelUpdateQuery,
        qxbsRelUpdate,
        qxbsRelUpdateDetail,
        qxbsImpdata,
        qxbsCoreQuery,
        qxbsCustom,
        qxbsExpData,
        qxbsCustomEx,
        qxbsImpDocRel,
        qxbsWordAdvice,
        qxbsParcelCode,
        qxSetTemplateData,
        qxbsMultiAdvice,
    };
    Q_ENUM(TqxDBTextBtnStyle)

    explicit TqxDBTextBtn(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }

    QString DataField() const { return FData.DataField; }
    void SetDataField(const QString& field) { FData.DataField = field; }
    QObject* DataSource() const { return FData.DataSource; }
    void SetDataSource(QObject* source) { FData.DataSource = source; }

    // The owned business information. A layout sets its members directly; assigning a
    // whole value through SetEditCoreBizInfo also keeps AppInfo's "CoreBizID" entry.
    TqxEditCoreBizInfo* EditCoreBizInfo() const { return FEditCoreBizInfo; }
    // Copies the value, then rewrites AppInfo as a ";"-separated name=value list: the
    // entry "CoreBizID=" + id is added or updated, or removed when the id is empty.
    void SetEditCoreBizInfo(const TqxEditCoreBizInfo& value);

    // What a click does (nothing until the binding pass gives the button its action).
    void SetClickAction(std::function<void()> action) { FClickAction = std::move(action); }
    bool HasClickAction() const { return bool(FClickAction); }
    void RunClickAction();

    TqxDBTextBtnStyle qxBtnStyle = qxbsRefresh;
    QString DLLName;
    QString ProcName;
    QString AppInfo;

private:
    TLayoutDataLink FData;
    TqxEditCoreBizInfo* FEditCoreBizInfo;
    std::function<void()> FClickAction;
};
