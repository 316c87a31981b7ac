/*
 * Attaches a document or picture to a sheet column: the column keeps only a file name, while the
 * file is copied from the case's document folder into a temporary working folder. Calculate has
 * PrepareRow fetch the row's file and hands the name to ShowFile, which loads the working copy
 * into the container. ChooseFile and ClearFile change the column and record the change in FileMap
 * for detail rows, or in StoredName and OldStoredName for the main record. Nothing here writes to
 * the document folder.
 */
#include "utFileField.h"

#include "data/utAppState.h"
#include "data/utDataSet.h"
#include "data/utDocLoaders.h"
#include "data/utFileUtils.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "platform/utRegistry.h"
#include "sheets/controls/qxStdControls.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHost.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QUrl>

namespace {

// The one static is shared by all callers, so what SetFileOpener assigns takes effect for later
// OpenAssociated calls.
TFileOpener& Opener() {
    static TFileOpener opener = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

// Copies a file over an older copy and makes the copy writable. The copy is written
// beside the older one and renamed over it, so a failure keeps the older copy.
bool CopyWritable(const QString& from, const QString& to) {
    // A file picked straight from the working folder is its own target, so nothing is copied and
    // only its existence counts.
    if (QFileInfo(from).absoluteFilePath() == QFileInfo(to).absoluteFilePath())
        return QFileInfo::exists(to);
    return CopyFileAs(from, to);
}

} // namespace

QString CaseDocumentFolder() {
    const TDocFolder folder = SplitDocFolder();
    QString root =
        TRegistry(TRegistry::LocalMachine)
            .ReadString(QStringLiteral("SOFTWARE\\Norvalis\\QX700\\Client"), QStringLiteral("TempSysPath"))
            .trimmed();
    // FolderName is appended below with no separator added, so the root is first brought to one
    // form: "D:\Docs\" becomes "D:/Docs".
    root.replace(u'\\', u'/');
    while (root.size() > 1 && root.endsWith(u'/'))
        root.chop(1);
    if (root.isEmpty())
        root = folder.Root;
    // An empty result tells PrepareRow that there is nowhere to fetch from; a root or a folder
    // name alone must not pass for the case's folder.
    if (root.isEmpty() || folder.FolderName.isEmpty())
        return QString();
    return root + folder.FolderName;
}

QString FileFieldTempFolder() {
    // In a folder private to this run of the program (no other user of the machine
    // sees the copies, and they go when the program ends), one folder below it per
    // case: the copies are named "F<RecID>_<FieldID>_<name>" and every case has RecID
    // 1, so a copy another case left under the same name must never be shown.
    // Should the temporary folder take no folder at all, the copies go beside it as
    // they always could, and copying them reports what fails.
    static QTemporaryDir run(QDir(QDir::tempPath()).filePath(QStringLiteral("ReportData-XXXXXX")));
    if (!run.isValid()) {
        qWarning("No private temporary folder: %s", qUtf8Printable(run.errorString()));
        return QDir::tempPath();
    }
    // CurrentRecFile is hashed so that any path yields a valid folder name of 16 hex digits, and
    // the same case finds its folder again during the run.
    const QByteArray caseKey =
        QCryptographicHash::hash(AppState().CurrentRecFile.toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16);
    const QString folder = run.filePath(QString::fromLatin1(caseKey));
    QDir().mkpath(folder);
    return folder;
}

// Stored names are joined to folder paths, so a name that could lead elsewhere is refused:
// "a/b.doc", ".." and "C:x.doc" give an empty string, while " a.doc " comes back trimmed.
QString SafeStoredName(const QString& name) {
    const QString n = name.trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String("..") || n.contains(u'/') ||
        n.contains(u'\\') || n.contains(u':'))
        return QString();
    return n;
}

void SetFileOpener(TFileOpener opener) {
    // An empty function brings back the desktop default, since calling an empty std::function
    // would throw.
    Opener() = opener ? std::move(opener) : TFileOpener([](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    });
}

bool OpenAssociated(const QString& path) {
    return Opener()(path);
}

// The first "=" divides an entry: "a.doc=b.doc" gives a.doc, and an entry without "=" is all name.
QString TFileField::MapName(const QString& entry) {
    const int eq = entry.indexOf(u'=');
    return eq < 0 ? entry : entry.left(eq);
}

// Empty both for a cleared entry such as "a.doc=" and for an entry without "=".
QString TFileField::MapValue(const QString& entry) {
    const int eq = entry.indexOf(u'=');
    return eq < 0 ? QString() : entry.mid(eq + 1);
}

TFileField::TFileField(QObject* parent) : TCustomField(parent) {
    // With PlainKind off, TSheetData::DoAfterScroll calculates this field for a newly added row.
    PlainKind = false;
    Calculated = false;
}

void TFileField::SetIntInfo(int value) {
    TCustomField::SetIntInfo(value);
    InfoFlag = value == 1;
}

