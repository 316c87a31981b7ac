/*
 * Shows the answer to a filing: the service's message, the verdict, and the check report sorted
 * into basic points, two scrolling lists and a quota line. The constructor builds all panels
 * first, then either cuts the window down with MakeShort() when there is no verdict or parses the
 * report and has Layout() fill and hide panels. Decisions that depend on the moment of display,
 * such as the receipt button and the short height, wait for showEvent(). The receipt window is
 * reached through a replaceable handler shared by all forms. The text getters at the end report
 * what the panels would show.
 */
#include "fmReportCheckReturn.h"

#include "exchange/fmReceipt.h"

#include "fmReportCheckResult.h"
#include "qxCheckMarks.h"

#include "data/utAppState.h"
#include "platform/qxError.h"

#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The one handler of the process, handed out by reference so that SetReceiptHandler() can replace
// it. Being a local static, it is set up on first use and does not depend on the start-up order of
// other files.
TReceiptHandler& Handler() {
    // The receipt window of this library; tests put a recorder in its place.
    static TReceiptHandler handler = ShowReceipt;
    return handler;
}

// Position is meaning here: entry 0 belongs to point 1, entry 5 to point 6. The loops over the
// points count to 6 and need exactly that many captions.
const QStringList kPointCaptions = {QStringLiteral("总体规划审核"), QStringLiteral("用地计划指标审核"),
                                    QStringLiteral("地块权属审核"), QStringLiteral("征地补偿标准审核"),
                                    QStringLiteral("听证情况审核"), QStringLiteral("耕地占补平衡审核")};

QLabel* Title(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    label->setFont(f);
    return label;
}

QFrame* Panel(const char* name, QWidget* parent) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(QLatin1String(name));
    frame->setFrameShape(QFrame::StyledPanel);
    return frame;
}
} // namespace

// The rows of a list: a mark, the item's text, for the data-check list the word
// "检查", and the pass/fail badge; rows 30 pixels apart from 10 pixels down.
class TCheckListPanel : public QWidget {
public:
    TCheckListPanel(bool checkWords, QWidget* parent) : QWidget(parent), FCheckWords(checkWords) {}

    // Call it before the window is shown, as the form's constructor does: Qt does not show a child
    // created in an already visible parent by itself, and nothing here calls show().
    void Add(const TCheckItem& item) {
        TRow row;
        row.Item = item;
        row.Mark = new QLabel(this);
        row.Mark->setPixmap(CheckMark(item.Passed() ? 1 : 0, 20));
        row.Mark->setFixedSize(20, 20);
        row.Text = new QLineEdit(item.Desc, this);
        row.Text->setReadOnly(true);
        row.Text->setFrame(false);
        // A line edit scrolls to its cursor, so a long text would otherwise show its end instead
        // of its beginning.
        row.Text->setCursorPosition(0);
        row.Text->setToolTip(item.Desc);
        QFont f = row.Text->font();
        f.setBold(true);
        f.setPointSize(11);
        row.Text->setFont(f);
        row.Text->setStyleSheet(FCheckWords ? QStringLiteral("color: #1040c0; background: transparent")
                                            : QStringLiteral("background: transparent"));
        if (FCheckWords)
            row.Word = new QLabel(QStringLiteral("检查"), this);
        row.Badge = new QLabel(this);
        row.Badge->setPixmap(CheckBadge(item.Passed()));
        row.Badge->setFixedSize(43, 22);
        FRows << row;
        // The scroll area resizes this widget to its viewport, and the minimum height is what
        // makes it scroll. Three rows need 10 + 30 * 3 = 100 pixels.
        setMinimumHeight(10 + 30 * int(FRows.size()));
        Place();
    }
    // Gives the state as it was reported, not the pass or fail derived from it, in the form
    // "text=state".
    QStringList Rows() const {
        QStringList out;
        for (const TRow& r : FRows)
            out << r.Item.Desc + QLatin1Char('=') + r.Item.State;
        return out;
    }

protected:
    // No layout manages the rows, so a new width has to be worked out by hand.
    void resizeEvent(QResizeEvent*) override { Place(); }

private:
    // The labels belong to the panel as Qt children; a copied row shares the pointers and owns
    // nothing. Word stays null in a list without the word column, and Place() relies on that.
    struct TRow {
        TCheckItem Item;
        QLabel* Mark = nullptr;
        QLineEdit* Text = nullptr;
        QLabel* Word = nullptr;
        QLabel* Badge = nullptr;
    };
    // Works from the right edge inwards and leaves the rest to the text. At a width of 400 the
    // badge starts at 351 and the text may reach 345; with the word column, the word starts at 311
    // and the text ends at 305, giving it 273 pixels from its left edge at 32. In a very narrow
    // panel the text keeps at least 40 pixels and may run under its neighbours.
    void Place() {
        const int w = width();
        for (int i = 0; i < FRows.size(); ++i) {
            const TRow& r = FRows.at(i);
            const int top = 10 + 30 * i;
            r.Mark->move(6, top + 2);
            const int badgeLeft = w - 43 - 6;
            int textRight = badgeLeft - 6;
            if (r.Word) {
                r.Word->setGeometry(badgeLeft - 40, top + 2, 36, 22);
                textRight -= 40;
            }
            r.Text->setGeometry(32, top, qMax(40, textRight - 32), 26);
            r.Badge->move(badgeLeft, top + 2);
        }
    }
    bool FCheckWords;
    QList<TRow> FRows;
};

