/*
 * Carries out the clicks of a sheet's coordinate buttons: checking boundary points, drawing the
 * parcel they form, and filling linked fields from a list. The check and the preview both begin
 * with TCoordFields::Of, which finds the fields by type, and then read the table by row index so
 * that the clerk's current row does not move. After a passed check the offsets can be added to the
 * stored points. The preview draws into a map on the sheet if there is one, otherwise into a
 * window kept for the button. Changes are made only after Writable has accepted the fields.
 */
#include "utCoordButtons.h"

#include "data/utDataSet.h"
#include "data/utSheetLoaders.h"
#include "fmPreviewLand.h"
#include "gis/qxGisMap.h"
#include "gis/utCoordCheck.h"
#include "gis/utGisTopology.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controllers/utInSheet.h"
#include "sheets/controls/fmSelect.h"
#include "sheets/controls/qxButton.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/fields/utCustomField.h"
#include "sheets/fields/utFileField.h"
#include "sheets/fields/utSheetData.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QPointer>
#include <optional>

namespace {

const QColor kParcelLine(0, 0, 200);
const QColor kParcelFill(255, 255, 200);

// Preview windows by the button that opened them: one window per button at a time.
QHash<const TqxButton*, QPointer<TPreviewLandForm>>& PreviewWindows() {
    // The windows delete themselves on closing, which turns the QPointer null; an entry may
    // therefore be present and still mean that no window is open.
    static QHash<const TqxButton*, QPointer<TPreviewLandForm>> windows;
    return windows;
}

bool SameTable(const TCustomField* a, const TCustomField* b) {
    // A missing field matches nothing, so callers can pass optional fields without testing them
    // first.
    return a && b && a->InSheetPhyName.compare(b->InSheetPhyName, Qt::CaseInsensitive) == 0;
}

std::optional<double> NumberAt(const TDataSet& rows, int row, const TDataField* column) {
    if (!column)
        return std::nullopt;
    const QVariant v = rows.ValueAt(row, column->Index());
    // Blank text counts as empty, and text that is no number gives the same empty result, so
    // "12.5" is a value while "  " and "abc" are not.
    if (v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
        return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// The value of a main-table field as a number; 0 when empty or absent.
double FieldNumber(const TCustomField* field) {
    const TDataField* column = field ? field->GetField() : nullptr;
    return column && !column->IsNull() ? column->AsFloat() : 0;
}

// Whether the grid shows the Y column left of the X column.
bool YColumnFirst(const TCoordFields& f) {
    auto* grid = f.Grid ? qobject_cast<Layout::TDBGrid*>(f.Grid->Control.data()) : nullptr;
    if (!grid)
        return false;
    // X and Y must both be present by now; CheckCoord has tested them.
    const int x = grid->ViewColumnOf(f.X->InFieldName);
    const int y = grid->ViewColumnOf(f.Y->InFieldName);
    if (x < 0 || y < 0)
        return false;
    // The visual index is compared because a header's sections can be moved, which leaves their
    // logical numbers as they were.
    return grid->horizontalHeader()->visualIndex(y) < grid->horizontalHeader()->visualIndex(x);
}

bool Writable(const TCustomSheet& sheet, std::initializer_list<const TCustomField*> fields) {
    if (sheet.IsReadOnly() || !sheet.IsEditable())
        return false;
    // Absent optional fields do not stand in the way, but a field that is given and has no column
    // or data set does.
    for (const TCustomField* f : fields) {
        if (!f)
            continue;
        const TDataField* column = f->GetField();
        const TDataSet* rows = f->DataSetOf();
        if (f->ReadOnly || !column || column->ReadOnly() || !rows || !rows->CanModify())
            return false;
    }
    return true;
}

// Makes every relative point absolute and clears the offsets, all or nothing: when
// any row cannot take its new value, the rows already changed get their values back
// and the offsets stay.
void ConvertToAbsolute(const TCoordFields& f, double ox, double oy) {
    TDataSet& rows = *f.X->DataSetOf();
    TDataField& xColumn = *f.X->GetField();
    // Y is looked up in X's own data set, so that one Edit and one Post cover both values of a
    // row.
    TDataField& yColumn = rows.FieldByName(f.Y->InFieldName);
    struct TUndo {
        TBookmark Row;
        QVariant X, Y;
    };
    QList<TUndo> done;
    // The offsets with their values before, for the way back.
    QList<QPair<const TCustomField*, QVariant>> offsets;
    // An offset without a column is left out here, and the loops below then need no further test.
    for (const TCustomField* offset : {f.OffsetX, f.OffsetY})
        if (offset && offset->GetField())
            offsets << qMakePair(offset, offset->GetField()->Value());
    const TBookmark start = rows.GetBookmark();
    TDisableControls quiet(rows);
    // A row enters the undo list only after its Post succeeded, so the row that failed is dropped
    // by Cancel and the finished ones are written back, the latest first.
    auto restore = [&] {
        if (rows.State() != TDataSetState::Browse)
            rows.Cancel();
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            if (!rows.GotoBookmark(it->Row))
                continue;
            rows.Edit();
            xColumn.SetValue(it->X);
            yColumn.SetValue(it->Y);
            rows.Post();
        }
    };
    try {
        // An edit still open on the current row has to be settled before the walk, or it would mix
        // with the converted values.
        if (!rows.CheckBrowseMode())
            throw EQxError(QStringLiteral("当前行未能保存"));
        // Rows are visited by bookmark: a table sorted by a coordinate would otherwise
        // move rows under the walk as they change.
        QList<TBookmark> marks;
        for (rows.First(); !rows.Eof(); rows.Next())
            marks << rows.GetBookmark();
        for (int i = 0; i < marks.size(); ++i) {
            if (!rows.GotoBookmark(marks.at(i)))
                throw EQxError(QStringLiteral("第%1行已不存在").arg(i + 1));
            // The old values are copied before Edit, while the columns still show the stored row.
            const TUndo undo{marks.at(i), xColumn.Value(), yColumn.Value()};
            if (!rows.Edit())
                throw EQxError(QStringLiteral("第%1行不能修改").arg(i + 1));
            // With an offset of 500000, a stored 123.45 becomes 500123.45.
            xColumn.SetValue(xColumn.AsFloat() + ox);
            yColumn.SetValue(yColumn.AsFloat() + oy);
            if (!rows.Post())
                throw EQxError(QStringLiteral("第%1行未能保存").arg(i + 1));
            done << undo;
        }
        // The offsets are set to 0 because the points now include them; left in place, the next
        // check would offer to add them a second time.
        for (const auto& [offset, before] : offsets) {
            TDataSet& main = *offset->DataSetOf();
            // Both offsets may live in one data set: the first puts it into editing and the second
            // finds it there already. The Post loop works the same way, with one Post for both.
            if (main.State() == TDataSetState::Browse && !main.Edit())
                throw EQxError(QStringLiteral("控制点坐标不能修改"));
            offset->GetField()->SetValue(0);
        }
        for (const auto& [offset, before] : offsets)
            if (offset->DataSetOf()->State() != TDataSetState::Browse && !offset->DataSetOf()->Post())
                throw EQxError(QStringLiteral("控制点坐标未能保存"));
    } catch (const EQxError& e) {
        for (const auto& [offset, before] : offsets) {
            TDataSet& main = *offset->DataSetOf();
            // A data set still being edited is cancelled. One already posted gets its old value
            // back by a new edit, which is skipped when the value never changed.
            if (main.State() != TDataSetState::Browse) {
                main.Cancel();
            } else if (offset->GetField()->Value() != before && main.Edit()) {
                offset->GetField()->SetValue(before);
                main.Post();
            }
        }
        // The point rows are restored after the offsets, and the clerk's row is found again last
        // because the restoring moves the current row.
        restore();
        rows.GotoBookmark(start);
        ShowError(QStringLiteral("坐标转换失败，坐标未作修改：") + e.Message());
        return;
    }
    rows.GotoBookmark(start);
}

// The rows of the boundary as points, or nothing when a coordinate is empty.
std::optional<QList<TqxPoint>> ReadPoints(const TCoordFields& f, QStringList& kinds) {
    const TDataSet& rows = *f.X->DataSetOf();
    const TDataField* xColumn = f.X->GetField();
    const TDataField* yColumn = rows.FindField(f.Y->InFieldName);
    // A label or kind in another table has no row to go with the point.
    const TDataField* label = SameTable(f.Label, f.X) ? rows.FindField(f.Label->InFieldName) : nullptr;
    const TDataField* kind = SameTable(f.Kind, f.X) ? rows.FindField(f.Kind->InFieldName) : nullptr;
    QList<TqxPoint> points;
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const std::optional<double> x = NumberAt(rows, i, xColumn);
        const std::optional<double> y = NumberAt(rows, i, yColumn);
        // One empty coordinate gives up the whole boundary, since leaving out a corner would draw
        // a different parcel. The caller must then ignore kinds, which may be partly filled.
        if (!x || !y)
            return std::nullopt;
        TqxPoint p;
        p.X = *x;
        p.Y = *y;
        if (label)
            p.Label = rows.ValueAt(i, label->Index()).toString();
        points << p;
        // A kind is added for each point even without a kind column, so both lists keep the same
        // length and index.
        kinds << (kind ? rows.ValueAt(i, kind->Index()).toString() : QString());
    }
    return points;
}

QString TempDwgFile(const TCustomField* field) {
    if (!field)
        return QString();
    const QString name = SafeStoredName(field->GetDisplayText());
    // An empty name gives an empty path and not the path of the folder itself.
    return name.isEmpty() ? QString() : FileFieldTempFolder() + QLatin1Char('/') + name;
}

} // namespace

