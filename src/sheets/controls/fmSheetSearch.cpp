/*
 * Searches one column of a data set for a text and leaves the data set on the row it finds. Open
 * keeps a single window, tracked in a file-wide pointer, and closes the previous one first. Each
 * press of the search button goes on from the current row, while the hit count decides whether
 * that row itself is examined and which closing message appears.
 */
#include "fmSheetSearch.h"

#include "data/utDataSet.h"
#include "platform/qxError.h"
#include "platform/qxPrompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
QPointer<TSheetSearchForm> GCurrent;
}

// The window keeps a reference to the data set, which must therefore outlive it. Closing deletes
// the window, so callers must not keep the pointer.
TSheetSearchForm::TSheetSearchForm(TDataSet& dataSet, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint), FDataSet(dataSet) {
    setObjectName(QStringLiteral("SheetSearchForm"));
    setWindowTitle(QStringLiteral("查找"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("查找字段："), this), 0, 0);
    FFieldBox = new QComboBox(this);
    FFieldBox->setObjectName(QStringLiteral("FieldBox"));
    grid->addWidget(FFieldBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("查找内容："), this), 1, 0);
    FSearchEdit = new QLineEdit(this);
    FSearchEdit->setObjectName(QStringLiteral("SearchEdit"));
    grid->addWidget(FSearchEdit, 1, 1, 1, 2);
    FWholeWord = new QCheckBox(QStringLiteral("全词匹配"), this);
    FWholeWord->setObjectName(QStringLiteral("WholeWordCK"));
    grid->addWidget(FWholeWord, 2, 1);
    auto* search = new QPushButton(QStringLiteral("查找"), this);
    search->setObjectName(QStringLiteral("SearchBtn"));
    search->setDefault(true);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    grid->addWidget(search, 3, 1);
    grid->addWidget(close, 3, 2);
    connect(search, &QPushButton::clicked, this, &TSheetSearchForm::SearchBtnClick);
    connect(close, &QPushButton::clicked, this, &QDialog::close);

    // The columns that carry a field description are the searchable ones.
    FFieldBox->addItem(QString());
    // FColumns runs parallel to the box entries. The blank first entry maps to -1, which
    // SearchBtnClick takes as no column chosen.
    FColumns << -1;
    for (int i = 0; i < FDataSet.FieldCount(); ++i) {
        if (FDataSet.Field(i)->Tag() == 1) {
            FFieldBox->addItem(FDataSet.Field(i)->DisplayLabel());
            FColumns << i;
        }
    }
    FFieldBox->setCurrentIndex(0);
    // A new column or text starts the count over.
    connect(FFieldBox, &QComboBox::currentIndexChanged, this, [this] { FHits = 0; });
    connect(FSearchEdit, &QLineEdit::textChanged, this, [this] { FHits = 0; });
}

// Deletion on close is deferred, so a replaced window can be destroyed after its successor is
// registered; the comparison keeps it from clearing the successor's entry.
TSheetSearchForm::~TSheetSearchForm() {
    if (GCurrent == this)
        GCurrent = nullptr;
}

TSheetSearchForm* TSheetSearchForm::Open(TDataSet& dataSet, QWidget* parent) {
    CloseCurrent();
    GCurrent = new TSheetSearchForm(dataSet, parent);
    GCurrent->show();
    return GCurrent;
}

// The pointer is cleared before closing, so Current reports no window even while the old one
// awaits its deletion.
void TSheetSearchForm::CloseCurrent() {
    if (GCurrent) {
        TSheetSearchForm* form = GCurrent;
        GCurrent = nullptr;
        form->close();
    }
}

TSheetSearchForm* TSheetSearchForm::Current() {
    return GCurrent;
}

// With matches in rows 3 and 7 and row 3 current, the first press stays on 3, the second starts at
// 4 and stops on 7, and the third finds nothing below, returns to 7 and reports the end.
void TSheetSearchForm::SearchBtnClick() {
    const int column = FColumns.value(FFieldBox->currentIndex(), -1);
    if (column < 0) {
        ShowInfo(QStringLiteral("请选择查找的字段"));
        return;
    }
    const QString text = FSearchEdit->text();
    if (text.isEmpty()) {
        ShowInfo(QStringLiteral("请填写查找的字符"));
        return;
    }
    // A row still being typed is posted first, so that it is found like the others.
    try {
        if (!FDataSet.CheckBrowseMode())
            return;
    } catch (const EQxError& e) {
        ShowError(e.Message());
        return;
    }
    if (FDataSet.IsEmpty()) {
        ShowInfo(QStringLiteral("未找到匹配的字符"));
        return;
    }
    TDisableControls disabled(FDataSet);
    // Remembered before the step below a hit, so that a failed search returns to the row the user
    // was on.
    const TBookmark start = FDataSet.GetBookmark();
    // After a hit the next search starts below it.
    if (FHits > 0)
        FDataSet.Next();
    const bool whole = FWholeWord->isChecked();
    while (!FDataSet.Eof()) {
        const QString value = FDataSet.Field(column)->DisplayText();
        // The displayed text is compared, case-sensitively. With the box checked the whole cell
        // text must equal the search text; otherwise it may occur anywhere in it.
        if (whole ? value == text : value.contains(text)) {
            ++FHits;
            return;
        }
        if (!FDataSet.Next())
            break;
    }
    FDataSet.GotoBookmark(start);
    ShowInfo(FHits == 0 ? QStringLiteral("未找到匹配的字符") : QStringLiteral("查找结束"));
}
