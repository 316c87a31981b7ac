#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <vector>

class TInSheetCtrl;
class TInsheetGroup;
class TSheetData;

// A field whose value makes the caption of a group record (TcGroupDisplayField).
struct TGroupDisplayField {
    int GroupID = 0;
    int InSheetID = 0;
    int InFieldID = 0;
    QString InFieldName;
    // The field's table in capitals; for a column of a detail table that name + "D" +
    // the detail field's id.
    QString TableName;
    QString SheetName;
    QString FieldDescription;
    int DisplayOrder = 0;
};

// A sheet (or a detail table of it) belonging to a group (tcInsheetGroupDetail).
struct TInsheetGroupDetail {
    int InSheetID = 0;
    int GroupID = 0;
    QString SheetName;
    int SheetIndex = -1;
    // The table holding the group's rows in this sheet: the sheet's main table, or the
    // detail table of SeniorInFieldID.
    TSheetData* SheetData = nullptr;
    TInsheetGroup* Group = nullptr;
    bool SheetFlag = false;
    bool DetailFlag = false; // Property bit 1
    // Property bit 2: rows are inserted and deleted only by group operations.
    bool OwnsRows = false;
    int SeniorInFieldID = 0;
};

// A group of sheets shown in the sheet tree; type 0 groups repeat their sheets per
// record (records live in toBiz<BizID>GroupInfo), type 1 groups show their sheets as
// tabs. Groups nest through SeniorGroupID.
class TInsheetGroup {
public:
    TInsheetGroup() = default;
    ~TInsheetGroup();
    TInsheetGroup(const TInsheetGroup&) = delete;
    TInsheetGroup& operator=(const TInsheetGroup&) = delete;

    int GroupID = 0;
    QString GroupName;
    int SeniorGroupID = 0; // 0 for a top group
    int BizID = 0;
    // The first display field (−1 / empty when the group has none).
    int FirstSheetID = -1;
    QString FirstTable;
    int FirstFieldID = -1;
    QString FirstFieldName;
    QString AddRecordHint = QStringLiteral("记录");
    int DisplayOrder = 0;
    int GroupTypeID = 0;
    // GroupProperty bits 3, 2, 4 and 5.
    bool IsInRecordNode = false;      // bit 3: sub-groups and rows hang under each record
    bool IsDisplaySingleNode = false; // bit 2: a single record keeps its own node
    bool PropertyBit4 = false;        // bit 4: kept, no behaviour of its own
    bool NoAutoRecord = false;        // bit 5: no first record is added automatically
    int SheetIndex = -1;
    // Owned details, by InSheetID.
    QList<TInsheetGroupDetail*> GroupDetails;
    QList<TInsheetGroup*> SubGroups;
    // Owned display fields, in display order.
    QList<TGroupDisplayField*> DisplayFields;
    TInsheetGroup* ParentGroup = nullptr;
    TInSheetCtrl* Controller = nullptr;

    TInsheetGroupDetail* DetailOf(int inSheetId) const;
    TInsheetGroupDetail* AddDetail();
    TGroupDisplayField* AddDisplayField();
    bool IsEmpty() const { return GroupDetails.isEmpty() && SubGroups.isEmpty(); }
};

// Bit n (counted from 1) of a property word.
inline bool PropertyBit(int word, int bit) {
    return bit >= 1 && ((word >> (bit - 1)) & 1) != 0;
}