void TFileField::AttachControl(QWidget* control) {
    // The container shows the file; any other control beside it shows the stored
    // name and never edits it.
    const bool container = qobject_cast<Layout::TOleContainer*>(control) != nullptr;
    // Once Control is a container, the base attach is skipped for other controls, because ShowFile
    // and ClearFile look for the container there.
    if (container || !qobject_cast<Layout::TOleContainer*>(Control.data()))
        TCustomField::AttachControl(control);
    if (!container && control) {
        TSheetData* data = SheetDataOf();
        SetControlDisplaySource(control, data ? data->DataSource() : nullptr, InFieldName);
    }
}

void TFileField::ControlEnter(QWidget*) {
    ISheetController* c = Controller();
    if (!c)
        return;
    // The commands may fire after the field is destroyed; the QPointer is null by then, where a
    // captured this would dangle.
    QPointer<TFileField> self(this);
    c->SetCommand(
        cmdChooseFile, true,
        [self] {
            if (self)
                self->ChooseFile();
        },
        true);
    const TDataField* column = GetField();
    const bool present = column && !column->IsNull() && !column->AsString().isEmpty();
    if (present)
        c->SetCommand(
            cmdClearFile, true,
            [self] {
                if (self)
                    self->ClearFile();
            },
            true);
}

void TFileField::ControlExit(QWidget*) {
    if (ISheetController* c = Controller()) {
        // Both commands are reset although ControlEnter may have set only the first, so nobody has
        // to remember which were set.
        c->SetCommand(cmdChooseFile, true, nullptr, false);
        c->SetCommand(cmdClearFile, true, nullptr, false);
    }
}

void TFileField::ControlDblClick(QWidget*) {
    auto* container = qobject_cast<Layout::TOleContainer*>(Control.data());
    const TDataField* column = GetField();
    const QString name = SafeStoredName(column ? column->AsString() : QString());
    if (name.isEmpty())
        return;
    // The working copy under the stored name comes first; the container's own file is used only
    // when that copy does not exist.
    const QString path = FileFieldTempFolder() + u'/' + name;
    if (QFileInfo::exists(path))
        OpenAssociated(path);
    else if (container && !container->FileName().isEmpty())
        OpenAssociated(container->FileName());
}

// Without a container the result only says whether a working copy exists. With one, the content is
// cleared first, so a row with no name or no copy does not go on showing the previous row's file.
bool TFileField::ShowFile(const QString& name) {
    auto* container = qobject_cast<Layout::TOleContainer*>(Control.data());
    if (!container)
        return !name.isEmpty() && QFileInfo::exists(FileFieldTempFolder() + u'/' + name);
    container->ClearContent();
    if (name.isEmpty())
        return false;
    QString path = FileFieldTempFolder() + u'/' + name;
    if (!QFileInfo::exists(path))
        return false;
    const QString suffix = QFileInfo(name).suffix().toUpper();
    if (suffix == QLatin1String("JPG") || suffix == QLatin1String("JPEG")) {
        // Pictures are shown as a bitmap of the same name.
        const QImage picture(path);
        if (picture.isNull())
            return false;
        // Only the last suffix is replaced, so "scan.v2.jpg" is shown through "scan.v2.bmp"; the
        // column keeps the .jpg name.
        const QString bitmap =
            FileFieldTempFolder() + u'/' + QFileInfo(name).completeBaseName() + QStringLiteral(".bmp");
        if (!picture.save(bitmap, "BMP"))
            return false;
        path = bitmap;
    }
    return container->LoadFromFile(path);
}

// Follows a row's file from its first known name to its latest. Starting from "a.doc=a.doc",
// choosing b.doc gives "a.doc=b.doc" and then c.doc gives "a.doc=c.doc", so the name the row began
// with is not lost.
void TFileField::RememberDetailChange(const QString& previous, const QString& name) {
    for (QString& entry : FileMap)
        if (!previous.isEmpty() && MapValue(entry) == previous) {
            entry = MapName(entry) + u'=' + name;
            return;
        }
    // A row that had no file has no old name to record, so a made-up key ending in the current
    // list size takes its place, for example 2 when the map holds two entries.
    if (!previous.isEmpty())
        FileMap << previous + u'=' + name;
    else
        FileMap << QStringLiteral("A@#$%") + QString::number(FileMap.size()) + u'=' + name;
}

