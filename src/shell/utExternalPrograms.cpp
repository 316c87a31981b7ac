/*
 * Keeps the outside programs in three parallel lists, read from an ini file and written back as a
 * whole. Load fills the lists together, so one index fits all three; IndexOfId finds that index
 * and Launch starts the program there. When the executable is gone, Launch lets the user pick
 * another and saves the list.
 */
#include "utExternalPrograms.h"

#include "platform/qxPrompter.h"
#include "platform/utIniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

void TExternalPrograms::Load(const QString& iniFile) {
    Names.clear();
    Ids.clear();
    Paths.clear();
    if (!QFileInfo::exists(iniFile))
        return;
    const TIniFile ini(iniFile);
    const QStringList sections = ini.ReadSections();
    // With three sections of which the second lacks a SysName, the identifiers are 100000001 and
    // 100000003.
    for (int k = 0; k < sections.size(); ++k) {
        const QString name = ini.ReadString(sections.at(k), QStringLiteral("SysName"), QString());
        if (name.isEmpty())
            continue;
        Names << name;
        Ids << kFirstId + k;
        Paths << ini.ReadString(sections.at(k), QStringLiteral("ExeFileName"), QString());
    }
}

bool TExternalPrograms::Save(const QString& iniFile, QString* error) const {
    // The list replaces the file's content as a whole; the old file stays until the
    // new one is complete.
    TIniFile ini(iniFile);
    ini.Clear();
    for (int i = 0; i < Names.size(); ++i) {
        ini.WriteString(QString::number(i), QStringLiteral("SysName"), Names.at(i));
        // value() yields an empty path where Paths is shorter than Names.
        ini.WriteString(QString::number(i), QStringLiteral("ExeFileName"), Paths.value(i));
    }
    if (ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}

// An unknown identifier gives -1, which Launch turns down.
int TExternalPrograms::IndexOfId(int id) const {
    return int(Ids.indexOf(id));
}

bool TExternalPrograms::Launch(int index, const QString& iniFile, const TStarter& starter) {
    if (index < 0 || index >= Paths.size())
        return false;
    QString path = Paths.at(index);
    // An empty path fails this test too, so a program without ExeFileName is also asked for.
    if (!QFileInfo(path).isFile()) {
        if (Prompter().Message(TMsgKind::Confirmation, QStringLiteral("没有找到外部报件程序，是否进行查找? "),
                               TMsgButtons::YesNo) == TMsgResult::Yes) {
            TFileDialogOptions options;
#ifdef Q_OS_WIN
            options.Filter = QStringLiteral("可执行文件|*.exe");
#else
            options.Filter = QStringLiteral("可执行文件|*");
#endif
            if (const auto chosen = Prompter().OpenFileName(options)) {
                path = *chosen;
                // The choice stays in the list and is started even when saving it fails.
                Paths[index] = path;
                QString error;
                if (!Save(iniFile, &error))
                    ShowError(QStringLiteral("外部报件程序的位置无法保存到 %1：%2")
                                  .arg(QDir::toNativeSeparators(iniFile), error));
            }
        }
    }
    if (!QFileInfo(path).isFile())
        return false;
    if (starter)
        return starter(path);
    return QProcess::startDetached(path, {}, QFileInfo(path).absolutePath());
}