// An empty handler is allowed: the receipt button is then hidden at the next show, and a click
// does nothing.
void SetReceiptHandler(TReceiptHandler handler) {
    Handler() = std::move(handler);
}

const TReceiptHandler& ReceiptHandler() {
    return Handler();
}

TReportCheckReturnForm::TReportCheckReturnForm(int mode, const QString& reportFile, const QString& reportText,
                                               const QString& verdictText, const QString& message,
                                               int receiveID, QWidget* parent)
    : QDialog(parent), FMode(mode), FReceiveID(receiveID) {
    setObjectName(QStringLiteral("ReportCheckReturnForm"));
    setWindowTitle(QStringLiteral("网上审批结果"));
    auto* layout = new QVBoxLayout(this);

    FMsgPanel = Panel("MsgPanel", this);
    auto* msgLayout = new QHBoxLayout(FMsgPanel);
    FMessage = new QLabel(FMsgPanel);
    FMessage->setObjectName(QStringLiteral("lblMessage"));
    FMessage->setWordWrap(true);
    FMessage->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont big = FMessage->font();
    big.setPointSize(big.pointSize() + 2);
    FMessage->setFont(big);
    // The service's wording for the provincial office is not the clerk's.
    FMessage->setText(QString(message).remove(QStringLiteral("省厅")));
    msgLayout->addWidget(FMessage);
    layout->addWidget(FMsgPanel);

    FVerdictPanel = Panel("VerdictPanel", this);
    auto* verdictLayout = new QHBoxLayout(FVerdictPanel);
    FVerdictMark = new QLabel(FVerdictPanel);
    FVerdictMark->setObjectName(QStringLiteral("imgVerdict"));
    FVerdict = new QLabel(verdictText, FVerdictPanel);
    FVerdict->setObjectName(QStringLiteral("lblVerdict"));
    QFont verdictFont = FVerdict->font();
    verdictFont.setBold(true);
    verdictFont.setPointSize(verdictFont.pointSize() + 6);
    FVerdict->setFont(verdictFont);
    // Just this exact wording counts as passed; any other non-empty verdict is drawn as failed.
    // The report's own items have no say in it.
    const bool passed = verdictText == QStringLiteral("通过");
    FVerdict->setStyleSheet(QStringLiteral("color: %1").arg((passed ? PassColor() : FailColor()).name()));
    FVerdictMark->setPixmap(CheckMark(passed ? 1 : 0, 32));
    verdictLayout->addWidget(Title(QStringLiteral("审批结果："), FVerdictPanel));
    verdictLayout->addWidget(FVerdictMark);
    verdictLayout->addWidget(FVerdict, 1);
    layout->addWidget(FVerdictPanel);

    FBasicPanel = Panel("BasicPanel", this);
    auto* basic = new QGridLayout(FBasicPanel);
    FBasicTitle = Title(QStringLiteral("基本要素"), FBasicPanel);
    basic->addWidget(FBasicTitle, 0, 0, 1, 4);
    // Two points to a row, each taking a mark column and a text column, below the title in row 0.
    // Point index 3 lands in row 1 + 3 / 2 = 2, columns 2 and 3. Layout() uses the same arithmetic
    // when it closes the gaps.
    for (int i = 0; i < 6; ++i) {
        auto* mark = new QLabel(FBasicPanel);
        auto* text = new QLabel(kPointCaptions.at(i), FBasicPanel);
        text->setObjectName(QStringLiteral("lblPoint%1").arg(i + 1));
        basic->addWidget(mark, 1 + i / 2, (i % 2) * 2);
        basic->addWidget(text, 1 + i / 2, (i % 2) * 2 + 1);
        FPointMarks << mark;
        FPointTexts << text;
    }
    basic->setColumnStretch(1, 1);
    basic->setColumnStretch(3, 1);
    layout->addWidget(FBasicPanel);

    FListsPanel = new QFrame(this);
    auto* lists = new QHBoxLayout(FListsPanel);
    lists->setContentsMargins(0, 0, 0, 0);
    // Builds one titled, scrolling list and hands back its panel; the title and the list are
    // returned through the pointer references, so the members are set by the call. FListsPanel has
    // to exist before.
    auto makeList = [this, lists](const char* name, QLabel*& title, const QString& caption, bool words,
                                  TCheckListPanel*& list) {
        QFrame* panel = Panel(name, FListsPanel);
        auto* v = new QVBoxLayout(panel);
        title = Title(caption, panel);
        v->addWidget(title);
        auto* scroll = new QScrollArea(panel);
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        list = new TCheckListPanel(words, scroll);
        scroll->setWidget(list);
        v->addWidget(scroll, 1);
        lists->addWidget(panel, 1);
        return panel;
    };
    FOtherPanel = makeList("OtherPanel", FOtherTitle, QStringLiteral("其他要素"), false, FOther);
    FCheckPanel = makeList("CheckPanel", FCheckTitle, QStringLiteral("数据检查"), true, FCheck);
    layout->addWidget(FListsPanel, 1);

    FQuotaPanel = Panel("QuotaPanel", this);
    auto* quota = new QHBoxLayout(FQuotaPanel);
    FQuotaTitle = Title(QStringLiteral("动态指标审批结果"), FQuotaPanel);
    FQuotaMark = new QLabel(FQuotaPanel);
    FQuota = new QLabel(FQuotaPanel);
    FQuota->setObjectName(QStringLiteral("lblQuota"));
    quota->addWidget(FQuotaTitle);
    quota->addWidget(FQuotaMark);
    quota->addWidget(FQuota, 1);
    layout->addWidget(FQuotaPanel);

    auto* bottom = new QHBoxLayout;
    FReceiptBtn = new QPushButton(QStringLiteral("查看回执"), this);
    FReceiptBtn->setObjectName(QStringLiteral("ReceiptBtn"));
    // The handler is looked up at the click, so one set after the form was built is used. The test
    // covers a handler emptied while the button is visible.
    connect(FReceiptBtn, &QPushButton::clicked, this, [this] {
        if (ReceiptHandler())
            ReceiptHandler()(FReceiveID);
    });
    FOkBtn = new QToolButton(this);
    FOkBtn->setObjectName(QStringLiteral("BtnOK"));
    FOkBtn->setIcon(QIcon(CheckMark(1, 32)));
    FOkBtn->setIconSize(QSize(32, 32));
    FOkBtn->setText(QStringLiteral("确   定"));
    FOkBtn->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FOkBtn->setAutoRaise(true);
    connect(FOkBtn, &QToolButton::clicked, this, &QDialog::accept);
    bottom->addWidget(FReceiptBtn);
    bottom->addStretch(1);
    bottom->addWidget(FOkBtn);
    layout->addLayout(bottom);
    resize(680, 560);

    // Without a verdict there is nothing to list: the report is neither loaded nor parsed, and
    // just the message and the buttons remain.
    if (verdictText.isEmpty()) {
        MakeShort();
        return;
    }
    TCheckReport report;
    try {
        report = ParseCheckReport(LoadCheckReport(reportFile, reportText));
    } catch (const EQxError&) {
        // An unreadable report leaves the lists empty; the verdict still stands.
    }
    Layout(report);
}

