/*
 * Binds data-aware layout widgets to a TDataSource and keeps each one in step with it.
 * SetControlDataSource records the source in the widget's TLayoutDataLink, then chooses by widget
 * class: a grid gets a TSheetGridModel, pictures, control grids and navigators get a link object
 * from this unit, and single-field editors get a TFieldDataLink. The link objects made here are
 * children of their widget and are found again there, so binding a second time redirects the
 * existing link. SetControlDisplaySource is the read-only counterpart for edits and memos. The
 * remaining functions read or change the recorded source and field name, or reach the grid's
 * model.
 */
#include "utControlBinding.h"

#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controls/qxDBControls.h"
#include "sheets/controls/qxDBGrid.h"
#include "sheets/controls/qxDBNavigator.h"
#include "sheets/controls/utDataLink.h"
#include "sheets/controls/utSheetGridModel.h"

#include <QBuffer>
#include <QHeaderView>
#include <QImage>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <functional>

namespace {

// Points a link at a source: the old connections go, and refresh runs whenever the
// source is opened or closed, gets other rows or moves. Callers add what else they
// follow; an empty source leaves nothing connected.
void FollowSource(QList<QMetaObject::Connection>& connections, TDataSource* source, QObject* receiver,
                  const std::function<void()>& refresh) {
    // Without this, a control bound a second time would still react to its former source, and
    // binding twice to the same source would run refresh twice per signal.
    for (const auto& c : connections)
        QObject::disconnect(c);
    connections.clear();
    if (!source)
        return;
    // The receiver is the connection's context object: Qt drops the connection when it is
    // destroyed, so a refresh that captured it cannot run afterwards.
    connections << QObject::connect(source, &TDataSource::ActiveChanged, receiver, refresh);
    connections << QObject::connect(source, &TDataSource::DataSetChanged, receiver, refresh);
    connections << QObject::connect(source, &TDataSource::DataSetScrolled, receiver, refresh);
}

// Shows a blob column as the picture of a TDBImage and stores a pasted picture.
class TImageDataLink : public QObject {
public:
    // The image is the parent, so the link is destroyed along with it and the plain FImage pointer
    // needs no guard. It is also how ChildOfType finds the link again.
    explicit TImageDataLink(Layout::TDBImage* image) : QObject(image), FImage(image) {
        connect(image, &Layout::TDBImage::PictureChanged, this, [this] { PictureEdited(); });
    }

    void SetSource(TDataSource* source) {
        FSource = source;
        // Has to come before the RecordChanged connection below, because it empties FConnections.
        // Added to the same list, that connection is dropped together with the others at the next
        // SetSource.
        FollowSource(FConnections, source, this, [this] { ShowValue(); });
        if (source) {
            // A null field is taken as a change of the whole record; otherwise only the shown
            // column matters. FStoring mutes the signal caused by PictureEdited, which would
            // reload a picture that is just being stored.
            FConnections << connect(source, &TDataSource::RecordChanged, this, [this](TDataField* field) {
                if (!FStoring && (!field || field == Field()))
                    ShowValue();
            });
        }
        ShowValue();
    }

    // The field is looked up by name at each call and not kept, so a data set that was reopened or
    // a changed DataField needs no new binding. The result is null while there is no source, no
    // data set or a closed one.
    TDataField* Field() const {
        if (!FSource || !FSource->DataSet() || !FSource->DataSet()->Active())
            return nullptr;
        return FSource->DataSet()->FindField(FImage->DataLink()->DataField);
    }