void TFileField::ChooseFile() {
    TDataField* column = GetField();
    if (!column || ReadOnly)
        return;
    TFileDialogOptions options;
    options.Filter = QStringLiteral("Word文档(*.doc)|*.doc|图片文件(*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg");
    const std::optional<QString> chosen = Prompter().OpenFileName(options);
    if (!chosen || chosen->isEmpty())
        return;
    const QFileInfo file(*chosen);
    // A dialog filter does not stop a typed name, so the extension is checked again, in upper
    // case.
    const QString suffix = u'.' + file.suffix().toUpper();
    if (suffix != QLatin1String(".DOC") && suffix != QLatin1String(".BMP") &&
        suffix != QLatin1String(".JPG") && suffix != QLatin1String(".JPEG")) {
        ShowError(QStringLiteral("只能添加Word文档和指定格式的图片文件"));
        return;
    }
    if (!file.isFile() || file.size() == 0) {
        ShowError(QStringLiteral("所添加的文件大小为零，添加文件失败。"));
        return;
    }
    // Record 1, field 20, detail number 3 and scan.jpg give "F1_20_3_scan.jpg"; the main record
    // has no detail number in the name, and a detail row without a number column uses 0.
    const int recId = Sheet ? Sheet->RecID() : 0;
    QString name = QStringLiteral("F%1_%2_").arg(recId).arg(InFieldID);
    TDataSet& ds = column->DataSet();
    const TSheetData* data = SheetDataOf();
    if (IsDetailColumn()) {
        const TDataField* number = data ? ds.FindField(data->DetailFieldName) : nullptr;
        name += QString::number(number ? number->AsLargeInt() : 0) + u'_';
    }
    name += file.fileName();
    // The copy is made before the column or the bookkeeping changes, so a failed copy leaves the
    // row as it was.
    if (!CopyWritable(file.absoluteFilePath(), FileFieldTempFolder() + u'/' + name)) {
        ShowError(QStringLiteral("加载文件失败"));
        return;
    }
    const QString previous = column->AsString();
    if (IsDetailColumn()) {
        RememberDetailChange(previous, name);
    } else {
        // OldStoredName is set only while empty: going from a.doc to b.doc to c.doc leaves a.doc
        // there, not b.doc.
        if (!StoredName.isEmpty() && OldStoredName.isEmpty())
            OldStoredName = StoredName;
        StoredName = name;
        FileChanged = true;
    }
    try {
        if (ds.Edit()) {
            ForceColumnValue(column, name);
            ds.Post();
        }
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    Calculate(true);
    // Calculate shows the file as well but returns nothing, so ShowFile is called again for its
    // result.
    if (!ShowFile(name)) {
        try {
            if (ds.Edit()) {
                ForceColumnValue(column, QVariant());
                ds.Post();
            }
        } catch (const EQxError&) {
            // A table that cannot take the change keeps the name; the clerk is told
            // below that the file could not be loaded.
        }
        if (!IsDetailColumn())
            StoredName.clear();
        ShowInfo(QStringLiteral("加载文件失败"));
    }
}

void TFileField::ClearFile() {
    TDataField* column = GetField();
    if (!column || ReadOnly)
        return;
    TDataSet& ds = column->DataSet();
    const QString previous = column->AsString();
    try {
        // A table that refuses the edit ends the method here, before FileMap or StoredName has
        // changed.
        if (!ds.Edit())
            return;
        ForceColumnValue(column, QVariant());
    } catch (const EQxError&) {
        return;
    }
    FileChanged = true;
    // "a.doc=b.doc" turns into "a.doc=": the old name stays, and the empty value says that nothing
    // replaces it.
    if (IsDetailColumn()) {
        // The row's file goes at the next save.
        for (QString& entry : FileMap)
            if (!previous.isEmpty() && MapValue(entry) == previous)
                entry = MapName(entry) + u'=';
    } else {
        if (!StoredName.isEmpty() && OldStoredName.isEmpty())
            OldStoredName = StoredName;
        StoredName.clear();
    }
    if (auto* container = qobject_cast<Layout::TOleContainer*>(Control.data()))
        container->ClearContent();
    // For the main record FileChanged is set and StoredName empty by now, so PrepareRow finds
    // nothing to fetch and the container stays empty.
    Calculate(true);
    try {
        ds.Post();
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
}

QString TFileField::PrepareRow() {
    const TDataField* column = GetField();
    if (!column)
        return QString();
    const QString folder = CaseDocumentFolder();
    if (!IsDetailColumn()) {
        // StoredName is taken from the column only while nothing has changed; after ClearFile it
        // has to stay empty.
        if (StoredName.isEmpty() && !FileChanged)
            StoredName = SafeStoredName(column->AsString());
        // A newly chosen file was already put into the working folder by ChooseFile, so only an
        // unchanged one is fetched.
        if (!FileChanged && !StoredName.isEmpty()) {
            if (folder.isEmpty() ||
                !CopyWritable(folder + u'/' + StoredName, FileFieldTempFolder() + u'/' + StoredName))
                ShowWarning(QStringLiteral("OLE字段文件已不存在"));
        }
        return StoredName;
    }
    const QString name = SafeStoredName(column->AsString());
    // A name among the map's values was fetched or chosen earlier and is not copied again. The
    // "name=name" entry added below is made even when the fetch fails, which limits the warning to
    // once per name.
    const bool known = std::any_of(FileMap.cbegin(), FileMap.cend(),
                                   [&name](const QString& entry) { return MapValue(entry) == name; });
    if (!name.isEmpty() && !known) {
        if (folder.isEmpty() || !CopyWritable(folder + u'/' + name, FileFieldTempFolder() + u'/' + name))
            ShowWarning(QStringLiteral("OLE字段文件已不存在"));
        FileMap << name + u'=' + name;
    }
    return name;
}

void TFileField::Calculate(bool mainRecord) {
    Calculated = true;
    if (!GetField())
        return;
    // Every row's file is fetched once; the container shows the current row's.
    if (IsDetailColumn() && !mainRecord)
        ForEachRow(false, [this] { PrepareRow(); });
    ShowFile(PrepareRow());
}
