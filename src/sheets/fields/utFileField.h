#pragma once

#include "sheets/fields/utCustomField.h"

#include <functional>

// Kind 118: a Word document or a picture attached to a row. The column holds the
// stored file name ("F<RecID>_<InFieldID>_<name>", in a detail table
// "F<RecID>_<InFieldID>_<DetailNum1>_<name>"); the file lives in the case's document
// folder. While the case is filled in, files are shown and changed in the temporary
// folder; the sheet's save copies changed files into the document folder and deletes
// the ones they replace (FileMap for detail rows, StoredName/OldStoredName for the
// main record).
class TFileField : public TCustomField {
    Q_OBJECT
public:
    explicit TFileField(QObject* parent = nullptr);

    void AttachControl(QWidget* control) override;
    void SetIntInfo(int value) override;
    void ControlEnter(QWidget* sender) override;
    void ControlExit(QWidget* sender) override;
    void ControlDblClick(QWidget* sender) override;
    void Calculate(bool mainRecord) override;

    // Command 1181: asks for a file and attaches it to the current row.
    void ChooseFile();
    // Command 1182: removes the file of the current row.
    void ClearFile();

    QStringList FileMap; // detail rows: "old name=new name"
    QString StoredName;  // main record: the current file name
    bool FileChanged = false;
    QString OldStoredName; // main record: the file the current one replaced
    bool InfoFlag = false; // InFieldTypeIntInfo is 1

    // Entries of FileMap.
    static QString MapName(const QString& entry);
    static QString MapValue(const QString& entry);

private:
    bool IsDetailColumn() const { return SeniorInFieldID != 0; }
    // Shows the file (from the temporary folder) in the container; false when it
    // cannot be shown.
    bool ShowFile(const QString& name);
    void RememberDetailChange(const QString& previous, const QString& name);
    // Fetches the current row's file into the temporary folder (once per name) and
    // returns its name.
    QString PrepareRow();
};

// The folder the files of the case live in: the "TempSysPath" value of the client's
// machine settings when set, else the report-data file's folder; then the file's
// name without extension.
QString CaseDocumentFolder();
// The folder files are shown and changed in while a case is open: private to this
// run of the program and to the open case.
QString FileFieldTempFolder();
// A stored file name that is a plain name (no folder part); empty otherwise.
QString SafeStoredName(const QString& name);
// Opens a file in the program associated with it; replaceable for tests.
using TFileOpener = std::function<bool(const QString& path)>;
void SetFileOpener(TFileOpener opener);
bool OpenAssociated(const QString& path);
