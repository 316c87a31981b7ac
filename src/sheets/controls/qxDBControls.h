#pragma once

#include "sheets/controls/qxStdControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QListWidget>
#include <functional>

class QScrollBar;

// Data-aware controls of stored layouts. They show what the layout gives them; the
// binding pass of the sheet connects them to their tables later through DataLink().
namespace Layout {

class TDBEdit : public TEdit {
    Q_OBJECT
public:
    using TEdit::TEdit;
    TLayoutDataLink* DataLink() override { return &FData; }

private:
    TLayoutDataLink FData;
};

class TDBMemo : public TMemo {
    Q_OBJECT
public:
    using TMemo::TMemo;
    TLayoutDataLink* DataLink() override { return &FData; }

private:
    TLayoutDataLink FData;
};

class TDBRichEdit : public TRichEdit {
    Q_OBJECT
public:
    using TRichEdit::TRichEdit;
    TLayoutDataLink* DataLink() override { return &FData; }

private:
    TLayoutDataLink FData;
};

class TDBComboBox : public QComboBox, public TLayoutControl {
    Q_OBJECT
public:
    explicit TDBComboBox(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(145, 21); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override;
    bool ReadOnly = false;

private:
    TLayoutDataLink FData;
};

class TDBLookupComboBox : public QComboBox, public TLayoutControl {
    Q_OBJECT
public:
    explicit TDBLookupComboBox(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(145, 21); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    QString KeyField;
    QString ListField;
    QString ListSourceName;
    bool ReadOnly = false;

private:
    TLayoutDataLink FData;
};

// The drop-down list of a lookup: a list of the lookup table's rows.
class TPopupDataList : public QListWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TPopupDataList(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(121, 97); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    QString KeyField;
    QString ListField;
    QString ListSourceName;

private:
    TLayoutDataLink FData;
};

class TDBCheckBox : public QCheckBox, public TLayoutControl {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QSize DefaultSize() const override { return QSize(97, 17); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override { setText(StripAccelerator(caption)); }
    // The column values meaning checked and unchecked ("1"/"0" for the check fields).
    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    bool ReadOnly = false;

private:
    TLayoutDataLink FData;
};

// A picture from a column (or pasted by the user).
class TDBImage : public QFrame, public TLayoutControl {
    Q_OBJECT
public:
    explicit TDBImage(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(105, 105); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;

    const QImage& Picture() const { return FPicture; }
    void SetPicture(const QImage& image);
    // Takes a picture from the clipboard (Ctrl+V); false when it holds none.
    virtual bool PasteFromClipboard();
    // Stretch: small pictures are enlarged to the box too. Pictures larger than the box
    // are always fitted into it, and the proportions always kept (Proportional is read
    // from layouts and kept as it stands).
    bool Stretch = false;
    bool Center = true;
    bool Proportional = false;
    bool ReadOnly = false;

Q_SIGNALS:
    void PictureChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TLayoutDataLink FData;
    QImage FPicture;
};

class TEDBImage : public TDBImage {
    Q_OBJECT
public:
    using TDBImage::TDBImage;
};

// The panel of a DB control grid: the controls of one record are placed on it.
class TDBCtrlPanel : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
};

// A grid repeating a panel of controls for each record: RowCount × ColCount panels
// are shown at a time, one per record, and a scroll bar reaches the others. The
// layout's controls sit on one real panel, which stands in the slot of the current
// record and edits it; the panels of the other records show the same controls with
// their record's values, and a click on one makes its record current. The grid knows
// nothing of data sets: the binding layer tells it the records (SetRecords) and how
// to read and choose one.
class TDBCtrlGrid : public QFrame, public TLayoutControl {
    Q_OBJECT
public:
    explicit TDBCtrlGrid(QWidget* parent = nullptr);
    TLayoutDataLink* DataLink() override { return &FData; }
    QSize DefaultSize() const override { return QSize(200, 216); }
    QWidget* ClientArea() override { return FPanel; }
    QRect AlignRect() const override { return FPanel->rect(); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    TDBCtrlPanel* Panel() const { return FPanel; }
    int ColCount = 1;
    int RowCount = 3;
    int PanelWidth = 0;
    int PanelHeight = 72;

    // The text a control bound to a column shows for record row (0-based).
    using TValueText = std::function<QString(int row, const QString& dataField)>;
    // Makes record row current.
    using TSelectRecord = std::function<void(int row)>;
    void SetRecordAccess(TValueText text, TSelectRecord select);
    // The records now: how many, and which is current (-1: none).
    void SetRecords(int count, int current);
    int RecordCount() const { return FCount; }
    int CurrentRecord() const { return FCurrent; }
    int TopRecord() const { return FTop; }
    int PanelsShown() const { return RowCount * ColCount; }
    // The slot rectangle of a record shown now (empty when it is scrolled away).
    QRect RecordRect(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QRect PanelArea() const;
    QSize PanelSize() const;
    void PlacePanel();
    void PaintRecord(QPainter& painter, int row, const QRect& slot);
    void PaintControls(QPainter& painter, QWidget* parent, const QPoint& origin, int row);
    void Select(int row);
    TLayoutDataLink FData;
    TDBCtrlPanel* FPanel;
    QScrollBar* FScroll;
    TValueText FText;
    TSelectRecord FSelect;
    int FCount = 0;
    int FCurrent = -1;
    int FTop = 0;
};

} // namespace Layout