// For fields of the same type the first one on the sheet wins. Coordinates and control points are
// told apart by the type's number: 1 fills X or OffsetX, 2 fills Y or OffsetY. What the sheet
// lacks stays unset, so callers must test what they need.
TCoordFields TCoordFields::Of(const TCustomSheet& sheet) {
    TCoordFields f;
    QList<TCustomField*> grids;
    for (int i = 0; i < sheet.FieldCount(); ++i) {
        TCustomField* field = sheet.Field(i);
        if (!field)
            continue;
        const int info = field->InFieldTypeIntInfo;
        switch (field->InFieldTypeID) {
        case fkDetailTable:
            // Grids are only collected here, because the X field that decides between them may
            // come later in the sheet.
            if (qobject_cast<Layout::TDBGrid*>(field->Control.data()))
                grids << field;
            break;
        case fkCoordinate:
            if (info == 1 && !f.X)
                f.X = field;
            else if (info == 2 && !f.Y)
                f.Y = field;
            break;
        case fkPointLabel:
            if (!f.Label)
                f.Label = field;
            break;
        case fkPointKind:
            if (!f.Kind)
                f.Kind = field;
            break;
        case fkCoordSystem:
            if (!f.System)
                f.System = field;
            break;
        case fkControlPoint:
            if (info == 1 && !f.OffsetX)
                f.OffsetX = field;
            else if (info == 2 && !f.OffsetY)
                f.OffsetY = field;
            break;
        case fkFile:
            if (!f.DwgFile)
                f.DwgFile = field;
            break;
        default:
            break;
        }
    }
    // The grid of the points' own table; any point grid when the layout shows that
    // table through another one.
    for (TCustomField* grid : grids)
        if (f.X && grid->InFieldID == f.X->SeniorInFieldID)
            f.Grid = grid;
    if (!f.Grid && !grids.isEmpty())
        f.Grid = grids.first();
    return f;
}