// Hides the panels here but leaves the height to showEvent(), which acts on FShort.
void TReportCheckReturnForm::MakeShort() {
    FShort = true;
    FVerdictPanel->hide();
    FQuotaPanel->hide();
    FBasicPanel->hide();
    FListsPanel->hide();
    setWindowTitle(QStringLiteral("网上申报结果"));
}

// Expects the panels to be built and to be called once per form, since the lists append and a
// second call would double their rows.
void TReportCheckReturnForm::Layout(const TCheckReport& report) {
    auto titled = [](QLabel* label, const TCheckSection* s, const QString& fallback) {
        label->setText(s && !s->Desc.isEmpty() ? s->Desc : fallback);
    };
    // A flat report has no sections to sort by, so all its items go to the data-check list and
    // just that list is shown beside the message and verdict.
    if (!report.Structured) {
        FBasicPanel->hide();
        FOtherPanel->hide();
        FQuotaPanel->hide();
        for (const TCheckItem& i : report.Items)
            FCheck->Add(i);
        return;
    }
    const TCheckSection* basic = report.Section(QStringLiteral("1"));
    const TCheckSection* other = report.Section(QStringLiteral("2"));
    const TCheckSection* check = report.Section(QStringLiteral("3"));
    const TCheckSection* quota = report.Section(QStringLiteral("4"));
    // A section missing from the report is a null pointer, which hides its panel. The frame around
    // the two lists goes when neither of them is there.
    FBasicPanel->setVisible(basic);
    FOtherPanel->setVisible(other);
    FCheckPanel->setVisible(check);
    FListsPanel->setVisible(other || check);
    FQuotaPanel->setVisible(quota);
    if (basic) {
        titled(FBasicTitle, basic, QStringLiteral("基本要素"));
        QList<bool> shown(6, false);
        for (const TCheckItem& i : basic->Items) {
            // The third character of the id picks the point: "103" gives '3', thus index 2, the
            // third caption. A shorter id yields a null character, which falls below '1' and is
            // skipped like any other character outside 1 to 6. When two items name the same point,
            // the later mark wins.
            const QChar digit = i.Id.size() >= 3 ? i.Id.at(2) : QChar();
            if (digit < QLatin1Char('1') || digit > QLatin1Char('6'))
                continue;
            const int point = digit.digitValue() - 1;
            shown[point] = true;
            // An item without a text leaves the built-in caption standing.
            if (!i.Desc.isEmpty())
                FPointTexts[point]->setText(i.Desc);
            FPointMarks[point]->setPixmap(CheckMark(i.Passed() ? 1 : 0, 20));
            // Kept beside the picture because BasicPoints() reads the state back from here.
            FPointMarks[point]->setProperty("state", i.Passed() ? 1 : 0);
        }
        // The points reported fill the grid in their order, two to a row.
        auto* grid = static_cast<QGridLayout*>(FBasicPanel->layout());
        int cell = 0;
        for (int p = 0; p < 6; ++p) {
            FPointMarks[p]->setVisible(shown[p]);
            FPointTexts[p]->setVisible(shown[p]);
            if (!shown[p])
                continue;
            // addWidget() takes a widget out of its old cell before placing it, so this moves it.
            // With points 2 and 5 reported, they become cells 0 and 1 and share row 1; hidden ones
            // take no space.
            grid->addWidget(FPointMarks[p], 1 + cell / 2, (cell % 2) * 2);
            grid->addWidget(FPointTexts[p], 1 + cell / 2, (cell % 2) * 2 + 1);
            ++cell;
        }
    }
    if (other) {
        titled(FOtherTitle, other, QStringLiteral("其他要素"));
        for (const TCheckItem& i : other->Items)
            FOther->Add(i);
    }
    if (check) {
        titled(FCheckTitle, check, QStringLiteral("数据检查"));
        for (const TCheckItem& i : check->Items)
            FCheck->Add(i);
    }
    if (quota) {
        titled(FQuotaTitle, quota, QStringLiteral("动态指标审批结果"));
        QString colour;
        // Each item in turn takes the line; the last one stays.
        for (const TCheckItem& i : quota->Items) {
            FQuota->setText(i.Desc);
            FQuotaMark->setPixmap(CheckMark(i.Passed() ? 1 : 0, 20));
            bool ok = false;
            // The colour is hexadecimal with blue in the high byte and red in the low one:
            // "FF0000" gives red 0, green 0, blue 255 and so the style colour #0000ff. Text that
            // is no hexadecimal number leaves the colour found so far.
            const uint bgr = i.Color.trimmed().toUInt(&ok, 16);
            if (ok)
                colour = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF)).name();
        }
        FQuota->setStyleSheet(colour.isEmpty() ? QString() : QStringLiteral("color: %1").arg(colour));
    }
}