    void ShowValue() {
        // PictureEdited returns at once while this is set, so a picture put in place by SetPicture
        // is not taken for a pasted one and written back to the record.
        FShowing = true;
        // Stays a null image when the field is missing, null or holds bytes that cannot be
        // decoded. It is handed over all the same, so the previous record's picture does not
        // remain on screen.
        QImage picture;
        if (TDataField* f = Field(); f && !f->IsNull())
            picture.loadFromData(f->AsBytes());
        FImage->SetPicture(picture);
        FShowing = false;
    }

private:
    void PictureEdited() {
        if (FShowing)
            return;
        TDataField* f = Field();
        // The column cannot take the picture, so the stored one is shown again and the control
        // does not display something the record lacks.
        if (!f || f->ReadOnly() || !f->DataSet().CanModify()) {
            ShowValue();
            return;
        }
        // Stays empty when the picture was cleared, and empty bytes are stored as a null value
        // further down, not as a zero-length blob.
        QByteArray bytes;
        if (!FImage->Picture().isNull()) {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            FImage->Picture().save(&buffer, "BMP");
        }
        // Set before Edit as well as SetValue, so a RecordChanged raised by either does not run
        // ShowValue in the middle of the store.
        FStoring = true;
        try {
            if (f->DataSet().Edit())
                f->SetValue(bytes.isEmpty() ? QVariant() : QVariant(bytes));
        } catch (const EQxError& e) {
            ShowError(e.Message());
        }
        FStoring = false;
    }

    Layout::TDBImage* FImage;
    QPointer<TDataSource> FSource;
    bool FShowing = false;
    bool FStoring = false;
    QList<QMetaObject::Connection> FConnections;
};

// The records of a DB control grid: how many, which is current, what each shows, and
// the cursor moved when the clerk picks another record's panel.
class TCtrlGridLink : public QObject {
public:
    // Both callbacks capture this link. Text supplies what a record's panel shows, and Select is
    // called with the row of the panel picked.
    explicit TCtrlGridLink(Layout::TDBCtrlGrid* grid) : QObject(grid), FGrid(grid) {
        grid->SetRecordAccess([this](int row, const QString& name) { return Text(row, name); },
                              [this](int row) { Select(row); });
    }

    void SetSource(TDataSource* source) {
        FSource = source;
        FollowSource(FConnections, source, this, [this] { Update(); });
        if (source)
            FConnections << connect(source, &TDataSource::RecordChanged, this, [this] { Update(); });
        Update();
    }

private:
    TDataSet* DataSet() const {
        return FSource && FSource->DataSet() && FSource->DataSet()->Active() ? FSource->DataSet() : nullptr;
    }

    // Rows count from 0. Without an open data set the grid is told of 0 records and current row
    // -1, which empties it.
    void Update() {
        TDataSet* ds = DataSet();
        FGrid->SetRecords(ds ? ds->RecordCount() : 0, ds ? ds->CurrentIndex() : -1);
    }

    // Reads the given row through ValueAt without moving the cursor, so many records can be drawn
    // while one stays current. An unknown column or a row outside 0 to RecordCount - 1 gives an
    // empty text.
    QString Text(int row, const QString& name) const {
        TDataSet* ds = DataSet();
        TDataField* field = ds ? ds->FindField(name) : nullptr;
        if (!field || row < 0 || row >= ds->RecordCount())
            return QString();
        return field->FormatValue(ds->ValueAt(row, field->Index()));
    }

    // Panel rows count from 0 and record numbers from 1, so picking row 4 goes to record 5.
    void Select(int row) {
        TDataSet* ds = DataSet();
        if (!ds)
            return;
        try {
            // Leaving the record posts what was typed; a refused post keeps it current.
            ds->SetRecNo(row + 1);
        } catch (const EQxError& e) {
            ShowError(e.Message());
        }
        // Needed after a failure too: it sets the grid's current panel back to the record the data
        // set is really on.
        Update();
    }

    Layout::TDBCtrlGrid* FGrid;
    QPointer<TDataSource> FSource;
    QList<QMetaObject::Connection> FConnections;
};

// The buttons of a navigator acting on its table.
class TNavigatorLink : public QObject {
public:
    explicit TNavigatorLink(Layout::TDBNavigator* navigator) : QObject(navigator), FNavigator(navigator) {
        connect(navigator, &Layout::TDBNavigator::Clicked, this,
                [this](Layout::TNavigateBtn button) { Click(button); });
    }