void TCoordButtonActions::ButtonClick(TqxButton& button, TCustomSheet& sheet) {
    switch (button.ClickStyle) {
    case TqxButton::qxCheckCoord:
        CheckCoord(sheet);
        break;
    case TqxButton::qxPreviewLand:
        PreviewLand(button, sheet);
        break;
    case TqxButton::qxBsCustomClick:
        // A custom button is handled only under this type name; others pass without effect.
        if (button.CantonInfo()->TypeName == QLatin1String("LinkageEditBtn"))
            LinkFields(button, sheet);
        break;
    default:
        break;
    }
}

// Checks the points as stored and, on success with an offset above 0 on a writable sheet, offers
// to convert them. Nothing is written before the clerk agrees.
void TCoordButtonActions::CheckCoord(TCustomSheet& sheet) {
    const TCoordFields f = TCoordFields::Of(sheet);
    const TDataSet* rows = f.X ? f.X->DataSetOf() : nullptr;
    const TDataField* xColumn = f.X ? f.X->GetField() : nullptr;
    // Y is searched for by name in X's data set, as the rows are read in pairs from that one
    // table.
    const TDataField* yColumn = rows && f.Y ? rows->FindField(f.Y->InFieldName) : nullptr;
    if (!rows || !xColumn || !yColumn) {
        ShowWarning(QStringLiteral("表单中没有X或Y坐标字段，不能执行检查！"));
        return;
    }
    TCoordCheckInput input;
    input.SystemText = f.System ? f.System->GetDisplayText() : QString();
    input.OffsetX = FieldNumber(f.OffsetX);
    input.OffsetY = FieldNumber(f.OffsetY);
    input.YColumnFirst = YColumnFirst(f);
    // Empty coordinates are passed on as empty rather than as 0, so the check can tell a missing
    // value from a real one.
    for (int i = 0; i < rows->RecordCount(); ++i)
        input.Rows << TCoordRow{NumberAt(*rows, i, xColumn), NumberAt(*rows, i, yColumn)};
    const TCoordCheckResult result = CheckCoordinates(input);
    if (!result.Passed()) {
        ShowError(result.Text());
        return;
    }
    // With both offsets at 0 the points are taken as they are, and the clerk just hears that the
    // check passed.
    const bool offsets = input.OffsetX > 0 || input.OffsetY > 0;
    // A sheet that cannot be changed is only checked: there is nothing to convert into.
    const bool convertible = offsets && Writable(sheet, {f.X, f.Y, f.OffsetX, f.OffsetY}) &&
                             !rows->FieldByName(f.Y->InFieldName).ReadOnly();
    if (!convertible) {
        ShowInfo(QStringLiteral("坐标检查通过"));
        return;
    }
    if (Prompter().Message(TMsgKind::Confirmation,
                           QStringLiteral("坐标检查通过，系统将自动把相对坐标转换为绝对坐标，\r\n是否继续？"),
                           TMsgButtons::YesNo) != TMsgResult::Yes)
        return;
    ConvertToAbsolute(f, input.OffsetX, input.OffsetY);
}

