/*
 * Runs a modal window in which the user views, adds, deletes, prints and saves the pages of a
 * related document. The static ShowRelation drives it: build the form on the stack, store the
 * document's identity, open it through the work set, run the dialog, then hand the document number
 * back. The form owns the work set, while the page area only borrows a pointer to it, so the
 * pointer is taken away before the work set is closed. Other code gets here through the relation
 * service registered at the end.
 */
#include "fmImpDocRel.h"

#include "data/utAppState.h"
#include "documents/fmImpDocPages.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxError.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"
#include "sheets/fields/utSheetHooks.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

TImpDocRelForm::TImpDocRelForm(const TRecItem& item, int userId, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ImpDocRelForm"));
    resize(757, 507);
    QFont f = font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    FWorkSet = std::make_unique<TImpDocWorkSet>(item, userId);

    TImpDocPageOptions options;
    options.ConfirmDelete = false;
    options.PageBoxEditable = false;
    options.PercentKeyFilter = false;
    options.PrintPreCheck = false;
    FPages = new TImpDocPageArea(options, this);
    FPages->SetWorkSet(FWorkSet.get());
    FPages->Action(QStringLiteral("PrintAllBtn"))->setText(QStringLiteral("打印所有要件"));
    FPages->Action(QStringLiteral("PrintCurBtn"))->setText(QStringLiteral("打印当前要件"));

    FSave = new QAction(QStringLiteral("存盘"), this);
    FSave->setObjectName(QStringLiteral("SaveBtn"));
    connect(FSave, &QAction::triggered, this, [this] { SaveDocuments(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* menus = new QMenuBar(this);
    QMenu* docs = menus->addMenu(QStringLiteral("要件"));
    docs->setToolTipsVisible(true);
    docs->addAction(FPages->Action(QStringLiteral("AddPageBtn")));
    docs->addAction(FPages->Action(QStringLiteral("DelPageBtn")));
    docs->addAction(FPages->Action(QStringLiteral("ScanBtn")));
    docs->addSeparator();
    docs->addAction(FSave);
    docs->addSeparator();
    docs->addAction(FPages->Action(QStringLiteral("PrintAllBtn")));
    docs->addAction(FPages->Action(QStringLiteral("PrintCurBtn")));
    docs->addSeparator();
    docs->addAction(FPages->Action(QStringLiteral("TwainBtn")));
    menus->addMenu(FPages->ImageMenu(QStringLiteral("图象编辑")));
    // The same QAction objects sit in these menus and in the tool bar below, so enabling or
    // renaming one changes both places.
    layout->setMenuBar(menus);

    FBar = new QToolBar(QStringLiteral("要件页"), this);
    FBar->setObjectName(QStringLiteral("PageBar"));
    FBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FBar->addAction(FSave);
    FBar->addSeparator();
    FBar->addAction(FPages->Action(QStringLiteral("AddPageBtn")));
    FBar->addAction(FPages->Action(QStringLiteral("DelPageBtn")));
    FBar->addAction(FPages->Action(QStringLiteral("ScanBtn")));
    layout->addWidget(FBar);
    auto* tools = new QToolBar(QStringLiteral("要件页浏览"), this);
    tools->setObjectName(QStringLiteral("PageTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FPages->AddPageTools(tools);
    layout->addWidget(tools);
    layout->addWidget(FPages, 1);
    // UpdateCommands calls back into the page area, so the page area's own UpdateCommands must not
    // emit either of these signals, or the two would call each other endlessly.
    connect(FPages, &TImpDocPageArea::Changed, this, &TImpDocRelForm::UpdateCommands);
    connect(FPages, &TImpDocPageArea::PageShown, this, &TImpDocRelForm::UpdateCommands);
    UpdateCommands();
}

// The page area is a child widget and is destroyed by the base class, after the FWorkSet member
// has gone, so it must let go of the pointer here. When Open did not succeed no close event ran,
// and this is the only place that closes the work set.
TImpDocRelForm::~TImpDocRelForm() {
    FPages->SetWorkSet(nullptr);
    FWorkSet->Close();
}

QAction* TImpDocRelForm::Action(const QString& name) const {
    return name == u"SaveBtn" ? FSave : FPages->Action(name);
}

void TImpDocRelForm::SetDocument(int impDocNum, int impDocID, const QString& name) {
    FImpDocNum = impDocNum;
    FImpDocID = impDocID;
    FName = name;
}

// A positive number from the work set wins over the one passed in: with 0 stored and 15 reported
// the result is 15, with 0 reported the stored number stands.
int TImpDocRelForm::ImpDocNum() const {
    return FWorkSet->RelatedDocNum() > 0 ? FWorkSet->RelatedDocNum() : FImpDocNum;
}

// Needs SetDocument first. Any result but kOpenReady leaves the page list unfilled, and exceptions
// pass through to ShowRelation.
int TImpDocRelForm::Open() {
    const int result = FWorkSet->OpenRelated(FImpDocNum, FImpDocID, FName);
    if (result != TImpDocWorkSet::kOpenReady)
        return result;
    ShowDocument();
    return result;
}

void TImpDocRelForm::ShowDocument() {
    const QList<TImpDoc*> docs = FWorkSet->Documents();
    // The current document is set before the list is filled, because FillPageList works on
    // whichever document is current; an empty set gives null.
    FWorkSet->SetCurrentDocument(docs.isEmpty() ? nullptr : docs.first());
    FPages->FillPageList();
    UpdateCommands();
}

void TImpDocRelForm::UpdateCommands() {
    FSave->setEnabled(FWorkSet->Modified());
    FPages->UpdateCommands();
}

// An EQxError is shown to the user and counts as not saved, which is what makes closeEvent keep
// the window open.
bool TImpDocRelForm::SaveDocuments() {
    bool saved = false;
    try {
        // Scoped to the try block, so the wait cursor is gone before the error message appears.
        TWaitCursor wait;
        saved = FWorkSet->Save();
    } catch (const EQxError& e) {
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
    }
    UpdateCommands();
    return saved;
}

// Escape arrives here; going through close() makes it ask about unsaved changes like the title bar
// button does.
void TImpDocRelForm::reject() {
    close();
}

void TImpDocRelForm::closeEvent(QCloseEvent* event) {
    // The conditions short-circuit: unmodified closes without a question, No closes and drops the
    // changes, Yes closes only if the save succeeds.
    if (FWorkSet->Modified() &&
        Prompter().Message(TMsgKind::Information, QStringLiteral("要件内容发生改变，是否存盘？"),
                           TMsgButtons::YesNo) == TMsgResult::Yes &&
        !SaveDocuments()) {
        // Closing deletes the working copies: pages the save did not store keep the
        // window open rather than be lost.
        event->ignore();
        return;
    }
    FPages->SetWorkSet(nullptr);
    FWorkSet->Close();
    event->accept();
    // Ends the exec() loop in ShowRelation, which ignores the dialog code.
    QDialog::done(QDialog::Accepted);
}

// impDocNum is written only after the dialog has run; on every earlier return the caller's value
// is unchanged. An exception while opening is reported here and returned as kOpenNoPath.
int TImpDocRelForm::ShowRelation(const TRecItem& item, int userId, const QString& caption, int& impDocNum,
                                 int impDocID, const QString& name, QWidget* parent) {
    TImpDocRelForm form(item, userId, parent ? parent : (MainHost() ? MainHost()->MainWindow() : nullptr));
    form.setWindowTitle(caption);
    form.SetDocument(impDocNum, impDocID, name);
    int result = TImpDocWorkSet::kOpenNoPath;
    try {
        TWaitCursor wait;
        result = form.Open();
    } catch (const EQxError& e) {
        Prompter().Message(TMsgKind::Error, e.Message(), TMsgButtons::Ok);
        return TImpDocWorkSet::kOpenNoPath;
    }
    if (result != TImpDocWorkSet::kOpenReady)
        return result;
    form.exec();
    impDocNum = form.ImpDocNum();
    return TImpDocWorkSet::kOpenReady;
}

namespace {
class TImpDocRelation : public IImpDocRelation {
public:
    int ShowRelation(TImpDocRelRequest& request) override {
        TRecItem item;
        item.RecID = request.RecID;
        item.BizID = item.DocBizID = item.PrnBizID = request.BizID;
        item.Rights = TRecItem::kAllRights;
        // A supplied item replaces the whole default built above, rights included; nothing is
        // merged.
        if (request.Item)
            item = *request.Item;
        const int user = request.UserID > 0 ? request.UserID : AppState().SessionUserID;
        return TImpDocRelForm::ShowRelation(item, user, request.Caption, request.ImpDocNum, request.ImpDocID,
                                            request.ImpDocName);
    }
};
} // namespace

void RegisterImpDocRelation() {
    // Static because the service is handed its address, which must stay valid after this function
    // returns.
    static TImpDocRelation relation;
    TService<IImpDocRelation>::Set(&relation);
}
