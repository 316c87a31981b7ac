#pragma once

#include "sheets/fields/utSheetHooks.h"

#include <QDialog>
#include <QImage>
#include <QPointer>
#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class TDataField;

// The picture window of image fields ("编辑图片"): shows the picture of a blob
// column, loads another one from a file (.bmp, and .jpg where the control can show
// it; at most 500K), deletes it, zooms, and writes the result into the column.
class TInSheetImageEditForm : public QDialog {
    Q_OBJECT
public:
    // The largest picture file taken, in bytes.
    static constexpr qint64 MaxFileSize = 512000;

    TInSheetImageEditForm(TDataField* column, bool readOnly, bool acceptJpeg, QWidget* parent = nullptr);

    QPushButton* LoadBtn;
    QPushButton* ClearBtn;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;
    QPushButton* ZoomInBtn;
    QPushButton* ZoomOutBtn;
    QPushButton* FullSizeBtn;
    QPushButton* FitImageBtn;

    void LoadBtnClick();
    void ClearBtnClick();
    void OKBtnClick();
    void CancelBtnClick();
    void ZoomInBtnClick();
    void ZoomOutBtnClick();
    void FullSizeBtnClick();
    void FitImageBtnClick();

    // Why a file cannot be loaded (the message shown), or empty when it can.
    static QString CheckImageFile(const QString& path, bool acceptJpeg);

    const QImage& Picture() const { return FPicture; }
    double Zoom() const { return FZoom; }
    const QString& ChosenFile() const { return FChosenFile; }
    bool Deleted() const { return FDeleted; }

private:
    void ShowPicture();
    TDataField* FColumn;
    bool FReadOnly;
    bool FAcceptJpeg;
    QImage FPicture;
    QString FChosenFile;
    bool FDeleted = false;
    double FZoom = 1.0;
    QScrollArea* FScroll;
    QLabel* FView;
};

// Opens the picture window for image fields; registered with the sheet hooks.
class TPictureEditor : public IPictureEditor {
public:
    void EditPicture(TDataField* column, bool readOnly, bool acceptJpeg, QWidget* parent) override;
};
