#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Every message box, question, input box and file dialog of the program goes
// through the prompter. Windows use the Qt prompter; tests install a scripted one
// that answers from a queue and records what was asked.

enum class TMsgKind { Information, Warning, Error, Confirmation };
enum class TMsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };
enum class TMsgResult { Ok, Cancel, Yes, No };

struct TFileDialogOptions {
    QString Title;
    // Filter in the program's stored form: "描述|*.a;*.b|描述2|*.c".
    QString Filter;
    // Extension without the dot, appended when the user types a name without one.
    QString DefaultExt;
    QString InitialDir;
    QString FileName;
    // The filter shown first, counted from 1 (0: the first).
    int FilterIndex = 0;
};

class TPrompter {
public:
    virtual ~TPrompter() = default;

    virtual TMsgResult Message(TMsgKind kind, const QString& text, TMsgButtons buttons = TMsgButtons::Ok,
                               const QString& caption = QString()) = 0;
    // Empty optional when cancelled.
    virtual std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                            const QString& value) = 0;
    virtual std::optional<QString> OpenFileName(const TFileDialogOptions& options) = 0;
    virtual std::optional<QStringList> OpenFileNames(const TFileDialogOptions& options) = 0;
    virtual std::optional<QString> SaveFileName(const TFileDialogOptions& options) = 0;
    virtual std::optional<QString> SelectDirectory(const QString& caption, const QString& dir) = 0;

    // The default caption of a message box of the kind.
    static QString KindCaption(TMsgKind kind);
    // "描述|*.a;*.b|…" to the form of Qt's file dialogs, "描述 (*.a *.b);;…".
    static QString QtFilter(const QString& filter);
};

// The prompter in use. A Qt prompter is created on first use when none is set.
TPrompter& Prompter();
// Installs a prompter (not owned) and returns the one it replaces; nullptr restores the default.
TPrompter* SetPrompter(TPrompter* prompter);

// Shorthands for the common boxes.
void ShowInfo(const QString& text);
void ShowWarning(const QString& text);
void ShowError(const QString& text);
bool AskYesNo(const QString& text);

// Real dialogs, parented to the active window.
class TQtPrompter : public TPrompter {
public:
    TMsgResult Message(TMsgKind kind, const QString& text, TMsgButtons buttons,
                       const QString& caption) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& value) override;
    std::optional<QString> OpenFileName(const TFileDialogOptions& options) override;
    std::optional<QStringList> OpenFileNames(const TFileDialogOptions& options) override;
    std::optional<QString> SaveFileName(const TFileDialogOptions& options) override;
    std::optional<QString> SelectDirectory(const QString& caption, const QString& dir) override;
};

// Answers from a queue and records every call; for tests.
class TScriptedPrompter : public TPrompter {
public:
    struct TCall {
        QString What; // "message", "input", "open", "openmany", "save", "directory"
        TMsgKind Kind = TMsgKind::Information;
        TMsgButtons Buttons = TMsgButtons::Ok;
        QString Text;    // message text, input prompt or dialog title
        QString Caption; // box caption
        TFileDialogOptions Dialog;
    };

    TScriptedPrompter();
    ~TScriptedPrompter() override;

    // Queue answers in the order the questions will come.
    void Answer(TMsgResult result);
    // A text for an input box or a path for a file or directory dialog.
    void AnswerText(const QString& text);
    void AnswerFiles(const QStringList& files);
    // Cancels the next input box or dialog.
    void AnswerCancel();

    const QList<TCall>& Calls() const { return FCalls; }
    QStringList Texts() const;
    // Calls for which no answer was queued; tests usually expect none.
    int Unanswered() const { return FUnanswered; }
    int Pending() const { return int(FAnswers.size()); }
    void Clear();

    TMsgResult Message(TMsgKind kind, const QString& text, TMsgButtons buttons,
                       const QString& caption) override;
    std::optional<QString> InputBox(const QString& caption, const QString& prompt,
                                    const QString& value) override;
    std::optional<QString> OpenFileName(const TFileDialogOptions& options) override;
    std::optional<QStringList> OpenFileNames(const TFileDialogOptions& options) override;
    std::optional<QString> SaveFileName(const TFileDialogOptions& options) override;
    std::optional<QString> SelectDirectory(const QString& caption, const QString& dir) override;

private:
    struct TAnswer {
        enum { Result, Text, Files, Cancel } Type;
        TMsgResult Res = TMsgResult::Ok;
        QStringList Values;
    };
    std::optional<TAnswer> Next();
    std::optional<QString> NextText();

    QList<TCall> FCalls;
    QList<TAnswer> FAnswers;
    int FUnanswered = 0;
    TPrompter* FPrevious = nullptr;
};