// The receipt button needs both a handler and the receipt template on disk, and both are checked
// again at each show.
void TReportCheckReturnForm::showEvent(QShowEvent* event) {
    FReceiptBtn->setVisible(ReceiptHandler() && QFile::exists(AppState().Files().ReadFile(
                                                    QStringLiteral("ReportDataReceipt.rtf"))));
    if (FMode == 1)
        FMsgPanel->hide();
    if (FShort) {
        // The hidden panels still count in the size hints until the layout is recomputed, so this
        // comes before measuring.
        layout()->activate();
        // Adds up what is left in the short window: with hints of 40 and 34, margins of 9 and 9
        // and a spacing of 6, the height is 40 + 34 + 10 + 18 + 6 = 108.
        const int height = FMsgPanel->sizeHint().height() + FOkBtn->sizeHint().height() + 10 +
                           layout()->contentsMargins().top() + layout()->contentsMargins().bottom() +
                           layout()->spacing();
        // Lifts the minimum size first, as resize() cannot go below it; the width is kept.
        setMinimumSize(0, 0);
        resize(width(), height);
    }
    QDialog::showEvent(event);
}

QString TReportCheckReturnForm::MessageText() const {
    return FMessage->text();
}

// "other" names the second list, and any other word means the data-check list. isVisibleTo() asks
// whether the panel would show with the form, so the answer also holds before the form is on the
// screen. A hidden list gives no rows.
QStringList TReportCheckReturnForm::ListRows(const QString& which) const {
    const TCheckListPanel* list = which == QLatin1String("other") ? FOther : FCheck;
    const QWidget* panel = which == QLatin1String("other") ? FOtherPanel : FCheckPanel;
    return panel->isVisibleTo(this) && FListsPanel->isVisibleTo(this) ? list->Rows() : QStringList();
}

// One entry per visible point, such as "总体规划审核=1", in point order, where 1 means passed and 0 not.
QStringList TReportCheckReturnForm::BasicPoints() const {
    QStringList out;
    if (!FBasicPanel->isVisibleTo(this))
        return out;
    for (int p = 0; p < 6; ++p)
        if (FPointTexts[p]->isVisibleTo(this))
            out << FPointTexts[p]->text() + QLatin1Char('=') + FPointMarks[p]->property("state").toString();
    return out;
}

// A hidden quota panel gives a null string; a visible one gives the text of the last quota item.
QString TReportCheckReturnForm::QuotaText() const {
    return FQuotaPanel->isVisibleTo(this) ? FQuota->text() : QString();
}
