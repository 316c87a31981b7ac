#include "utBrowseFields.h"

#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/utControlBinding.h"
#include "sheets/fields/utSheetData.h"
#include "sheets/fields/utSheetHost.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool Blank(const QString& text) {
    return text.trimmed().isEmpty();
}

// Scroll events, delete handling and change tracking of a table are off while it is
// walked; the position comes back afterwards.
class TQuietWalk {
public:
    explicit TQuietWalk(TSheetData* data) : FData(data) {
        if (!FData || !FData->DataSet())
            return;
        FScroll = FData->ScrollEventsEnabled();
        FTracking = FData->ChangeTracking;
        FData->EnableScrollEvents(false);
        FData->ChangeTracking = false;
        FAllowDelete = FData->AllowDelete;
        FAt = FData->DataSet()->GetBookmark();
    }
    ~TQuietWalk() {
        if (!FData || !FData->DataSet())
            return;
        try {
            if (FData->DataSet()->BookmarkValid(FAt))
                FData->DataSet()->GotoBookmark(FAt);
        } catch (const EQxError&) {
            // A row that cannot be left (its post refused, which the sheet has
            // shown) keeps the cursor where the walk ended.
        }
        FData->EnableScrollEvents(FScroll);
        FData->ChangeTracking = FTracking;
        FData->AllowDelete = FAllowDelete;
    }
    TQuietWalk(const TQuietWalk&) = delete;
    TQuietWalk& operator=(const TQuietWalk&) = delete;

private:
    TSheetData* FData;
    bool FScroll = true;
    bool FTracking = true;
    bool FAllowDelete = true;
    TBookmark FAt;
};

} // namespace

// ---- TBrowseField ------------------------------------------------------------------

TSheetData* TBrowseField::SourceData() const {
    ISheetController* c = Controller();
    return c && !SourcePhyName.isEmpty() ? c->SheetDataByName(SourcePhyName) : nullptr;
}

void TBrowseField::AttachControl(QWidget* control) {
    TCustomField::AttachControl(control);
    if (SourceFieldName.isEmpty() || !control)
        return;
    ISheetController* c = Controller();
    SetDataIndex(c ? c->SheetDataIndexByName(SourcePhyName) : -1);
    TSheetData* source = SourceData();
    const bool edit = qobject_cast<QLineEdit*>(control) != nullptr;
    if (edit || qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control)) {
        if (edit && DataTypeID == 6 && source)
            if (TDataField* column = source->DataSet()->FindField(SourceFieldName))
                column->SetDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        SetControlDisplaySource(control, source ? source->DataSource() : nullptr, SourceFieldName);
    }
}

QString TBrowseField::GetDisplayText() const {
    TSheetData* source = SourceData();
    TDataSet* ds = source ? source->DataSet() : nullptr;
    const TDataField* column = ds && ds->Active() ? ds->FindField(SourceFieldName) : nullptr;
    if (!column || column->IsNull())
        return QString();
    if (IsDateKind(column->Kind())) {
        try {
            return column->AsDateTime().toString(QStringLiteral("yyyy-MM-dd"));
        } catch (const EQxError&) {
            // A stored text that is no date is shown as it stands.
        }
    }
    return column->AsString();
}

void TBrowseField::PositionSource(int detailNum) {
    if (Sheet && SeniorInFieldID != 0)
        if (const TCustomField* senior = Sheet->FindFieldByID(SeniorInFieldID);
            senior && senior->InFieldTypeID == fkBrowseDetail)
            return;
    TSheetData* source = SourceData();
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds || !ds->Active() || source->DetailFieldName.isEmpty())
        return;
    const bool scroll = source->ScrollEventsEnabled();
    const bool tracking = source->ChangeTracking;
    source->EnableScrollEvents(false);
    source->ChangeTracking = false;
    try {
        if (ds->Locate(source->DetailFieldName, detailNum))
            source->CurrentDetailNum = detailNum;
    } catch (const EQxError&) {
        // A source table that cannot leave its row (its post refused, which the sheet
        // has shown) stays where it is.
    }
    source->EnableScrollEvents(scroll);
    source->ChangeTracking = tracking;
}

