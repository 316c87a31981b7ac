/*
 * Keeps a combo box in step with two data sources: one holds the edited record, the other supplies
 * the rows to choose from. List changes rebuild the model and then reselect the row, while changes
 * of the record just reselect it. A user's choice goes the other way, from the row's key through
 * BeginEdit() into the field. FShowing is raised while the link itself changes the box, so that
 * such changes are not taken for a choice.
 */
#include "utLookupComboLink.h"

#include "data/utDataSource.h"
#include "platform/qxError.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>
#include <QTableView>

namespace {
const char* const kLinkProperty = "qxLookupComboLink";
}

// The combo box owns the link and the link owns the model, so deleting the box takes both along.
TLookupComboLink::TLookupComboLink(QComboBox* combo)
    : QObject(combo), FCombo(combo), FModel(new QStandardItemModel(this)) {
    // Stored as a plain QObject pointer, which Of() casts back; a combo box without a link yields
    // null there.
    combo->setProperty(kLinkProperty, QVariant::fromValue(static_cast<QObject*>(this)));
    combo->installEventFilter(this);
    auto* view = new QTableView(combo);
    view->horizontalHeader()->setVisible(false);
    view->verticalHeader()->setVisible(false);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    combo->setModel(FModel);
    combo->setView(view);
    connect(combo, &QComboBox::activated, this, [this](int row) {
        if (!FShowing)
            Choose(row);
    });
}

TLookupComboLink* TLookupComboLink::Of(const QWidget* combo) {
    if (!combo)
        return nullptr;
    return qobject_cast<TLookupComboLink*>(combo->property(kLinkProperty).value<QObject*>());
}

void TLookupComboLink::SetData(TDataSource* source, const QString& fieldName) {
    // The old source may live on, and its signals would otherwise keep driving this link.
    for (const auto& c : FSourceConnections)
        disconnect(c);
    FSourceConnections.clear();
    FSource = source;
    FFieldName = fieldName;
    if (source) {
        auto show = [this] {
            ShowValue();
        };
        FSourceConnections << connect(source, &TDataSource::ActiveChanged, this, show);
        FSourceConnections << connect(source, &TDataSource::DataSetChanged, this, show);
        FSourceConnections << connect(source, &TDataSource::DataSetScrolled, this, show);
        FSourceConnections << connect(source, &TDataSource::RecordChanged, this, show);
        // A change of state or layout can alter whether the field may be edited but need not move
        // the selection, so the value is not looked up again.
        FSourceConnections << connect(source, &TDataSource::StateChanged, this, [this] { UpdateReadOnly(); });
        FSourceConnections << connect(source, &TDataSource::LayoutChanged, this,
                                      [this] { UpdateReadOnly(); });
    }
    ShowValue();
    UpdateReadOnly();
}

void TLookupComboLink::SetList(TDataSource* list, const QString& keyField, const QStringList& listFields,
                               int listFieldIndex, const QList<int>& widths) {
    for (const auto& c : FListConnections)
        disconnect(c);
    FListConnections.clear();
    FList = list;
    FKeyField = keyField;
    FListFields = listFields;
    FListFieldIndex = listFieldIndex;
    FWidths = widths;
    if (list) {
        auto rebuild = [this] {
            Rebuild();
        };
        FListConnections << connect(list, &TDataSource::ActiveChanged, this, rebuild);
        FListConnections << connect(list, &TDataSource::DataSetChanged, this, rebuild);
    }
    Rebuild();
}

// Looked up afresh on each call instead of being kept, since the data set behind the source can be
// closed or exchanged. Callers must expect null.
TDataField* TLookupComboLink::Field() const {
    if (!FSource || !FSource->DataSet() || !FSource->DataSet()->Active())
        return nullptr;
    return FSource->DataSet()->FindField(FFieldName);
}

int TLookupComboLink::ItemCount() const {
    return FModel->rowCount();
}

QVariant TLookupComboLink::KeyAt(int row) const {
    QStandardItem* item = FModel->item(row, 0);
    return item ? item->data(Qt::UserRole) : QVariant();
}

