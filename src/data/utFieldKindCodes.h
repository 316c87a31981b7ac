#pragma once

// Kinds of input-sheet field (tcInField.InFieldTypeID) that the program tells apart by
// name; every other kind is a plain field or a kind this program registers but does
// not build. The one list of these codes: the field-class mapping, the sheets and the
// layouts all use it.
enum TFieldKindCode {
    fkPlain = 101,
    fkDetailTable = 102,
    fkNumCalc = 104,
    fkFunCalc = 105,
    fkStrCalc = 106,
    fkBrowse = 108,
    fkCopy = 109,
    fkSysDate = 113,
    fkBrowseDetail = 115,
    fkDetailTable2 = 116,
    fkFile = 118,
    fkCheck = 123,
    fkDicTable = 124,
    fkImpDocCheck = 160,
    fkImpDocProperty = 161,
};
