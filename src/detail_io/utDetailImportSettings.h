#pragma once

#include <QList>
#include <QString>

class TCustomField;

// One field a detail import can fill: shown by its description, with the file column
// that feeds it (0: none) and whether it is chosen.
struct TImpColumn {
    QString Description;
    QString FieldName;
    int Column = 0;
    bool Chosen = false;
};

// What the clerk chose for importing into one detail table, kept per table (a
// section named by the table field's InFieldName) in InSheetImpText.ini or
// InSheetImpExcel.ini beside the program.
struct TDetailImportSettings {
    int StartRow = 1;
    int EndRow = 0; // 0: up to the end
    // Separators of text files.
    bool Comma = false;
    bool Semi = false;
    bool Other = false;
    QString OtherSep;
    QList<TImpColumn> Columns;

    // The separator characters chosen (each one separates columns on its own).
    QString Separators() const;
    // The start row as the import uses it (0 is taken as 1).
    int FirstRow() const { return StartRow < 1 ? 1 : StartRow; }

    // The fields of the detail table's sheet that an import can fill: those of the
    // same table as the detail field, in sheet order, without the detail field itself.
    static QList<TImpColumn> CandidateColumns(const TCustomField& detailField);

    // Reads the section into the settings. The columns must hold the candidates: a
    // column is pre-set from the first ImpCol entry whose text, without its trailing
    // digits and then one "_", is the column's description (letter case aside). False
    // when the file has no such section (the defaults stay). A missing file is created
    // empty.
    bool Read(const QString& iniFile, const QString& section, bool text);
    // Replaces the section: StartRow, EndRow, the separator keys (text files), then
    // ImpColk = description_column for each chosen field, k its position from 1. The
    // file is written under a temporary name and renamed; false with the reason in
    // error when it cannot be.
    bool Write(const QString& iniFile, const QString& section, bool text, QString* error = nullptr) const;
};