void TLookupComboLink::Rebuild() {
    if (!FCombo)
        return;
    FShowing = true;
    FModel->clear();
    // clear() drops the columns as well, so their number has to be set again even when no rows
    // follow.
    FModel->setColumnCount(int(FListFields.size()));
    TDataSet* ds = FList ? FList->DataSet() : nullptr;
    if (ds && ds->Active()) {
        const TDataField* key = ds->FindField(FKeyField);
        QList<int> columns;
        for (const QString& name : FListFields) {
            const TDataField* f = ds->FindField(name);
            // A list field the data set lacks keeps its place as an empty column, so the widths
            // and the list field index still match.
            columns << (f ? f->Index() : -1);
        }
        for (int row = 0; row < ds->RecordCount(); ++row) {
            QList<QStandardItem*> items;
            for (int c : columns)
                items << new QStandardItem(c < 0 ? QString() : ds->ValueAt(row, c).toString());
            // The key sits on the first item of the row, so a row needs one even when there are no
            // list fields.
            if (items.isEmpty())
                items << new QStandardItem();
            items.first()->setData(key ? ds->ValueAt(row, key->Index()) : QVariant(), Qt::UserRole);
            FModel->appendRow(items);
        }
    }
    // Keeps the column within the list fields: index 5 with three fields gives 2, and with no
    // fields it gives 0.
    FCombo->setModelColumn(qBound(0, FListFieldIndex, qMax(0, int(FListFields.size()) - 1)));
    // The drop-down shows every list field at its display width.
    if (auto* view = qobject_cast<QTableView*>(FCombo->view())) {
        const QFontMetrics metrics(FCombo->font());
        FListWidth = 0;
        for (int c = 0; c < FListFields.size(); ++c) {
            // A column without a given width counts as 10 characters, measured as a run of "S" in
            // the combo box's font.
            const int width = metrics.horizontalAdvance(QString(FWidths.value(c, 10), u'S'));
            view->setColumnWidth(c, width);
            FListWidth += width;
        }
        FListWidth += metrics.averageCharWidth();
        // The drop-down is widened just when the box is narrower than the list; 0 removes a
        // minimum set by an earlier rebuild.
        view->setMinimumWidth(FCombo->width() < FListWidth ? FListWidth : 0);
    }
    FShowing = false;
    // Refilling the model lost the current row, so it is looked up again from the field.
    ShowValue();
}

void TLookupComboLink::ShowValue() {
    if (!FCombo)
        return;
    FShowing = true;
    // Stays -1, which leaves the box without a selection, when the field is missing or null or its
    // value is not in the list. Of several rows with the same key the first is taken.
    int at = -1;
    if (TDataField* f = Field(); f && !f->IsNull())
        for (int row = 0; row < FModel->rowCount() && at < 0; ++row)
            if (CompareValues(KeyAt(row), f->Value()) == 0)
                at = row;
    FCombo->setCurrentIndex(at);
    FShowing = false;
}

void TLookupComboLink::UpdateReadOnly() {
    if (!FCombo)
        return;
    TDataField* f = Field();
    FCombo->setEnabled(f && !f->ReadOnly() && f->DataSet().CanModify());
}

// Makes sure the record is being edited. A data set already in Edit or Insert state is left as it
// is, so changes made so far stay in the same edit.
bool TLookupComboLink::BeginEdit() {
    TDataField* f = Field();
    if (!f || f->ReadOnly())
        return false;
    TDataSet& ds = f->DataSet();
    if (ds.State() == TDataSetState::Edit || ds.State() == TDataSetState::Insert)
        return true;
    if (!ds.CanModify())
        return false;
    try {
        return ds.Edit();
    } catch (const EQxError&) {
        return false;
    }
}

bool TLookupComboLink::Store(const QVariant& value) {
    if (!BeginEdit()) {
        // By now the box shows the row the user picked, so a refused edit must put the stored
        // value back. The same holds when SetValue() throws.
        ShowValue();
        return false;
    }
    try {
        Field()->SetValue(value);
    } catch (const EQxError&) {
        ShowValue();
        return false;
    }
    return true;
}

bool TLookupComboLink::Choose(int row) {
    if (row < 0 || row >= FModel->rowCount())
        return false;
    // The key is copied out of the model before the edit starts, so signals that rebuild the list
    // meanwhile do not affect it.
    return Store(KeyAt(row));
}

void TLookupComboLink::ClearValue() {
    Store(QVariant());
}

bool TLookupComboLink::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FCombo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        ClearValue();
        // The key press is consumed even when the value could not be cleared, so the combo box
        // does not handle it as well.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