    void SetSource(TDataSource* source) {
        FSource = source;
        FollowSource(FConnections, source, this, [this] { UpdateButtons(); });
        if (source)
            FConnections << connect(source, &TDataSource::StateChanged, this, [this] { UpdateButtons(); });
        UpdateButtons();
    }

private:
    // A closed data set is reported as null, so callers need a single check before they use it.
    TDataSet* DataSet() const {
        return FSource && FSource->DataSet() && FSource->DataSet()->Active() ? FSource->DataSet() : nullptr;
    }

    void Click(Layout::TNavigateBtn button) {
        TDataSet* ds = DataSet();
        if (!ds)
            return;
        try {
            switch (button) {
            case Layout::nbFirst:
                ds->First();
                break;
            case Layout::nbPrior:
                ds->Prior();
                break;
            case Layout::nbNext:
                ds->Next();
                break;
            case Layout::nbLast:
                ds->Last();
                break;
            case Layout::nbInsert:
                // New rows get the next number and are kept in number order: the
                // new row goes where it will stay, at the end.
                ds->Append();
                break;
            case Layout::nbDelete:
                // With ConfirmDelete off the question is skipped and the row is deleted at once;
                // with it on, any answer but Ok leaves the record alone.
                if (!FNavigator->ConfirmDelete ||
                    Prompter().Message(TMsgKind::Confirmation, QStringLiteral("删除记录吗?"),
                                       TMsgButtons::OkCancel) == TMsgResult::Ok)
                    ds->Delete();
                break;
            case Layout::nbEdit:
                ds->Edit();
                break;
            case Layout::nbPost:
                ds->Post();
                break;
            case Layout::nbCancel:
                ds->Cancel();
                break;
            case Layout::nbRefresh:
                break;
            }
        } catch (const EQxError& e) {
            ShowError(e.Message());
        }
        // Runs after an error as well, since a failed action may still have left the data set in
        // another state or on another row.
        UpdateButtons();
    }

    // Derives each button from the state and position of the data set. With 3 records, row 0
    // enables only Next and Last of the four moves (0 < 2), and row 2 only First and Prior. A
    // single record, or row -1, disables all four.
    void UpdateButtons() {
        TDataSet* ds = DataSet();
        const bool active = ds != nullptr;
        // A new row counts as editing, so Post and Cancel are enabled for it while Edit is not.
        const bool editing =
            active && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
        const bool canModify = active && ds->CanModify();
        const bool empty = !active || ds->IsEmpty();
        const int row = active ? ds->CurrentIndex() : -1;
        const int count = active ? ds->RecordCount() : 0;
        auto set = [this](Layout::TNavigateBtn b, bool on) {
            // Button may give null for a button; that one is skipped.
            if (QToolButton* button = FNavigator->Button(b))
                button->setEnabled(on);
        };
        set(Layout::nbFirst, active && row > 0);
        set(Layout::nbPrior, active && row > 0);
        set(Layout::nbNext, active && row >= 0 && row < count - 1);
        set(Layout::nbLast, active && row >= 0 && row < count - 1);
        set(Layout::nbInsert, canModify);
        set(Layout::nbDelete, canModify && !empty);
        set(Layout::nbEdit, canModify && !editing);
        set(Layout::nbPost, editing);
        set(Layout::nbCancel, editing);
        set(Layout::nbRefresh, active);
    }

    Layout::TDBNavigator* FNavigator;
    QPointer<TDataSource> FSource;
    QList<QMetaObject::Connection> FConnections;
};

// A read-only view of a column in an edit or memo.
class TDisplayLink : public QObject {
public:
    explicit TDisplayLink(QWidget* control) : QObject(control), FControl(control) {}

    // Source and field name are stored first because ShowValue at the end reads both. An empty
    // source thus blanks the control.
    void SetSource(TDataSource* source, const QString& fieldName) {
        FSource = source;
        FFieldName = fieldName;
        const auto show = [this] {
            ShowValue();
        };
        FollowSource(FConnections, source, this, show);
        if (source) {
            FConnections << connect(source, &TDataSource::RecordChanged, this, show);
            FConnections << connect(source, &TDataSource::LayoutChanged, this, show);
        }
        ShowValue();
    }

