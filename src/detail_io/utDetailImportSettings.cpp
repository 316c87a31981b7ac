/*
 * Offers the columns an import can fill and keeps the choices made for them in one section of an
 * ini file. Columns must be filled, as CandidateColumns does, before Read is called: Read marks
 * columns already in the list and adds none. Entries are matched by description and not by field
 * name, so a column whose description has changed no longer finds its saved entry.
 */
#include "utDetailImportSettings.h"

#include "platform/utIniFile.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utSheetHost.h"

#include <QFile>

// OtherSep may hold several characters or repeat a comma; the splitting code only asks whether a
// character occurs in the string.
QString TDetailImportSettings::Separators() const {
    QString separators;
    if (Comma)
        separators += u',';
    if (Semi)
        separators += u';';
    if (Other)
        separators += OtherSep;
    return separators;
}

QList<TImpColumn> TDetailImportSettings::CandidateColumns(const TCustomField& detailField) {
    QList<TImpColumn> columns;
    const ISheetHost* sheet = detailField.Sheet;
    if (!sheet)
        return columns;
    for (int i = 0; i < sheet->FieldCount(); ++i) {
        const TCustomField* f = sheet->Field(i);
        // The detail field is told by its description, as the settings files name it.
        if (!f || f->DataIndex != detailField.DataIndex || f->DataIndex < 0 ||
            f->InFieldDescription == detailField.InFieldDescription)
            continue;
        columns << TImpColumn{f->InFieldDescription, f->InFieldName, 0, false};
    }
    return columns;
}

bool TDetailImportSettings::Read(const QString& iniFile, const QString& section, bool text) {
    if (!QFile::exists(iniFile)) {
        QFile create(iniFile);
        create.open(QIODevice::WriteOnly); // an unwritable folder leaves the defaults
    }
    const TIniFile ini(iniFile);
    if (!ini.SectionExists(section))
        return false;
    // Write numbers the keys by position among the columns, so the search ends at their count;
    // numbers skipped for unchosen columns read as empty text.
    const int count = int(Columns.size());
    for (TImpColumn& column : Columns) {
        for (int k = 1; k <= count; ++k) {
            QString value = ini.ReadString(section, QStringLiteral("ImpCol%1").arg(k), QString());
            // Walks back over the trailing ASCII digits: "Depth_12" gives number "12" and text
            // "Depth". The "_" protects a description that itself ends in a digit, as "Hole2_3"
            // gives "Hole2" and 3.
            qsizetype digits = value.size();
            while (digits > 0 && value.at(digits - 1).isDigit() && value.at(digits - 1).unicode() < 128)
                --digits;
            const QString number = value.mid(digits);
            value.truncate(digits);
            if (value.endsWith(u'_'))
                value.chop(1);
            if (value.compare(column.Description, Qt::CaseInsensitive) != 0)
                continue;
            // Nine digits always fit an int. A missing number or one outside 1 to 1000 becomes 0,
            // yet the column stays chosen.
            const int c = number.left(9).toInt();
            column.Column = c >= 1 && c <= 1000 ? c : 0;
            column.Chosen = true;
            break;
        }
    }
    StartRow = ini.ReadInteger(section, QStringLiteral("StartRow"), 1);
    EndRow = ini.ReadInteger(section, QStringLiteral("EndRow"), 0);
    if (text) {
        Comma = ini.ReadInteger(section, QStringLiteral("CommaCheck"), 0) != 0;
        Semi = ini.ReadInteger(section, QStringLiteral("SemiCheck"), 0) != 0;
        Other = ini.ReadInteger(section, QStringLiteral("OtherSepCheck"), 0) != 0;
        OtherSep = ini.ReadString(section, QStringLiteral("OtherSep"), QString());
    }
    return true;
}

bool TDetailImportSettings::Write(const QString& iniFile, const QString& section, bool text,
                                  QString* error) const {
    TIniFile ini(iniFile);
    // Clears the old keys first, otherwise ImpCol entries of columns no longer chosen would be
    // read back as chosen.
    ini.EraseSection(section);
    ini.WriteInteger(section, QStringLiteral("StartRow"), StartRow);
    ini.WriteInteger(section, QStringLiteral("EndRow"), EndRow);
    if (text) {
        ini.WriteInteger(section, QStringLiteral("CommaCheck"), Comma ? 1 : 0);
        ini.WriteInteger(section, QStringLiteral("SemiCheck"), Semi ? 1 : 0);
        ini.WriteInteger(section, QStringLiteral("OtherSepCheck"), Other ? 1 : 0);
        if (Other)
            ini.WriteString(section, QStringLiteral("OtherSep"), OtherSep);
    }
    // Unchosen columns leave gaps: with the first and third chosen, ImpCol1 and ImpCol3 are
    // written.
    for (int k = 0; k < Columns.size(); ++k)
        if (const TImpColumn& c = Columns.at(k); c.Chosen)
            ini.WriteString(section, QStringLiteral("ImpCol%1").arg(k + 1),
                            c.Description + u'_' + (c.Column > 0 ? QString::number(c.Column) : QString()));
    if (ini.UpdateFile())
        return true;
    if (error)
        *error = ini.ErrorString();
    return false;
}
