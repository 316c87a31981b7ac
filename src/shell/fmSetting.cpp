/*
 * Shows the settings dialog and handles two kinds of setting by different routes. The packing and
 * help-picture options come in through SetOptions and go back through GetOptions, so the caller
 * holds them and nothing here writes them to disk. The service address and receiver code are read
 * from disk in the constructor and written back by the OK handler itself. The dialog is accepted
 * only once that write has succeeded, while Cancel leaves the stored service settings as they
 * were.
 */
#include "fmSetting.h"

#include "exchange/client/utServiceSettings.h"
#include "platform/qxPrompter.h"
#include "platform/utIniOptions.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
QCheckBox* MakeCheck(QWidget* parent, const char* name, const QString& caption) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}
} // namespace

TSettingForm::TSettingForm(const QString& programDir, const QString& iniFile, QWidget* parent)
    : QDialog(parent), FProgramDir(programDir), FIniFile(iniFile) {
    setObjectName(QStringLiteral("SettingForm"));
    setWindowTitle(QStringLiteral("电子报件设置"));
    auto* layout = new QVBoxLayout(this);

    auto* help = new QGroupBox(QStringLiteral("帮助图片"), this);
    help->setObjectName(QStringLiteral("gbHelp"));
    auto* helpLayout = new QGridLayout(help);
    helpLayout->addWidget(new QLabel(QStringLiteral("帮助文件图像位置:"), help), 0, 0, 1, 2);
    edtHelpJPG = new QLineEdit(help);
    edtHelpJPG->setObjectName(QStringLiteral("edtHelpJPG"));
    // Read-only because GetOptions takes the picture from FHelpImagePath, not from this text;
    // anything typed here would be dropped.
    edtHelpJPG->setReadOnly(true);
    edtHelpJPG->setMinimumWidth(320);
    btnHelpImage = new QPushButton(QStringLiteral("..."), help);
    btnHelpImage->setObjectName(QStringLiteral("btnHelpImage"));
    // Buttons in a QDialog are auto-default: with the focus here, Enter would open the file dialog
    // instead of pressing btnOK.
    btnHelpImage->setAutoDefault(false);
    btnHelpImage->setFixedWidth(32);
    helpLayout->addWidget(edtHelpJPG, 1, 0);
    helpLayout->addWidget(btnHelpImage, 1, 1);
    chkDispHelp = MakeCheck(help, "chkDispHelp", QStringLiteral("显示图像帮助"));
    helpLayout->addWidget(chkDispHelp, 2, 0, 1, 2);
    layout->addWidget(help);

    auto* pack = new QGroupBox(QStringLiteral("打包设定"), this);
    pack->setObjectName(QStringLiteral("gbPackage"));
    auto* packLayout = new QVBoxLayout(pack);
    chkOpenAuto = MakeCheck(pack, "chkOpenAuto", QStringLiteral("解包后自动打开"));
    chkDeleteMDB = MakeCheck(pack, "chkDeleteMDB", QStringLiteral("打包后删除原始文件"));
    chkAutoName = MakeCheck(pack, "chkAutoName", QStringLiteral("打包文件自动与数据库文件同名"));
    packLayout->addWidget(chkOpenAuto);
    packLayout->addWidget(chkDeleteMDB);
    packLayout->addWidget(chkAutoName);
    layout->addWidget(pack);

    auto* upload = new QGroupBox(QStringLiteral("上传设定"), this);
    upload->setObjectName(QStringLiteral("gbUpload"));
    auto* uploadLayout = new QGridLayout(upload);
    edtWSURL = new QLineEdit(upload);
    edtWSURL->setObjectName(QStringLiteral("edtWSURL"));
    edtUserCode = new QLineEdit(upload);
    edtUserCode->setObjectName(QStringLiteral("edtUserCode"));
    auto* urlLabel = new QLabel(QStringLiteral("数据交换服务地址:"), upload);
    urlLabel->setBuddy(edtWSURL);
    auto* codeLabel = new QLabel(QStringLiteral("数据接收方单位代码:"), upload);
    codeLabel->setBuddy(edtUserCode);
    uploadLayout->addWidget(urlLabel, 0, 0);
    uploadLayout->addWidget(edtWSURL, 0, 1);
    uploadLayout->addWidget(codeLabel, 1, 0);
    uploadLayout->addWidget(edtUserCode, 1, 1);
    layout->addWidget(upload);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(btnHelpImage, &QPushButton::clicked, this, &TSettingForm::btnHelpImageClick);
    connect(btnOK, &QPushButton::clicked, this, &TSettingForm::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // ServiceDir works from FIniFile, which the initializer list has already set. The check boxes
    // stay clear until SetOptions is called.
    const TServiceSettings service = ReadServiceSettings(ServiceDir());
    edtWSURL->setText(service.WSURL);
    edtUserCode->setText(service.UserCode);
}

// The three packing options count as on for any value above 0, but ImageDisp only for exactly 1. A
// stored 2 therefore shows AutoOpen ticked and ImageDisp clear, and GetOptions returns them as 1
// and 0.
void TSettingForm::SetOptions(const TIniOptions& options) {
    chkOpenAuto->setChecked(options.AutoOpen > 0);
    chkAutoName->setChecked(options.AutoName > 0);
    chkDeleteMDB->setChecked(options.AutoDel > 0);
    chkDispHelp->setChecked(options.ImageDisp == 1);
    FHelpImagePath = options.HelpImageFile();
    edtHelpJPG->setText(QDir::toNativeSeparators(FHelpImagePath));
}

// Overwrites only the six fields shown in the dialog. Others, such as MaxUnpackMB, keep what the
// caller passed in, so pass the current options rather than a fresh object.
void TSettingForm::GetOptions(TIniOptions& options) const {
    options.AutoOpen = chkOpenAuto->isChecked() ? 1 : 0;
    options.AutoName = chkAutoName->isChecked() ? 1 : 0;
    options.AutoDel = chkDeleteMDB->isChecked() ? 1 : 0;
    options.ImageDisp = chkDispHelp->isChecked() ? 1 : 0;
    const QFileInfo picture(FHelpImagePath);
    // The folder is stored with its trailing separator, apart from the name: "/pics/a.png" becomes
    // "/pics/" and "a.png". An empty path needs its own case, since the added slash would
    // otherwise store a folder where no picture is set.
    options.ImagePath =
        FHelpImagePath.isEmpty() ? QString() : QDir::toNativeSeparators(picture.path() + QLatin1Char('/'));
    options.ImageName = picture.fileName();
}

// Returns the folder with a trailing slash: "/data/ReportData.Ini" gives "/data/". A relative
// FIniFile is resolved against the current directory.
QString TSettingForm::ServiceDir() const {
    // The service settings live in the settings file's folder.
    return QFileInfo(FIniFile).absolutePath() + QLatin1Char('/');
}

QString TSettingForm::HelpImagePath() const {
    return FHelpImagePath;
}

// Asks again until an existing file is chosen or the dialog is cancelled, which keeps the former
// picture. The choice changes only this form's state.
void TSettingForm::btnHelpImageClick() {
    TFileDialogOptions dialog;
    dialog.Filter = QStringLiteral("图片文件|*.jpg;*.jpeg;*.bmp;*.png;*.gif;*.ico|所有文件|*.*");
    dialog.InitialDir = FProgramDir;
    dialog.FileName = FHelpImagePath;
    for (;;) {
        const std::optional<QString> chosen = Prompter().OpenFileName(dialog);
        if (!chosen)
            return;
        // isFile also turns down a folder, which a plain existence test would let through.
        if (QFileInfo(*chosen).isFile()) {
            FHelpImagePath = QDir::fromNativeSeparators(*chosen);
            edtHelpJPG->setText(QDir::toNativeSeparators(FHelpImagePath));
            return;
        }
        ShowInfo(QStringLiteral("选择的文件不存在！"));
        // The next round starts from the refused name, so a typing slip can be corrected.
        dialog.FileName = *chosen;
    }
}

void TSettingForm::btnOKClick() {
    QString error;
    // The code goes before the address; both are strings, so the compiler would not notice a swap.
    if (!WriteServiceSettings(ServiceDir(), edtUserCode->text(), edtWSURL->text(), &error)) {
        // The dialog stays open: the address the clerk typed is not lost.
        ShowError(QStringLiteral("不能保存设置到%1：%2").arg(QDir::toNativeSeparators(FIniFile), error));
        return;
    }
    accept();
}
