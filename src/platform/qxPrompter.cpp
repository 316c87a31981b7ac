/*
 * Routes message boxes, input boxes and file dialogs through one replaceable prompter object. The
 * free functions ask Prompter(), which hands out the installed object or a default one built on
 * Qt's dialogs. The Qt variant turns the options into a dialog, runs it modally and maps the
 * outcome to the program's own types. The scripted variant installs itself on construction and
 * puts the previous prompter back on destruction, so nested ones must be destroyed in reverse
 * order of creation. It records a call first and then answers it from a first-in, first-out queue.
 */
#include "qxPrompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QTreeView>

namespace {
TPrompter* GPrompter = nullptr;

TPrompter& DefaultPrompter() {
    static TQtPrompter prompter;
    return prompter;
}

// Null when no window of the program is active; the dialog then opens without a parent.
QWidget* DialogParent() {
    return QApplication::activeWindow();
}
} // namespace

TPrompter& Prompter() {
    return GPrompter ? *GPrompter : DefaultPrompter();
}

TPrompter* SetPrompter(TPrompter* prompter) {
    TPrompter* previous = GPrompter;
    GPrompter = prompter;
    return previous;
}

void ShowInfo(const QString& text) {
    Prompter().Message(TMsgKind::Information, text);
}
void ShowWarning(const QString& text) {
    Prompter().Message(TMsgKind::Warning, text);
}
void ShowError(const QString& text) {
    Prompter().Message(TMsgKind::Error, text);
}
// Anything but an explicit Yes counts as no.
bool AskYesNo(const QString& text) {
    return Prompter().Message(TMsgKind::Confirmation, text, TMsgButtons::YesNo) == TMsgResult::Yes;
}

QString TPrompter::KindCaption(TMsgKind kind) {
    switch (kind) {
    case TMsgKind::Information:
        return QStringLiteral("信息");
    case TMsgKind::Warning:
        return QStringLiteral("警告");
    case TMsgKind::Error:
        return QStringLiteral("错误");
    case TMsgKind::Confirmation:
        return QStringLiteral("确认");
    }
    return QString();
}

// Takes the parts in pairs of description and patterns: "Access文件 (*.mdb)|*.mdb;*.accdb" gives two
// parts, the description loses its parenthesis, and the result is "Access文件 (*.mdb *.accdb)".
QString TPrompter::QtFilter(const QString& filter) {
    if (filter.isEmpty())
        return QString();
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // The step of two with the check on i + 1 leaves out a last description that has no patterns
    // after it.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString description = parts.at(i);
        // Descriptions often carry the pattern already ("Access文件 (*.mdb)"); Qt reads the
        // last parenthesis as the pattern list, so give it exactly one.
        const int paren = description.lastIndexOf(QLatin1Char('('));
        // A description that begins with its only parenthesis (position 0) is kept whole, since
        // cutting there would leave it empty.
        if (paren > 0 && description.endsWith(QLatin1Char(')')))
            description = description.left(paren).trimmed();
        // The two-argument arg fills both places in one pass, so a "%2" inside a description is
        // not taken for a placeholder.
        out << QStringLiteral("%1 (%2)").arg(description, patterns);
    }
    // A filter without any bar, such as "*.txt", is a single part and is passed on unchanged.
    if (parts.size() % 2 == 1 && out.isEmpty())
        out << filter;
    return out.join(QStringLiteral(";;"));
}

// ---- Qt prompter ----

TMsgResult TQtPrompter::Message(TMsgKind kind, const QString& text, TMsgButtons buttons,
                                const QString& caption) {
    QMessageBox box(DialogParent());
    box.setWindowTitle(caption.isEmpty() ? KindCaption(kind) : caption);
    box.setText(text);
    switch (kind) {
    case TMsgKind::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case TMsgKind::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case TMsgKind::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case TMsgKind::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case TMsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TMsgButtons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case TMsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case TMsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case TMsgButtons::YesCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        break;
    }
    // button() gives null for a standard button the box does not have, so a caption is set just on
    // those requested above.
    if (auto* b = box.button(QMessageBox::Ok))
        b->setText(QStringLiteral("确定"));
    if (auto* b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("取消"));
    if (auto* b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("是(&Y)"));
    if (auto* b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("否(&N)"));
    // Qt reports Escape or closing the box as the box's escape button: Ok when that is the sole
    // button, No for Yes/No, Cancel where there is one.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return TMsgResult::Yes;
    case QMessageBox::No:
        return TMsgResult::No;
    case QMessageBox::Ok:
        return TMsgResult::Ok;
    default:
        return TMsgResult::Cancel;
    }
}