// Draws the parcel on the sheet's own map or in the button's window. Missing fields, separate
// tables, fewer than three points and empty coordinates each end it with a warning, while doubts
// about the shape are only reported and the drawing goes on.
void TCoordButtonActions::PreviewLand(TqxButton& button, TCustomSheet& sheet) {
    const TCoordFields f = TCoordFields::Of(sheet);
    if (!f.X || !f.Y || !f.X->DataSetOf() || !f.X->GetField()) {
        ShowWarning(QStringLiteral("表单中没有X或Y坐标字段，不能生成预览图形！"));
        return;
    }
    if (!SameTable(f.X, f.Y) || !f.X->DataSetOf()->FindField(f.Y->InFieldName)) {
        ShowWarning(QStringLiteral("X、Y坐标字段不在同一个明细表中，\r\n不能生成预览图形！"));
        return;
    }
    // Three points are the fewest that enclose an area.
    if (f.X->DataSetOf()->RecordCount() < 3) {
        ShowWarning(QStringLiteral("点数小于３，无法生成面状图形"));
        return;
    }
    TqxGisMapControl* map = LayoutMap(sheet);
    if (map)
        map->Clear();
    QStringList kinds;
    const std::optional<QList<TqxPoint>> points = ReadPoints(f, kinds);
    if (!points) {
        ShowWarning(QStringLiteral("明细表中坐标字段为空!请检查重试。"));
        return;
    }
    // Without a kind field all points form one ring starting at index 0.
    const QList<int> starts = f.Kind ? RingStartsFromKinds(kinds) : QList<int>{0};
    // The clerk sees the parcel either way; what is wrong with its shape is said first.
    if (const QStringList problems = CheckRings(*points, starts); !problems.isEmpty())
        ShowWarning(QStringLiteral("界址点坐标有以下问题，请检查：\r\n") +
                    problems.join(QStringLiteral("\r\n")));
    if (map) {
        AddParcel(*map, *points, starts);
        map->FullExtent();
        return;
    }
    // This refers to the entry inside the hash, so assigning to it registers the new window. It is
    // good only as long as the hash is not changed.
    QPointer<TPreviewLandForm>& window = PreviewWindows()[&button];
    if (!window) {
        window = new TPreviewLandForm;
        // The window has its own task-bar button, so it has no parent; it goes with
        // the button that opened it.
        QObject::connect(&button, &QObject::destroyed, window.data(), &QWidget::close);
        // The address serves only as a key and is not followed, as the button is already being
        // destroyed. Removing the entry keeps a later button at the same address from finding it,
        // and removing a missing key does nothing.
        QObject::connect(&button, &QObject::destroyed, [key = &button] { PreviewWindows().remove(key); });
    }
    // A window that is already open is used again, and without clearing it the new parcel would be
    // laid over the old one.
    window->Map()->Clear();
    window->SetDwgFile(TempDwgFile(f.DwgFile));
    AddParcel(*window->Map(), *points, starts);
    window->show();
    // A window that was already visible gets no show event, so the new drawing has to be fitted
    // here as well.
    window->Map()->FullExtent();
    window->raise();
    window->activateWindow();
}

