#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TIniOptions;

// The settings dialog "电子报件设置": the help picture, the packing options and the
// exchange service's address and receiving unit. OK writes the service settings to
// ReportData.Ini at once; the other options go back to the caller.
class TSettingForm : public QDialog {
    Q_OBJECT
public:
    // iniFile: ReportData.Ini of the program folder, which also starts the picture choice.
    TSettingForm(const QString& programDir, const QString& iniFile, QWidget* parent = nullptr);

    // The options shown; the picture as the full path of the file.
    void SetOptions(const TIniOptions& options);
    // The options as chosen (after OK): the three packing options and the display of the
    // picture as 1/0, the picture's folder (with a trailing separator) and file name.
    void GetOptions(TIniOptions& options) const;
    QString HelpImagePath() const;

public Q_SLOTS:
    void btnHelpImageClick();
    void btnOKClick();

private:
    QString ServiceDir() const;
    QString FProgramDir;
    QString FIniFile;
    QString FHelpImagePath;
    QLineEdit* edtHelpJPG;
    QPushButton* btnHelpImage;
    QCheckBox* chkDispHelp;
    QCheckBox* chkOpenAuto;
    QCheckBox* chkDeleteMDB;
    QCheckBox* chkAutoName;
    QLineEdit* edtWSURL;
    QLineEdit* edtUserCode;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};
