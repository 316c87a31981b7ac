#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

// The text shown when no word processor can fill templates on this machine.
inline const char* const NoWordProcessorText = "您尚未安装Word或Wps软件！";

// One printable field of the input sheet a template uses: placeholders are written
// as description "(" name "|" options ")".
struct TFillField {
    QString Name;
    QString Description;
};

// Where a fill takes its values from: the sheet's loaded tables and the display
// formats. The editor only knows the document.
class IFillSource {
public:
    virtual ~IFillSource() = default;
    // The field's value of the first table as text in the display format; readable
    // is false when the field cannot be read.
    virtual QString SingleText(const QString& name, const QString& format, bool& readable) = 0;
    // True when the field of the first table is a picture (a blob that is not null);
    // its bytes then go into bytes.
    virtual bool SinglePicture(const QString& name, QByteArray& bytes) = 0;
    // The field's values of the detail rows as currently chosen, each as text in the
    // display format. Throws EQxError when the field cannot be read.
    virtual QStringList ColumnTexts(const QString& name, const QString& format) = 0;
};

// A placeholder as found: the options after "name|" up to the closing ")".
struct TPlaceholder {
    QString Options;
    bool IsColumn = false; // the options hold a "|": a column of a detail table
    QString Format;
    QString Mode; // HU, VU, HF or VF for a column (anything else is left alone)
    QString Flags;
};

// The regular expression that finds the placeholders of a field, the description and
// the name matched literally (a description may hold "(", "*", "[" …). The options
// are captured as group 1.
QString PlaceholderPattern(const QString& description, const QString& name);
// Splits the options of a placeholder: "fmt" is a single value, "fmt|MOsFLAGS" a
// column with mode MO, one separator character s and the flags.
TPlaceholder ParsePlaceholderOptions(const QString& options);
// Splitting a cell into n pieces in steps the word processor accepts: the first
// split count of each step, e.g. 40 → 15, 15, 12 (14 new cells per full step).
QList<int> SplitSteps(int n);

// The word processor behind the template sheets and receipts. One editor serves one
// rendering; the office process behind it lives on (TOffice). Failures throw EQxError.
class TEditor {
public:
    virtual ~TEditor() = default;

    // The editor of the word processor installed here; throws EQxError with
    // NoWordProcessorText when none is installed or it does not start in time.
    static std::unique_ptr<TEditor> Create();
    // True when the program was built with a word processor interface and the word
    // processor is on this machine (it may still fail to start).
    static bool Installed();

    virtual void SetVisible(bool visible) = 0;
    virtual void Open(const QString& fileName) = 0;
    // Replaces the struck-through placeholders of the fields by the values (header,
    // single values, pictures, detail-table columns, merging). The first failure
    // stops the fill and is thrown.
    virtual void Fill(const QList<TFillField>& fields, IFillSource& source) = 0;
    // Replaces the first occurrence of the text by the value; false when absent.
    virtual bool ReplaceFirst(const QString& text, const QString& value) = 0;
    // Saves the document in its own file and format.
    virtual void Save() = 0;
    virtual void ExportPdf(const QString& pdfFile) = 0;
    // The printer must be one the system knows: the office silently prints nothing on
    // an unknown one.
    virtual void SetPrinter(const QString& name) = 0;
    virtual void PrintOut(int copies) = 0;
    virtual void CloseDocument() = 0;
};