// Fills the fields named in CantonList with one path of a tree, top level first. The names are
// separated by semicolons, and empty parts are skipped, so "A;B;" means two fields.
void TCoordButtonActions::LinkFields(TqxButton& button, TCustomSheet& sheet) {
    const TqxCantonInfo& info = *button.CantonInfo();
    QList<TCustomField*> fields;
    for (const QString& entry : info.CantonList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString name = entry.trimmed();
        const int index = sheet.FieldIndexByName(name);
        if (index < 0) {
            ShowWarning(QStringLiteral("表单中没有字段“%1”，不能完成字段联动！").arg(name));
            return;
        }
        fields << sheet.Field(index);
    }
    if (fields.isEmpty())
        return;
    // All fields are tested before the dialog opens, so the clerk is not asked for a choice that
    // could not be stored.
    for (const TCustomField* field : fields)
        if (!Writable(sheet, {field}))
            return;
    QString table;
    for (const QString& entry : info.Param.split(QLatin1Char('&'))) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // Param holds name=value pairs joined by "&": "srctab=T1&x=2" gives the table T1. If the
        // name occurs twice, the last one counts.
        if (eq > 0 && entry.left(eq).trimmed().compare(QLatin1String("srctab"), Qt::CaseInsensitive) == 0)
            table = entry.mid(eq + 1).trimmed();
    }
    TSelectForm form(QApplication::activeWindow());
    // The ancestors are needed in the result, since each of them fills a field of its own.
    form.SetWithAncestors(true);
    if (TDataSetPtr rows = LoadListTable(table))
        form.Load(*rows);
    if (form.exec() != QDialog::Accepted)
        return;
    // The chosen entry comes first, its ancestors after it: the first field takes the
    // top level.
    const QStringList values = form.Result().split(QLatin1Char(';'));
    const int count = int(values.size());
    // The choice must lie exactly as deep as there are fields: with three fields, an entry of the
    // second level gives two values and is refused before anything is edited.
    if (count != fields.size()) {
        ShowWarning(QStringLiteral("请选择第%1级的项目！").arg(fields.size()));
        return;
    }
    QList<TDataSet*> edited;
    try {
        for (int i = 0; i < count; ++i) {
            TDataSet* rows = fields.at(i)->DataSetOf();
            // Fields may share a data set, which is put into editing once and posted once after
            // all its values are in.
            if (!edited.contains(rows)) {
                rows->Edit();
                edited << rows;
            }
            // Read from the back: for "c;b;a" and three fields, the first gets a, the second b and
            // the third c.
            fields.at(i)->GetField()->SetValue(values.at(count - 1 - i));
        }
        for (TDataSet* rows : edited)
            if (!rows->Post())
                throw EQxError(QStringLiteral("数据未能保存"));
    } catch (const EQxError& e) {
        for (TDataSet* rows : edited)
            if (rows->State() != TDataSetState::Browse)
                rows->Cancel();
        ShowError(e.Message());
    }
}

TPreviewLandForm* TCoordButtonActions::PreviewWindow(const TqxButton& button) {
    // value() adds no entry for an unknown button; the result is null when no window was opened or
    // it has been closed.
    return PreviewWindows().value(&button);
}

TqxGisMapControl* TCoordButtonActions::LayoutMap(const TCustomSheet& sheet) {
    if (!sheet.Host)
        return nullptr;
    // The search covers nested widgets too, and the first map found is used.
    for (QWidget* w : sheet.Host->findChildren<QWidget*>())
        if (auto* map = qobject_cast<TqxGisMapControl*>(w))
            return map;
    return nullptr;
}

// Adds one layer holding the whole parcel as a single closed line, so that holes are cut from the
// area of the same object. Earlier layers stay, so callers clear the map first.
void AddParcel(TqxGisMapControl& map, const QList<TqxPoint>& points, const QList<int>& ringStarts) {
    TqxGisLayer* layer = map.AddLayer(kParcelLine, 1, Qt::SolidLine, kParcelFill);
    auto line = std::make_unique<TqxPLine>();
    line->Points = points;
    line->Closed = true;
    const QList<bool> holes = HoleRings(points, ringStarts);
    for (int i = 0; i < ringStarts.size(); ++i)
        line->Rings << TqxRing{ringStarts.at(i), holes.value(i)};
    // The line is handed over last because adding it makes the map compute the area shown in the
    // status bar.
    layer->Add(std::move(line));
}