// ---- TBrowseDetailField ------------------------------------------------------------

void TBrowseDetailField::AttachControl(QWidget* control) {
    TCustomField::AttachControl(control);
    auto* grid = qobject_cast<Layout::TDBGrid*>(control);
    if (!grid)
        return;
    ISheetController* c = Controller();
    SetDataIndex(c ? c->SheetDataIndexByName(SourcePhyName) : -1);
    TSheetData* source = SheetDataOf();
    for (Layout::TDBGridColumn& column : grid->Columns) {
        if (!Sheet)
            break;
        const int i = Sheet->FieldIndexByName(column.FieldName);
        if (i >= 0 && !Sheet->Field(i)->SourceFieldName.isEmpty())
            column.FieldName = Sheet->Field(i)->SourceFieldName;
        column.ReadOnly = true;
    }
    SetControlDataSource(grid, source ? source->DataSource() : nullptr);
    SetGridReadOnly(grid, true);
}

// ---- TCopyField --------------------------------------------------------------------

TCopyField::TCopyField(QObject* parent) : TCustomField(parent) {
    PlainKind = false;
    Calculated = false;
}

void TCopyField::SetIntInfo(int value) {
    TCustomField::SetIntInfo(value);
    DependsOn = QString::number(value);
}

TSheetData* TCopyField::SourceData() const {
    ISheetController* c = Controller();
    return c && !SourcePhyName.isEmpty() ? c->SheetDataByName(SourcePhyName) : nullptr;
}

QString TCopyField::SourceText(TSheetData* source) const {
    TDataSet* ds = source ? source->DataSet() : nullptr;
    if (!ds || !ds->Active())
        return QString();
    try {
        const TDataField* column = ds->FindField(SourceFieldName);
        return column ? column->AsString() : QString();
    } catch (const EQxError&) {
        return QString();
    }
}

bool TCopyField::TakesFromOtherSheets() const {
    const TSheetData* source = SourceData();
    return source && source->Sheet != Sheet;
}

void TCopyField::CopyInto(const QString& value, bool follow) {
    TDataField* column = GetField();
    if (!column || Blank(value))
        return;
    const QVariant own = column->Value();
    const bool isDefault = DefaultValue.isValid() && !DefaultValue.isNull() && !own.isNull() &&
                           own.toString() == DefaultValue.toString();
    // A value the clerk typed is never overwritten; one this field copied follows
    // the source.
    const bool followed = follow && !own.isNull() && !FFollowed.isEmpty() && own.toString() == FFollowed;
    if (follow && !own.isNull() && own.toString() == value)
        FFollowed = value;
    if (!own.isNull() && !isDefault && !followed)
        return;
    WriteCalculated(value);
    if (follow)
        FFollowed = value;
}

void TCopyField::Calculate(bool mainRecord) {
    Calculated = true;
    if (ReadOnly || !GetField())
        return;
    TSheetData* own = SheetDataOf();
    TSheetData* source = SourceData();
    if (!own || !source || !source->DataSet() || !source->DataSet()->Active())
        return;
    const TCustomField* senior = Sheet && SeniorInFieldID ? Sheet->FindFieldByID(SeniorInFieldID) : nullptr;
    const bool ownDetail = !own->DetailFieldName.isEmpty();
    const bool sourceDetail = !source->DetailFieldName.isEmpty();
    if (!mainRecord && !(senior && senior->InFieldTypeID == fkDetailTable) && own->Empty && ownDetail) {
        FillInParallel(own, source);
        return;
    }
    if (ownDetail && own->DataSet()->IsEmpty())
        return;
    if (ownDetail && sourceDetail) {
        PairByNumber(own, source);
    } else if (sourceDetail || !ownDetail) {
        CopyInto(SourceText(source), !ownDetail);
    } else {
        IntoEveryRow(own, SourceText(source));
    }
}