    // Date kinds are written as year-month-day whatever the field's own display format; other
    // kinds use DisplayText. A missing source, closed data set, unknown column or null value gives
    // an empty text, which is still written so that no old value remains.
    void ShowValue() {
        QString text;
        if (FSource && FSource->DataSet() && FSource->DataSet()->Active())
            if (TDataField* f = FSource->DataSet()->FindField(FFieldName); f && !f->IsNull())
                text = IsDateKind(f->Kind()) ? f->AsDateTime().toString(QStringLiteral("yyyy-MM-dd"))
                                             : f->DisplayText();
        // Tries the three supported editor bases in turn and leaves other widgets untouched.
        // Read-only is set again at each display, so it holds even if something switched it off in
        // between.
        if (auto* edit = qobject_cast<QLineEdit*>(FControl.data())) {
            edit->setReadOnly(true);
            edit->setText(text);
        } else if (auto* plain = qobject_cast<QPlainTextEdit*>(FControl.data())) {
            plain->setReadOnly(true);
            plain->setPlainText(text);
        } else if (auto* rich = qobject_cast<QTextEdit*>(FControl.data())) {
            rich->setReadOnly(true);
            rich->setPlainText(text);
        }
    }

private:
    QPointer<QWidget> FControl;
    QPointer<TDataSource> FSource;
    QString FFieldName;
    QList<QMetaObject::Connection> FConnections;
};

// Finds the first direct child of type T, which is where the link constructors put themselves. It
// uses dynamic_cast because the link classes here have no Q_OBJECT, which qobject_cast requires.
template <class T>
T* ChildOfType(QObject* parent) {
    for (QObject* child : parent->children())
        if (auto* t = dynamic_cast<T*>(child))
            return t;
    return nullptr;
}

// Copies the layout's column settings into the model, keyed by field name. Clearing first drops
// the settings of columns that have since been removed or renamed.
void ApplyGridSettings(Layout::TDBGrid* grid, TSheetGridModel* model) {
    model->ClearColumnSettings();
    for (const Layout::TDBGridColumn& column : grid->Columns) {
        if (column.FieldName.isEmpty())
            continue;
        // A caption equal to the field name counts as not set, and the model keeps its own title
        // for the column. An empty caption differs from the name and is passed on.
        if (column.TitleCaption != column.FieldName)
            model->SetColumnTitle(column.FieldName, column.TitleCaption);
        model->SetColumnReadOnly(column.FieldName, column.ReadOnly);
        if (!column.PickList.isEmpty())
            model->SetPickList(column.FieldName, column.PickList);
    }
}

// The model, delegate and connections are created at the first binding only. Later calls find the
// model and just renew its settings and source, so the handlers below are not connected twice.
void BindGrid(Layout::TDBGrid* grid, TDataSource* source) {
    auto* model = qobject_cast<TSheetGridModel*>(grid->model());
    if (!model) {
        model = new TSheetGridModel(nullptr, grid);
        // Must come before the connection to selectionModel below, because setModel gives the view
        // a new selection model.
        grid->setModel(model);
        grid->setItemDelegate(new TPickListDelegate(grid));
        QPointer<Layout::TDBGrid> view(grid);
        // Shared by the three handlers, hence on the heap: it must outlive this function. It is
        // true while code moves the grid's current cell, so that the move is not passed on to the
        // data set as the user's own.
        auto syncing = std::make_shared<bool>(false);
        QObject::connect(model, &QAbstractItemModel::modelReset, grid, [view, model, syncing] {
            if (!view)
                return;
            view->ApplyColumns();
            const int row = model->CurrentRow();
            if (row >= 0 && model->columnCount() > 0) {
                *syncing = true;
                // Keeps the column where it can. No current cell gives -1, which becomes 0; column
                // 5 in a model that now has 4 columns becomes 3.
                const int column = qMax(0, view->currentIndex().column());
                view->setCurrentIndex(model->index(row, qMin(column, model->columnCount() - 1)));
                *syncing = false;
            }
        });
        QObject::connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, grid,
                         [model, syncing](const QModelIndex& current, const QModelIndex& previous) {
                             // Moving sideways within a row leaves the record alone; only a change
                             // of row moves the data set's cursor.
                             if (*syncing || !current.isValid() || current.row() == previous.row())
                                 return;
                             try {
                                 model->SetCurrentRow(current.row());
                             } catch (const EQxError& e) {
                                 ShowError(e.Message());
                             }
                         });
        // The opposite direction: the data set moved and the grid follows. When the move began
        // with a click, the grid is already on that row and the handler stops there, which ends
        // the round trip.
        QObject::connect(model, &TDataSetModel::CurrentRowChanged, grid, [view, model, syncing](int row) {
            if (!view || *syncing || row < 0 || model->columnCount() == 0 ||
                view->currentIndex().row() == row)
                return;
            *syncing = true;
            const int column = qMax(0, view->currentIndex().column());
            view->setCurrentIndex(model->index(row, qMin(column, model->columnCount() - 1)));
            *syncing = false;
        });
    }
    // Settings and the read-only state go in before the source, so the model already has them when
    // it receives rows. ApplyColumns is called directly at the end and does not depend on the
    // model being reset.
    ApplyGridSettings(grid, model);
    model->SetReadOnly(grid->ReadOnly);
    model->SetDataSource(source);
    grid->ApplyColumns();
}

} // namespace