std::optional<QString> TQtPrompter::InputBox(const QString& caption, const QString& prompt,
                                             const QString& value) {
    QInputDialog dialog(DialogParent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    dialog.setOkButtonText(QStringLiteral("确定"));
    dialog.setCancelButtonText(QStringLiteral("取消"));
    // An accepted but empty text is returned as an empty string, so the caller can tell it from a
    // cancel.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

namespace {
// Applies the options shared by the open and save dialogs; the caller sets accept mode and file
// mode itself afterwards. Empty options leave Qt's own defaults in place.
void SetupFileDialog(QFileDialog& dialog, const TFileDialogOptions& options) {
    dialog.setWindowTitle(options.Title);
    const QString filters = TPrompter::QtFilter(options.Filter);
    dialog.setNameFilter(filters);
    // 0 and 1 both mean the first filter, which needs no selection. With three filters, 3 picks
    // list.at(2), while 4 is past the end and is ignored.
    if (options.FilterIndex > 1)
        if (const QStringList list = filters.split(QStringLiteral(";;")); options.FilterIndex <= list.size())
            dialog.selectNameFilter(list.at(options.FilterIndex - 1));
    if (!options.DefaultExt.isEmpty())
        dialog.setDefaultSuffix(options.DefaultExt);
    // The folder comes before the file name: a name with an absolute path moves the dialog to its
    // own folder, and setting the folder later would undo that.
    if (!options.InitialDir.isEmpty())
        dialog.setDirectory(options.InitialDir);
    if (!options.FileName.isEmpty())
        dialog.selectFile(options.FileName);
    // Qt's own dialog (where the platform has none): the size, type and date columns
    // as wide as what they show once the folder is read, so that Chinese texts and
    // dates are not cut off; the name column takes the rest.
    if (auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        // Enlarges a narrow dialog without shrinking a tall one: 600 x 500 becomes 720 x 500,
        // while 800 x 400 stays as it is.
        if (dialog.width() < 720)
            dialog.resize(720, qMax(dialog.height(), 440));
        auto* model = qobject_cast<QFileSystemModel*>(view->model());
        // The model reads folders in the background, so the columns are fitted when it signals
        // that one is loaded. Passing view as the context object ends the connection with the
        // view, and the lambda cannot run on a destroyed one.
        if (model)
            QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
                for (int column = 1; column < view->header()->count(); ++column)
                    view->resizeColumnToContents(column);
            });
    }
}
} // namespace

