/*
 * A button that performs one navigation or editing action on the data set behind its data source,
 * chosen by its style. SetDataSource subscribes to the source's signals, and each of them leads to
 * UpdateEnabled, which decides from the data set's state whether the action is possible now. A
 * click runs the action in NavClick and then refreshes the state. Both go through DataSet(), so a
 * missing source and a closed table are treated alike.
 */
#include "qxDBNavBtn.h"

#include "data/utDataSet.h"
#include "data/utDataSource.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"
#include "sheets/controls/fmSheetSearch.h"
#include "sheets/controls/qxDBNavigator.h"

TqxDBNavBtn::TqxDBNavBtn(QWidget* parent) : TLayoutButton(parent) {
    // Connected first: the table is acted on before the layout's own click handlers.
    connect(this, &QPushButton::clicked, this, &TqxDBNavBtn::NavClick);
}

void TqxDBNavBtn::SetQxBtnStyle(TqxNavBtnStyle style) {
    FStyle = style;
    // A glyph given by the layout takes precedence over the style's own picture.
    if (Glyph().isNull())
        setIcon(DefaultIcon());
    // Without a source the enabled state is left alone; otherwise a button not yet bound would
    // turn grey here.
    if (FData.DataSource)
        UpdateEnabled();
}

void TqxDBNavBtn::SetDataSource(QObject* source) {
    // The old handles go first, or a former source would keep updating the button and setting the
    // same source twice would double the calls.
    for (const QMetaObject::Connection& c : FConnections)
        disconnect(c);
    FConnections.clear();
    FData.DataSource = source;
    if (auto* dataSource = qobject_cast<TDataSource*>(source)) {
        auto update = [this] {
            UpdateEnabled();
        };
        FConnections << connect(dataSource, &TDataSource::ActiveChanged, this, update);
        FConnections << connect(dataSource, &TDataSource::DataSetChanged, this, update);
        FConnections << connect(dataSource, &TDataSource::DataSetScrolled, this, update);
        FConnections << connect(dataSource, &TDataSource::StateChanged, this, update);
        // While the source is being destroyed the cast in DataSet() fails, so this last update
        // disables the button.
        FConnections << connect(dataSource, &QObject::destroyed, this, update);
    }
    UpdateEnabled();
}

TDataSet* TqxDBNavBtn::DataSet() const {
    auto* source = qobject_cast<TDataSource*>(FData.DataSource.data());
    TDataSet* ds = source ? source->DataSet() : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

void TqxDBNavBtn::UpdateEnabled() {
    const TDataSet* ds = DataSet();
    const bool active = ds != nullptr;
    const bool canModify = active && ds->CanModify();
    // No active table counts as empty, which also keeps ds from being dereferenced when it is
    // null.
    const bool empty = !active || ds->IsEmpty();
    const bool editing =
        active && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
    bool enabled = false;
    switch (FStyle) {
    case qxbsFirst:
    case qxbsPrior:
        // The record number is tested as well as Bof, so the button is already off on record 1
        // before a move has run into the start. Next and Last do the same with the record count:
        // on record 5 of 5 they are off.
        enabled = active && !ds->Bof() && ds->RecNo() != 1;
        break;
    case qxbsNext:
    case qxbsLast:
        enabled = active && !ds->Eof() && ds->RecNo() != ds->RecordCount();
        break;
    case qxbsAppend:
        enabled = canModify;
        break;
    case qxbsDelete:
    case qxbsClear:
        enabled = canModify && !empty;
        break;
    case qxbsEdit:
        enabled = canModify && !editing;
        break;
    case qxbsQuery:
        enabled = active && !empty;
        break;
    }
    setEnabled(enabled);
}

void TqxDBNavBtn::NavClick() {
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    // Asks only when ConfirmDelete is set. Clearing calls it once for the whole table, not once
    // per row.
    auto confirmed = [this] {
        return !ConfirmDelete || Prompter().Message(TMsgKind::Confirmation, QStringLiteral("删除记录吗?"),
                                                    TMsgButtons::OkCancel) == TMsgResult::Ok;
    };
    try {
        switch (FStyle) {
        case qxbsFirst:
            ds->First();
            break;
        case qxbsPrior:
            ds->Prior();
            break;
        case qxbsNext:
            ds->Next();
            break;
        case qxbsLast:
            ds->Last();
            break;
        case qxbsAppend:
            ds->Append();
            break;
        case qxbsEdit:
            ds->Edit();
            break;
        case qxbsDelete:
            if (confirmed())
                ds->Delete();
            break;
        case qxbsClear:
            if (!confirmed())
                break;
            // From the last row up; a row the table refuses to give up ends it.
            while (!ds->IsEmpty()) {
                ds->Last();
                // Without this check a refused deletion would leave the table non-empty and the
                // loop would never end.
                if (!ds->Delete())
                    break;
            }
            break;
        case qxbsQuery:
            TSheetSearchForm::Open(*ds, window());
            break;
        }
    } catch (const EQxError& e) {
        ShowError(e.Message());
    }
    // Runs after a failed action too, since the table may have changed before the error was
    // thrown.
    UpdateEnabled();
}

QIcon TqxDBNavBtn::DefaultIcon() const {
    using namespace Layout;
    // Indexed by the style's value, so the order must follow TqxNavBtnStyle. Append and Clear have
    // no picture of their own and borrow those of insert and cancel or refresh.
    static const TNavigateBtn pictures[] = {nbFirst,  nbPrior, nbNext,   nbLast,   nbInsert,
                                            nbDelete, nbEdit,  nbCancel, nbRefresh};
    if (FStyle == qxbsQuery)
        return QIcon(); // the search window has no navigator picture; the caption says it
    const int size = QFontMetrics(font()).height();
    return NavigatorIcon(pictures[FStyle], palette().color(QPalette::ButtonText), size);
}
