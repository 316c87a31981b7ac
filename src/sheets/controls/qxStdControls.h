#pragma once

#include "sheets/controls/utLayoutControl.h"

#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScrollArea>
#include <QTextEdit>

// Widgets for the standard (not data-aware) control classes of stored layouts. They
// carry the class names of the layouts inside the Layout namespace; the registry
// (utLayoutClasses.h) maps each stored class name to its widget.

// Draws a raised or lowered 3D edge of the given width inside rect.
void DrawLayoutBevel(QPainter& painter, const QRect& rect, bool raised, int width, const QPalette& palette);

// Draws the frame and caption of a group box.
void DrawLayoutGroupFrame(QPainter& painter, QWidget* box, const QString& caption);

enum class TLayoutBevel { None, Lowered, Raised, Space };
TLayoutBevel BevelFromValue(const TStreamValue& value, TLayoutBevel defaultValue);

namespace Layout {

// Horizontal alignment of the stored Alignment property.
Qt::Alignment HorizontalAlignment(const TStreamValue& value, Qt::Alignment defaultValue);

class TLabel : public QLabel, public TLayoutControl {
    Q_OBJECT
public:
    explicit TLabel(QWidget* parent = nullptr);
    bool IsWindowed() const override { return false; }
    QSize DefaultSize() const override { return QSize(65, 13); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override;
    void ApplyColor(const QColor& color) override;
    void LayoutLoaded(TLayoutLoadContext& context) override;

    QString Caption() const { return FCaption; }
    bool AutoSize = true;
    bool Transparent = false;

private:
    void UpdateAlignment();
    QString FCaption;
    Qt::Alignment FHorizontal = Qt::AlignLeft;
    Qt::Alignment FVertical = Qt::AlignTop;
    bool FShowAccelChar = true;
};

class TEdit : public QLineEdit, public TLayoutControl {
    Q_OBJECT
public:
    explicit TEdit(QWidget* parent = nullptr);
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(121, 21); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override { setText(caption); }
};

class TMemo : public QPlainTextEdit, public TLayoutControl {
    Q_OBJECT
public:
    explicit TMemo(QWidget* parent = nullptr);
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(185, 89); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override { setPlainText(caption); }
    int MaxLength = 0;

protected:
    // Ctrl+Enter breaks the line (Enter moves on in a sheet, as in every field).
    void keyPressEvent(QKeyEvent* event) override;
};

class TRichEdit : public QTextEdit, public TLayoutControl {
    Q_OBJECT
public:
    explicit TRichEdit(QWidget* parent = nullptr);
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    QSize DefaultSize() const override { return QSize(185, 89); }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override { setPlainText(caption); }
    int MaxLength = 0;

protected:
    // Ctrl+Enter breaks the line (Enter moves on in a sheet, as in every field).
    void keyPressEvent(QKeyEvent* event) override;
};

class TPanel : public QFrame, public TLayoutControl {
    Q_OBJECT
public:
    explicit TPanel(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(185, 41); }
    QRect AlignRect() const override;
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override;
    QString Caption() const { return FCaption; }

    TLayoutBevel BevelOuter = TLayoutBevel::Raised;
    TLayoutBevel BevelInner = TLayoutBevel::None;
    int BevelWidth = 1;
    int BorderWidth = 0;
    bool SingleBorder = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    int EdgeWidth() const;

private:
    QString FCaption;
    Qt::Alignment FAlignment = Qt::AlignHCenter;
};

class TGroupBox : public QGroupBox, public TLayoutControl {
    Q_OBJECT
public:
    explicit TGroupBox(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(185, 105); }
    QRect AlignRect() const override;
    void SetCaption(const QString& caption) override { setTitle(StripAccelerator(caption)); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TRadioGroup : public QGroupBox, public TLayoutControl {
    Q_OBJECT
public:
    explicit TRadioGroup(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(185, 105); }
    bool CanHoldChildren() const override { return false; }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override { setTitle(StripAccelerator(caption)); }

    QStringList Items() const;
    void SetItems(const QStringList& items);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const;

Q_SIGNALS:
    void Clicked(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ArrangeButtons();
    QList<QRadioButton*> FButtons;
    int FColumns = 1;
};

class TScrollBox : public QScrollArea, public TLayoutControl {
    Q_OBJECT
public:
    explicit TScrollBox(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(185, 41); }
    QWidget* ClientArea() override { return FInner; }
    QRect AlignRect() const override;
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    // Grows the scrolled area to hold every child (run after children move).
    void UpdateExtent();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* FInner;
};

class TStatusBar : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TStatusBar(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(200, 19); }
    TLayoutAlign DefaultAlign() const override { return TLayoutAlign::Bottom; }
    bool CanHoldChildren() const override { return false; }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetCaption(const QString& caption) override;

    struct TPanelInfo {
        QString Text;
        int Width = 50;
        Qt::Alignment Alignment = Qt::AlignLeft;
        TLayoutBevel Bevel = TLayoutBevel::Lowered;
    };
    std::vector<TPanelInfo> Panels;
    bool SimplePanel = false;
    QString SimpleText;
    void SetPanelText(int index, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class TSplitter : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TSplitter(QWidget* parent = nullptr);
    bool IsWindowed() const override { return false; }
    QSize DefaultSize() const override { return QSize(3, 100); }
    TLayoutAlign DefaultAlign() const override { return TLayoutAlign::Left; }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void LayoutLoaded(TLayoutLoadContext& context) override;
    int MinSize = 30;
    bool Beveled = false;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QWidget* Neighbour() const;
    QPoint FPressAt;
    int FStartSize = 0;
};

class TPaintBox : public QWidget, public TLayoutControl {
    Q_OBJECT
public:
    explicit TPaintBox(QWidget* parent = nullptr);
    bool IsWindowed() const override { return false; }
    QSize DefaultSize() const override { return QSize(105, 105); }
};

// An embedded document. Pictures are shown; other documents show their icon and open
// in their own program (the document fields do that).
class TOleContainer : public QFrame, public TLayoutControl {
    Q_OBJECT
public:
    explicit TOleContainer(QWidget* parent = nullptr);
    QSize DefaultSize() const override { return QSize(121, 121); }
    QPalette::ColorRole ColorRole() const override { return QPalette::Base; }
    bool ApplyProperty(const TStreamProperty& property, TLayoutLoadContext& context) override;
    void SetPicture(const QImage& image);
    const QImage& Picture() const { return FPicture; }
    // Shows a file: a picture file as its picture, any other document as the icon of
    // its type with its name. False (and nothing shown) when the file is missing or a
    // picture file cannot be read.
    bool LoadFromFile(const QString& path);
    // Shows nothing.
    void ClearContent();
    // The file shown (empty when none).
    const QString& FileName() const { return FFileName; }
    bool ShowsDocument() const { return !FFileName.isEmpty() && FPicture.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage FPicture;
    QString FFileName;
    QIcon FIcon;
};

} // namespace Layout