std::optional<QString> TQtPrompter::OpenFileName(const TFileDialogOptions& options) {
    QFileDialog dialog(DialogParent());
    SetupFileDialog(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QStringList> TQtPrompter::OpenFileNames(const TFileDialogOptions& options) {
    QFileDialog dialog(DialogParent());
    SetupFileDialog(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}

std::optional<QString> TQtPrompter::SaveFileName(const TFileDialogOptions& options) {
    QFileDialog dialog(DialogParent());
    SetupFileDialog(dialog, options);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The callers ask their own overwrite questions with the program's texts.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> TQtPrompter::SelectDirectory(const QString& caption, const QString& dir) {
    // The static call reports a cancel as an empty string, which is turned into the empty optional
    // the other dialogs give.
    const QString chosen = QFileDialog::getExistingDirectory(DialogParent(), caption, dir);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

// ---- scripted prompter ----

TScriptedPrompter::TScriptedPrompter() {
    FPrevious = SetPrompter(this);
}

TScriptedPrompter::~TScriptedPrompter() {
    SetPrompter(FPrevious);
}

void TScriptedPrompter::Answer(TMsgResult result) {
    FAnswers.append({TAnswer::Result, result, {}});
}
// Stored as a one-element list, the text can also answer a dialog for several files. The Ok result
// is a filler that Message does not read for this type.
void TScriptedPrompter::AnswerText(const QString& text) {
    FAnswers.append({TAnswer::Text, TMsgResult::Ok, {text}});
}
void TScriptedPrompter::AnswerFiles(const QStringList& files) {
    FAnswers.append({TAnswer::Files, TMsgResult::Ok, files});
}
// Also fits a message with a choice: it matches no Result there, so the question gets No for
// Yes/No and Cancel otherwise.
void TScriptedPrompter::AnswerCancel() {
    FAnswers.append({TAnswer::Cancel, TMsgResult::Cancel, {}});
}

QStringList TScriptedPrompter::Texts() const {
    QStringList texts;
    for (const TCall& call : FCalls)
        texts << call.Text;
    return texts;
}

// Resets the record and the queue, but leaves this object installed as the prompter.
void TScriptedPrompter::Clear() {
    FCalls.clear();
    FAnswers.clear();
    FUnanswered = 0;
}

// Takes out the oldest answer whatever its type; whether it fits the question is for the caller to
// decide. With an empty queue the question is counted as unanswered.
std::optional<TScriptedPrompter::TAnswer> TScriptedPrompter::Next() {
    if (FAnswers.isEmpty()) {
        ++FUnanswered;
        return std::nullopt;
    }
    return FAnswers.takeFirst();
}

// Gives the first value, so an answer queued with several files yields its first file. A queued
// message result holds no values and therefore reads as a cancel.
std::optional<QString> TScriptedPrompter::NextText() {
    const auto answer = Next();
    if (!answer || answer->Type == TAnswer::Cancel || answer->Values.isEmpty())
        return std::nullopt;
    return answer->Values.constFirst();
}

TMsgResult TScriptedPrompter::Message(TMsgKind kind, const QString& text, TMsgButtons buttons,
                                      const QString& caption) {
    // Recorded before the early return, so plain boxes show up among the calls although they
    // neither use up an answer nor count as unanswered.
    FCalls.append({QStringLiteral("message"), kind, buttons, text, caption, {}});
    if (buttons == TMsgButtons::Ok)
        return TMsgResult::Ok; // a plain box needs no scripted answer
    // An answer of another type is used up all the same: a text queued ahead of a Yes/No question
    // is removed and the question gets No.
    const auto answer = Next();
    if (answer && answer->Type == TAnswer::Result)
        return answer->Res;
    // Unscripted questions take the safe way out.
    return buttons == TMsgButtons::YesNo ? TMsgResult::No : TMsgResult::Cancel;
}

std::optional<QString> TScriptedPrompter::InputBox(const QString& caption, const QString& prompt,
                                                   const QString& value) {
    TCall call{QStringLiteral("input"), TMsgKind::Information, TMsgButtons::OkCancel, prompt, caption, {}};
    // The proposed value has no field of its own in the record and is kept as the dialog's file
    // name.
    call.Dialog.FileName = value;
    FCalls.append(call);
    return NextText();
}

std::optional<QString> TScriptedPrompter::OpenFileName(const TFileDialogOptions& options) {
    FCalls.append({QStringLiteral("open"), TMsgKind::Information, TMsgButtons::OkCancel, options.Title,
                   QString(), options});
    return NextText();
}

std::optional<QStringList> TScriptedPrompter::OpenFileNames(const TFileDialogOptions& options) {
    FCalls.append({QStringLiteral("openmany"), TMsgKind::Information, TMsgButtons::OkCancel, options.Title,
                   QString(), options});
    // Reads the queue itself because NextText would give back just the first file.
    const auto answer = Next();
    if (!answer || answer->Type == TAnswer::Cancel || answer->Values.isEmpty())
        return std::nullopt;
    return answer->Values;
}

std::optional<QString> TScriptedPrompter::SaveFileName(const TFileDialogOptions& options) {
    FCalls.append({QStringLiteral("save"), TMsgKind::Information, TMsgButtons::OkCancel, options.Title,
                   QString(), options});
    return NextText();
}

std::optional<QString> TScriptedPrompter::SelectDirectory(const QString& caption, const QString& dir) {
    TCall call{
        QStringLiteral("directory"), TMsgKind::Information, TMsgButtons::OkCancel, caption, QString(), {}};
    // The start folder is recorded as the dialog's initial folder, where a test can check it.
    call.Dialog.InitialDir = dir;
    FCalls.append(call);
    return NextText();
}