void SetControlDataSource(QWidget* control, TDataSource* source) {
    TLayoutControl* layout = LayoutControl(control);
    if (!control || !layout || !layout->DataLink())
        return;
    TLayoutDataLink* link = layout->DataLink();
    // Recorded before the class is looked at, so ControlDataSource reports the source even for a
    // class that gets no link below.
    link->DataSource = source;
    if (auto* grid = qobject_cast<Layout::TDBGrid*>(control)) {
        BindGrid(grid, source);
        return;
    }
    if (auto* image = qobject_cast<Layout::TDBImage*>(control)) {
        // Reuses the link of an earlier binding. A second one would answer PictureChanged as well,
        // and one pasted picture would be stored twice.
        auto* imageLink = ChildOfType<TImageDataLink>(image);
        if (!imageLink)
            imageLink = new TImageDataLink(image);
        imageLink->SetSource(source);
        return;
    }
    if (auto* ctrlGrid = qobject_cast<Layout::TDBCtrlGrid*>(control)) {
        auto* gridLink = ChildOfType<TCtrlGridLink>(ctrlGrid);
        if (!gridLink)
            gridLink = new TCtrlGridLink(ctrlGrid);
        gridLink->SetSource(source);
        return;
    }
    if (auto* navigator = qobject_cast<Layout::TDBNavigator*>(control)) {
        auto* navLink = ChildOfType<TNavigatorLink>(navigator);
        if (!navLink)
            navLink = new TNavigatorLink(navigator);
        navLink->SetSource(source);
        return;
    }
    const bool single =
        qobject_cast<Layout::TDBEdit*>(control) || qobject_cast<Layout::TDBMemo*>(control) ||
        qobject_cast<Layout::TDBRichEdit*>(control) || qobject_cast<Layout::TDBComboBox*>(control) ||
        qobject_cast<Layout::TDBCheckBox*>(control) || qobject_cast<Layout::TDBLookupComboBox*>(control);
    if (!single)
        return;
    // A new link starts without a source. Check values and field name are set first and the source
    // last, so they are in place when the link first has data to show.
    TFieldDataLink* fieldLink = TFieldDataLink::Of(control);
    if (!fieldLink)
        fieldLink = new TFieldDataLink(control, nullptr, link->DataField);
    if (auto* check = qobject_cast<Layout::TDBCheckBox*>(control))
        fieldLink->SetCheckValues(check->ValueChecked, check->ValueUnchecked);
    fieldLink->SetFieldName(link->DataField);
    fieldLink->SetDataSource(source);
}