void TCopyField::FillInParallel(TSheetData* own, TSheetData* source) {
    TDataSet* mine = own->DataSet();
    TDataSet* theirs = source->DataSet();
    const bool bothUnderMasters = own->Master && source->Master;
    const QString ownFilter = mine->Filtered() ? mine->Filter() : QString();
    const QString sourceFilter = theirs->Filtered() ? theirs->Filter() : QString();
    const bool scroll = own->ScrollEventsEnabled();
    own->EnableScrollEvents(false);
    {
        TQuietWalk quietSource(source);
        TDisableControls frozenOwn(*mine);
        TDisableControls frozenSource(*theirs);
        try {
            // Rows of every master are copied: neither table may hide rows meanwhile.
            if (bothUnderMasters) {
                theirs->ApplyFilter(QString());
                mine->ApplyFilter(QString());
            }
            bool ownAtEnd = mine->IsEmpty();
            mine->First();
            TDataField* seniorOfSource = theirs->FindField(QStringLiteral("SeniorDetailNum"));
            for (theirs->First(); !theirs->Eof();) {
                if (ownAtEnd) {
                    if (!mine->Append())
                        break;
                    own->NewRecordPending = false;
                    own->ApplyDefaultsToCurrentRow();
                }
                if (bothUnderMasters && seniorOfSource)
                    ForceColumnValue(mine->FindField(QStringLiteral("SeniorDetailNum")),
                                     seniorOfSource->Value());
                CopyInto(SourceText(source));
                if (!mine->CheckBrowseMode()) {
                    // A row its table refuses (the sheet has said why) is not made or
                    // keeps what it had, and the walk ends there.
                    mine->Cancel();
                    break;
                }
                if (!theirs->Next())
                    break;
                if (!ownAtEnd && !mine->Next())
                    ownAtEnd = true;
            }
            mine->CheckBrowseMode();
        } catch (const EQxError& e) {
            // A value its column cannot hold: the clerk is told, the walk ends there.
            mine->Cancel();
            ShowError(e.Message());
        }
        // The filters were read before, so they are read again; should one be refused
        // after all, the tables show every row, which hides nothing of the clerk's.
        if (bothUnderMasters) {
            theirs->ApplyFilter(sourceFilter);
            mine->ApplyFilter(ownFilter);
        }
    }
    own->Empty = mine->IsEmpty();
    own->EnableScrollEvents(scroll);
}

void TCopyField::PairByNumber(TSheetData* own, TSheetData* source) {
    TDataSet* mine = own->DataSet();
    TDataSet* theirs = source->DataSet();
    TQuietWalk quietOwn(own);
    TQuietWalk quietSource(source);
    TDisableControls frozenOwn(*mine);
    TDisableControls frozenSource(*theirs);
    try {
        TDataField* number = theirs->FindField(source->DetailFieldName);
        for (theirs->First(); !theirs->Eof();) {
            if (number && !number->IsNull() && mine->Locate(own->DetailFieldName, number->Value())) {
                CopyInto(SourceText(source));
                if (!mine->CheckBrowseMode()) {
                    // A row its table refuses (the sheet has said why) keeps what it
                    // had, and the walk ends there.
                    mine->Cancel();
                    return;
                }
            }
            if (!theirs->Next())
                break;
        }
    } catch (const EQxError& e) {
        // A value its column cannot hold: the clerk is told, the walk ends there.
        mine->Cancel();
        ShowError(e.Message());
    }
}

void TCopyField::IntoEveryRow(TSheetData* own, const QString& value) {
    TDataSet* mine = own->DataSet();
    TQuietWalk quietOwn(own);
    TDisableControls frozen(*mine);
    try {
        for (mine->First(); !mine->Eof();) {
            CopyInto(value);
            if (!mine->CheckBrowseMode()) {
                // A row its table refuses (the sheet has said why) keeps what it had,
                // and the walk ends there.
                mine->Cancel();
                return;
            }
            if (!mine->Next())
                break;
        }
    } catch (const EQxError& e) {
        // A value its column cannot hold: the clerk is told, the walk ends there.
        mine->Cancel();
        ShowError(e.Message());
    }
}
