#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QSpinBox;

// The three small dialogs of the image adjustments: margins of a crop, the target
// format of a conversion, the new size of a picture. Each centres on the main window.

// "裁剪": four margins in pixels (digits only). OK needs four integers.
class TImpDocCropForm : public QDialog {
    Q_OBJECT
public:
    explicit TImpDocCropForm(QWidget* parent = nullptr);

    QLineEdit* LeftEdit() const { return FLeft; }
    QLineEdit* RightEdit() const { return FRight; }
    QLineEdit* TopEdit() const { return FTop; }
    QLineEdit* BottomEdit() const { return FBottom; }
    // After OK the margins as entered; after Cancel all 0.
    int Left = 0, Top = 0, Right = 0, Bottom = 0;

    void accept() override;

private:
    QLineEdit* FLeft;
    QLineEdit* FRight;
    QLineEdit* FTop;
    QLineEdit* FBottom;
};

// "格式化": the picture format (黑白 … 24位) and the two flags.
class TImpDocFrmtForm : public QDialog {
    Q_OBJECT
public:
    explicit TImpDocFrmtForm(int format, QWidget* parent = nullptr);

    int Format() const;
    void SetFormat(int format);
    bool Quantize() const;
    bool Dither() const;
    QButtonGroup* ImageGroup() const { return FGroup; }
    QCheckBox* QCheck() const { return FQCheck; }
    QCheckBox* DCheck() const { return FDCheck; }

private:
    QButtonGroup* FGroup;
    QCheckBox* FQCheck;
    QCheckBox* FDCheck;
};

// "调整尺寸": width and height in pixels, 1 to 2000; a value above 2000 is refused with
// a warning and the box goes back to the size the dialog opened with.
class TImpDocResizeForm : public QDialog {
    Q_OBJECT
public:
    TImpDocResizeForm(int width, int height, QWidget* parent = nullptr);

    QSpinBox* WidthEdit() const { return FWidthEdit; }
    QSpinBox* HeightEdit() const { return FHeightEdit; }
    int OpenWidth() const { return FOpenWidth; }
    int OpenHeight() const { return FOpenHeight; }
    // After OK.
    int NewWidth = 0, NewHeight = 0;

    void accept() override;

private:
    void CheckValue(QSpinBox* box, int openValue);

    QSpinBox* FWidthEdit;
    QSpinBox* FHeightEdit;
    int FOpenWidth;
    int FOpenHeight;
    bool FResetting = false;
};