void SetControlDisplaySource(QWidget* control, TDataSource* source, const QString& fieldName) {
    if (!control)
        return;
    // The data link is optional here: a plain edit or memo without one can still display a column,
    // because TDisplayLink keeps its own source and field name.
    if (TLayoutControl* layout = LayoutControl(control); layout && layout->DataLink()) {
        layout->DataLink()->DataSource = source;
        layout->DataLink()->DataField = fieldName;
    }
    // A display never edits: an editing link the control had goes.
    delete TFieldDataLink::Of(control);
    auto* link = ChildOfType<TDisplayLink>(control);
    if (!link)
        link = new TDisplayLink(control);
    link->SetSource(source, fieldName);
}

TDataSource* ControlDataSource(const QWidget* control) {
    TLayoutControl* layout = LayoutControl(const_cast<QWidget*>(control));
    if (!layout || !layout->DataLink())
        return nullptr;
    // Null when nothing is recorded or the recorded object is not a TDataSource.
    return qobject_cast<TDataSource*>(layout->DataLink()->DataSource.data());
}

TDataSet* ControlDataSet(const QWidget* control) {
    TDataSource* source = ControlDataSource(control);
    return source ? source->DataSet() : nullptr;
}

QString ControlDataField(const QWidget* control) {
    TLayoutControl* layout = LayoutControl(const_cast<QWidget*>(control));
    return layout && layout->DataLink() ? layout->DataLink()->DataField : QString();
}

// Changes the column but keeps the source. A TFieldDataLink has to be told the new name, whereas
// the picture link reads DataField at each lookup and only needs to show its value again.
void SetControlDataField(QWidget* control, const QString& fieldName) {
    TLayoutControl* layout = LayoutControl(control);
    if (!layout || !layout->DataLink())
        return;
    layout->DataLink()->DataField = fieldName;
    if (TFieldDataLink* link = TFieldDataLink::Of(control))
        link->SetFieldName(fieldName);
    else if (auto* image = qobject_cast<Layout::TDBImage*>(control))
        if (auto* imageLink = ChildOfType<TImageDataLink>(image))
            imageLink->ShowValue();
}

// A field link answers first if the control has one. Otherwise the field is looked up by the
// recorded name, which gives null while the data set is closed.
TDataField* ControlField(const QWidget* control) {
    if (TFieldDataLink* link = TFieldDataLink::Of(control))
        return link->Field();
    TDataSet* ds = ControlDataSet(control);
    if (!ds || !ds->Active())
        return nullptr;
    return ds->FindField(ControlDataField(control));
}

// Null for a widget that is not a TDBGrid, and for a grid that has not been given a model by
// BindGrid yet.
TDataSetModel* GridModel(const QWidget* grid) {
    auto* view = qobject_cast<const Layout::TDBGrid*>(grid);
    return view ? qobject_cast<TDataSetModel*>(view->model()) : nullptr;
}

TDataField* GridSelectedField(const QWidget* grid) {
    TDataSetModel* model = GridModel(grid);
    if (!model)
        return nullptr;
    auto* view = qobject_cast<const Layout::TDBGrid*>(grid);
    // This is the model's column, not the position on screen, so it still fits FieldAt after
    // columns were dragged about. It is -1 when no cell is current.
    int column = view->currentIndex().column();
    if (column < 0)
        return nullptr;
    return model->FieldAt(column);
}

// View and model each hold a read-only state, so both are set. A grid without a model gets only
// the view's.
void SetGridReadOnly(QWidget* grid, bool readOnly) {
    auto* view = qobject_cast<Layout::TDBGrid*>(grid);
    if (!view)
        return;
    view->SetReadOnly(readOnly);
    if (TDataSetModel* model = GridModel(grid))
        model->SetReadOnly(readOnly);
}

// To be called after the grid's Columns were changed: the model takes the new settings first, then
// the view applies its columns. Before the first binding it does nothing, and BindGrid reads
// Columns itself.
void RefreshGridColumns(QWidget* grid) {
    auto* view = qobject_cast<Layout::TDBGrid*>(grid);
    auto* model = view ? qobject_cast<TSheetGridModel*>(view->model()) : nullptr;
    if (!model)
        return;
    ApplyGridSettings(view, model);
    view->ApplyColumns();
}
