/*
 * Turns stored grid properties into the settings of a table view and lays the stored columns over
 * the model the view holds. ApplyProperty takes one property per call and fills Columns, Options,
 * fonts and colours; LayoutLoaded then copies the columns into a placeholder model that has titles
 * but no rows. ApplyColumns finds each stored column in the current model by field name, and
 * compares that model with the placeholder to tell whether a table is bound. Widths, order and
 * hidden state belong to the header sections, so it has to run again after another model is set.
 */
#include "qxDBGrid.h"

#include "platform/utLayoutGraphics.h"
#include "sheets/controls/qxStdControls.h"

#include <QHeaderView>
#include <algorithm>

namespace {

bool Is(const TStreamProperty& p, const char* name) {
    return p.Name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// Maps an option name to its bit by its place in the list, so the names must keep the order of
// TGridOption: dgTabs at index 7 gives 1 << 7 = 128. An unknown name gives 0, which changes
// nothing when it is ORed into Options.
int OptionBit(const QString& name) {
    static const char* const names[] = {
        "dgEditing",       "dgAlwaysShowEditor", "dgTitles",     "dgIndicator", "dgColumnResize",
        "dgColLines",      "dgRowLines",         "dgTabs",       "dgRowSelect", "dgAlwaysShowSelection",
        "dgConfirmDelete", "dgCancelOnExit",     "dgMultiSelect"};
    for (int i = 0; i < int(std::size(names)); ++i)
        if (name.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return 1 << i;
    return 0;
}

} // namespace

namespace Layout {

TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), TLayoutControl(this), FPlaceholder(new QStandardItemModel(this)) {
    // A view does not own its model. The placeholder is a child of the grid, so it outlives being
    // replaced and ApplyColumns can still compare against it.
    setModel(FPlaceholder);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(false);
    setWordWrap(false);
    ApplyOptions();
}

bool TDBGrid::ApplyProperty(const TStreamProperty& p, TLayoutLoadContext& context) {
    if (Is(p, "Columns")) {
        Columns.clear();
        for (const TStreamCollectionItem& item : p.Value.CollectionItems) {
            TDBGridColumn column;
            if (const TStreamValue* v = item.Property(QStringLiteral("FieldName")))
                column.FieldName = v->ToString();
            // The field name serves as the title when no Title.Caption is stored, so this must
            // come before the caption is read.
            column.TitleCaption = column.FieldName;
            if (const TStreamValue* v = item.Property(QStringLiteral("Title.Caption")))
                column.TitleCaption = v->ToString();
            // A Width left at -1 keeps the view's own width, because ApplyColumns sets only widths
            // of 0 and above.
            if (const TStreamValue* v = item.Property(QStringLiteral("Width")))
                column.Width = BoundedInt(*v, 0, 10000, -1);
            if (const TStreamValue* v = item.Property(QStringLiteral("ReadOnly")))
                column.ReadOnly = v->ToBool(false);
            if (const TStreamValue* v = item.Property(QStringLiteral("Visible")))
                column.Visible = v->ToBool(true);
            if (const TStreamValue* v = item.Property(QStringLiteral("PickList.Strings")))
                column.PickList = v->ToStrings();
            if (const TStreamValue* v = item.Property(QStringLiteral("Alignment")))
                column.Alignment = HorizontalAlignment(*v, Qt::AlignLeft);
            if (const TStreamValue* v = item.Property(QStringLiteral("Title.Alignment")))
                column.TitleAlignment = HorizontalAlignment(*v, Qt::AlignLeft);
            Columns.push_back(column);
        }
    } else if (Is(p, "Options")) {
        // The stored set replaces the defaults as a whole: an option it does not name goes off,
        // even one that is on in a new grid.
        Options = 0;
        for (const QString& name : p.Value.Names)
            Options |= OptionBit(name);
        ApplyOptions();
    } else if (Is(p, "ReadOnly")) {
        // Goes through the setter because the edit triggers must change together with the flag.
        SetReadOnly(p.Value.ToBool(false));
    } else if (p.Name.startsWith(QLatin1String("TitleFont."), Qt::CaseInsensitive)) {
        LayoutGraphics::TFontProps props;
        // Starting from the header's current font lets the TitleFont properties add up, since each
        // call brings just one of them. The prefix is 10 characters long, so "TitleFont.Name" is
        // passed on as "Name".
        props.Font = horizontalHeader()->font();
        if (LayoutGraphics::ApplyFontProperty(p.Name.mid(10), p.Value, props)) {
            horizontalHeader()->setFont(props.Font);
            if (props.ColorSet) {
                QPalette palette = horizontalHeader()->palette();
                palette.setColor(QPalette::ButtonText, props.Color);
                palette.setColor(QPalette::WindowText, props.Color);
                horizontalHeader()->setPalette(palette);
            }
        }
    } else if (Is(p, "FixedColor")) {
        qint64 color = 0;
        // A value that yields no valid colour leaves both headers as they are, but the property
        // still counts as handled.
        if (LayoutGraphics::ColorValue(p.Value, color) && LayoutGraphics::ToQColor(color).isValid()) {
            for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
                QPalette palette = header->palette();
                palette.setColor(QPalette::Button, LayoutGraphics::ToQColor(color));
                header->setPalette(palette);
            }
        }
    } else if (Is(p, "DefaultRowHeight")) {
        const qint64 h = p.Value.ToInt(0);
        if (h > 4 && h < 500)
            verticalHeader()->setDefaultSectionSize(int(h));
    } else if (Is(p, "DefaultDrawing") || Is(p, "BorderStyle") || Is(p, "ImeMode")) {
    } else {
        return TLayoutControl::ApplyProperty(p, context);
    }
    return true;
}

// Each setting is written for both the on and the off case, so this can run again whenever Options
// changes.
void TDBGrid::ApplyOptions() {
    horizontalHeader()->setVisible(Options & dgTitles);
    // The indicator column: a narrow empty column before the rows.
    verticalHeader()->setVisible(Options & dgIndicator);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(12);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The view has a single switch for its grid lines, so either of the two options turns on both
    // directions.
    setShowGrid(Options & (dgColLines | dgRowLines));
    setSelectionBehavior((Options & dgRowSelect) ? QAbstractItemView::SelectRows
                                                 : QAbstractItemView::SelectItems);
    setSelectionMode((Options & dgMultiSelect) ? QAbstractItemView::ExtendedSelection
                                               : QAbstractItemView::SingleSelection);
    // Set for the header as a whole, the mode also holds for columns that a later model brings.
    horizontalHeader()->setSectionResizeMode((Options & dgColumnResize) ? QHeaderView::Interactive
                                                                        : QHeaderView::Fixed);
    setTabKeyNavigation(Options & dgTabs);
}

void TDBGrid::LayoutLoaded(TLayoutLoadContext&) {
    // Row height follows the grid's font, so it is worked out here, once the font properties are
    // in. A font height of 16 gives rows of 19 and a header at least 21 high.
    const int rowHeight = QFontMetrics(font()).height() + 3;
    verticalHeader()->setMinimumSectionSize(qMin(rowHeight, 8));
    verticalHeader()->setDefaultSectionSize(rowHeight);
    horizontalHeader()->setMinimumHeight(rowHeight + 2);
    // The columns must exist first: the model rejects header data for a section it does not have.
    FPlaceholder->setColumnCount(int(Columns.size()));
    for (int i = 0; i < int(Columns.size()); ++i) {
        FPlaceholder->setHeaderData(i, Qt::Horizontal, Columns[size_t(i)].FieldName, FieldNameRole);
        FPlaceholder->setHeaderData(i, Qt::Horizontal, Columns[size_t(i)].TitleCaption, Qt::DisplayRole);
    }
    ApplyColumns();
}

// Returns the model's column index, which stays the same when the user or ApplyColumns moves
// sections. The header text is consulted only for a column without a field name, and the first
// match wins.
int TDBGrid::ViewColumnOf(const QString& fieldName) const {
    QAbstractItemModel* m = model();
    if (!m)
        return -1;
    for (int i = 0; i < m->columnCount(); ++i) {
        QVariant name = m->headerData(i, Qt::Horizontal, FieldNameRole);
        if (!name.isValid())
            name = m->headerData(i, Qt::Horizontal, Qt::DisplayRole);
        if (name.toString().compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

void TDBGrid::SetReadOnly(bool readOnly) {
    ReadOnly = readOnly;
    setEditTriggers(ReadOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

void TDBGrid::ApplyColumns() {
    QAbstractItemModel* m = model();
    if (!m)
        return;
    if (m != FPlaceholder && !Columns.empty()) {
        // A bound table: the stored columns only, in the stored order.
        QHeaderView* header = horizontalHeader();
        // Counts the stored columns found so far; one the model lacks takes no place. With model
        // columns A, B, C and stored C, A, moving C from 2 to 0 gives C, A, B; A is then already
        // at 1, and B is hidden below.
        int place = 0;
        for (const TDBGridColumn& column : Columns) {
            const int at = ViewColumnOf(column.FieldName);
            if (at < 0)
                continue;
            const int visual = header->visualIndex(at);
            if (visual != place)
                header->moveSection(visual, place);
            ++place;
        }
        // This must precede the last loop. A column known only by its header text has an empty
        // name here and gets hidden, and the last loop then sets its visibility from the stored
        // column.
        for (int i = 0; i < m->columnCount(); ++i) {
            const QString name = m->headerData(i, Qt::Horizontal, FieldNameRole).toString();
            const bool listed =
                std::any_of(Columns.cbegin(), Columns.cend(), [&name](const TDBGridColumn& c) {
                    return c.FieldName.compare(name, Qt::CaseInsensitive) == 0;
                });
            if (!listed)
                setColumnHidden(i, true);
        }
    }
    for (int i = 0; i < int(Columns.size()); ++i) {
        const TDBGridColumn& column = Columns[size_t(i)];
        int at = ViewColumnOf(column.FieldName);
        if (at < 0 && m == FPlaceholder)
            at = i;
        if (at < 0)
            continue;
        // Only the placeholder's header data is written; a bound model belongs to the binding side
        // and keeps its own title alignment.
        if (m == FPlaceholder)
            m->setHeaderData(at, Qt::Horizontal, int(column.TitleAlignment | Qt::AlignVCenter),
                             Qt::TextAlignmentRole);
        if (column.Width >= 0)
            setColumnWidth(at, column.Width);
        setColumnHidden(at, !column.Visible);
    }
}

} // namespace Layout
