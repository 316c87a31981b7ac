/*
 * Takes a scan from choosing the device to pages stored in the current document. ScanInto opens
 * the scanner, asks for the settings and starts a worker that reads pages; an encoder thread turns
 * them into JPEG bytes, and the window's thread writes each file and adds it to the working set.
 * Pages cross between the threads through a short queue and a list of encoded pages, each under
 * its own mutex. The document and the widgets are touched on the window's thread alone, whose
 * event loop is kept running by the modal progress window. That window therefore refuses to close
 * until the worker has reported its end.
 */
#include "fmImpDocScan.h"

#include "data/utImpDocFiles.h"
#include "documents/fmImpDocPages.h"
#include "documents/utImpDoc.h"
#include "documents/utImpDocWorkSet.h"
#include "platform/qxMainHost.h"
#include "platform/qxPrompter.h"
#include "platform/qxWaitCursor.h"

#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace {

const QString kNotConfigured = QStringLiteral("扫描仪输入设备还没有配置，请先配置扫描仪");
const QString kDeviceFailed = QStringLiteral("找不到扫描仪!请确定扫描仪已正确连接并已准备好");

// Without a parent the main window owns the dialog; with no main host either it has no owner.
QWidget* Owner(QWidget* parent) {
    if (parent)
        return parent;
    return MainHost() ? MainHost()->MainWindow() : nullptr;
}

void ProgramFont(QWidget* w) {
    QFont f = w->font();
    f.setFamily(QStringLiteral("宋体"));
    f.setPixelSize(12);
    w->setFont(f);
}

// A value outside the three cases gives an empty text, which would show as a blank entry in the
// mode box.
QString ModeText(TScanMode mode) {
    switch (mode) {
    case TScanMode::Colour:
        return QStringLiteral("彩色");
    case TScanMode::Grey:
        return QStringLiteral("灰度");
    case TScanMode::LineArt:
        return QStringLiteral("黑白");
    }
    return QString();
}

// The device's names of its sources in the clerk's words.
QString SourceText(const QString& source) {
    // Compared in lower case, and duplex first, because such a name often contains the feeder's
    // word too: "ADF Duplex" becomes "adf duplex" and is shown as double-sided, not as the plain
    // feeder. The device's own name stays in brackets, so two sources of one kind can still be
    // told apart.
    const QString s = source.toLower();
    if (s.contains(u"duplex"))
        return QStringLiteral("双面自动进纸 (%1)").arg(source);
    if (s.contains(u"feeder") || s.contains(u"adf"))
        return QStringLiteral("自动进纸器 (%1)").arg(source);
    if (s.contains(u"flatbed"))
        return QStringLiteral("平板 (%1)").arg(source);
    return source;
}

} // namespace

// ---- progress window ---------------------------------------------------------------------

TImpDocScanForm::TImpDocScanForm(QWidget* parent) : QDialog(Owner(parent)) {
    setObjectName(QStringLiteral("ImpDocScanForm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    ProgramFont(this);
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* title = new QLabel(QStringLiteral("正在进行扫描……"), frame);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(14);
    title->setFont(bold);
    FCount = new QLabel(frame);
    FCount->setObjectName(QStringLiteral("CountLabel"));
    FCancel = new QPushButton(QStringLiteral("取消"), frame);
    FCancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* line = new QHBoxLayout;
    line->addWidget(FCount, 1);
    line->addWidget(FCancel);
    auto* inner = new QVBoxLayout(frame);
    inner->addWidget(title, 0, Qt::AlignHCenter);
    inner->addLayout(line);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    SetPages(0);
    // The button is disabled before the signal goes out, so a run is cancelled at most once;
    // reject reads the same state to see whether a cancel is already under way.
    connect(FCancel, &QPushButton::clicked, this, [this] {
        FCancel->setEnabled(false);
        FCount->setText(FCount->text() + QStringLiteral("，正在停止……"));
        Q_EMIT CancelRequested();
    });
    resize(279, 70);
    setMinimumWidth(279);
    // Centred by hand after the resize, since the offset uses the final size: at 279 by 70 it is
    // (139, 35), so a main window centred at (800, 450) puts the corner at (661, 415).
    if (QWidget* main = MainHost() ? MainHost()->MainWindow() : nullptr)
        move(main->frameGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TImpDocScanForm::SetPages(int pages) {
    FCount->setText(QStringLiteral("已扫描 %1 页").arg(pages));
}

// The flag is set first: from here on closeEvent and reject no longer refuse.
void TImpDocScanForm::Finish() {
    FMayClose = true;
    done(QDialog::Accepted);
}

// A close request is refused while the run lasts and, unlike Escape, does not cancel it. If the
// window went early, ScanInto would leave exec and block in join with no event loop to take pages
// or a cancel.
void TImpDocScanForm::closeEvent(QCloseEvent* event) {
    if (FMayClose)
        event->accept();
    else
        event->ignore();
}

void TImpDocScanForm::reject() {
    // Escape cancels the run; the window goes when the scanner has stopped.
    if (FMayClose)
        QDialog::reject();
    else if (FCancel->isEnabled())
        FCancel->click();
}

// ---- source selection --------------------------------------------------------------------

TScanSourceForm::TScanSourceForm(const QList<TScanSource>& sources, int current, QWidget* parent)
    : QDialog(Owner(parent)) {
    setObjectName(QStringLiteral("ScanSourceForm"));
    setWindowTitle(QStringLiteral("选择扫描仪"));
    ProgramFont(this);
    FList = new QTreeWidget(this);
    FList->setObjectName(QStringLiteral("SourceList"));
    FList->setRootIsDecorated(false);
    FList->setHeaderLabels(
        {QStringLiteral("厂商"), QStringLiteral("型号"), QStringLiteral("类型"), QStringLiteral("设备名")});
    // The rows keep the order of the list handed in, so a row's index is the source's index.
    // Sorting the view would break that, as Chosen returns the row.
    for (const TScanSource& s : sources)
        new QTreeWidgetItem(FList, {s.Vendor, s.Model, s.Type, s.Name});
    FList->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    if (current >= 0 && current < FList->topLevelItemCount())
        FList->setCurrentItem(FList->topLevelItem(current));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("选择"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FList, &QTreeWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("扫描时使用的扫描仪："), this));
    layout->addWidget(FList);
    layout->addWidget(buttons);
    resize(520, 260);
}

// -1 when no row is current, which is possible even after the accept button; SelectSource treats
// it like a cancel.
int TScanSourceForm::Chosen() const {
    return FList->currentItem() ? FList->indexOfTopLevelItem(FList->currentItem()) : -1;
}

// ---- scan settings -----------------------------------------------------------------------

TScanSettingsForm::TScanSettingsForm(const TScanSource& device, const TScanCapabilities& caps,
                                     const TScanSettings& settings, QWidget* parent)
    : QDialog(Owner(parent)) {
    setObjectName(QStringLiteral("ScanSettingsForm"));
    setWindowTitle(QStringLiteral("扫描设置"));
    ProgramFont(this);
    auto combo = [this](const char* name) {
        auto* box = new QComboBox(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setMinimumWidth(200);
        return box;
    };
    FSource = combo("SourceBox");
    // Each entry pairs a text for the clerk with the device's value as item data; Settings reads
    // only the data. Where the device lists no sources or resolutions, a single default entry
    // carries an empty name or 0.
    for (const QString& s : caps.Sources)
        FSource->addItem(SourceText(s), s);
    if (caps.Sources.isEmpty())
        FSource->addItem(QStringLiteral("默认"), QString());
    FResolution = combo("ResolutionBox");
    for (int dpi : caps.Resolutions)
        FResolution->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    if (caps.Resolutions.isEmpty())
        FResolution->addItem(QStringLiteral("默认"), 0);
    FMode = combo("ModeBox");
    for (TScanMode mode : caps.Modes)
        FMode->addItem(ModeText(mode), int(mode));
    FPage = combo("PageBox");
    for (const QString& page : caps.PageSizes)
        FPage->addItem(page, page);
    FPage->addItem(QStringLiteral("整个扫描区"), QString());

    // A stored value the device does not offer leaves the first entry current: 300 dpi stored
    // against 150, 200 and 600 gives -1 from findData, and 150 stays.
    auto select = [](QComboBox* box, const QVariant& value) {
        const int i = box->findData(value);
        if (i >= 0)
            box->setCurrentIndex(i);
    };
    select(FSource, settings.Source);
    // A resolution never chosen: 200 dpi, which keeps a page readable and small.
    if (settings.Resolution > 0)
        select(FResolution, settings.Resolution);
    else
        select(FResolution, 200);
    select(FMode, int(settings.Mode));
    // A stored page size that is empty is looked up only if the device lists no sizes. Otherwise
    // the first listed size stays current instead of the whole-area entry at the end.
    if (!settings.PageSize.isEmpty() || caps.PageSizes.isEmpty())
        select(FPage, settings.PageSize);

    auto* form = new QFormLayout;
    auto* name = new QLabel(device.Vendor + u' ' + device.Model, this);
    name->setObjectName(QStringLiteral("DeviceLabel"));
    form->addRow(QStringLiteral("扫描仪："), name);
    form->addRow(QStringLiteral("纸张来源："), FSource);
    form->addRow(QStringLiteral("分辨率："), FResolution);
    form->addRow(QStringLiteral("色彩模式："), FMode);
    form->addRow(QStringLiteral("纸张大小："), FPage);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* scan = buttons->addButton(QStringLiteral("扫描"), QDialogButtonBox::AcceptRole);
    scan->setObjectName(QStringLiteral("ScanBtn"));
    scan->setDefault(true);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("CancelBtn"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TScanSettings TScanSettingsForm::Settings() const {
    TScanSettings s;
    s.Source = FSource->currentData().toString();
    s.Resolution = FResolution->currentData().toInt();
    // The mode box has no default entry, so it can be empty; its current data would then read as
    // 0, whichever mode that is, and grey is named explicitly instead.
    s.Mode = FMode->count() ? TScanMode(FMode->currentData().toInt()) : TScanMode::Grey;
    s.PageSize = FPage->currentData().toString();
    return s;
}

// ---- the commands ------------------------------------------------------------------------

QByteArray ImpDocScan::EncodePage(const QImage& page) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed encoding gives empty bytes, not an exception: this runs on the encoder thread, and
    // ScanInto counts empty bytes as a failed page.
    if (!page.save(&buffer, "JPEG", 50))
        return {};
    return bytes;
}

int ImpDocScan::AcquireEncoded(TScanner& scanner, const TScanSettings& settings,
                               const std::function<void(const QByteArray& bytes)>& deliver) {
    // Encoding a 300-dpi page takes about as long as a scanner's driver takes to deliver
    // the next, so the two overlap. A few pages at most wait to be encoded: a scanner
    // faster than the encoder is held back rather than fill the memory with pages.
    constexpr size_t kWaiting = 2;
    // The lock guards both the queue and the ended flag. One condition variable serves both
    // directions, a page to encode and room for another, hence notify_all throughout.
    std::mutex lock;
    std::condition_variable changed;
    std::deque<QImage> waiting;
    bool ended = false;
    // Takes pages in the order queued and leaves only when the queue is empty and the run has
    // ended, so pages still waiting at the end are encoded first. Encoding and delivery happen
    // outside the lock, leaving the scanner free to queue the next page meanwhile.
    std::thread encoder([&] {
        for (;;) {
            QImage page;
            {
                std::unique_lock guard(lock);
                changed.wait(guard, [&] { return !waiting.empty() || ended; });
                if (waiting.empty())
                    return;
                page = std::move(waiting.front());
                waiting.pop_front();
            }
            changed.notify_all();
            deliver(EncodePage(page));
        }
    });
    int pages = 0;
    std::exception_ptr failure;
    // The failure is kept, not let through: destroying a thread that has not been joined ends the
    // program, so the encoder must be stopped and joined before the exception goes on.
    try {
        pages = scanner.Acquire(settings, [&](const QImage& page, int) {
            std::unique_lock guard(lock);
            // Holds the scanner back. With page 1 being encoded and pages 2 and 3 waiting, page 4
            // blocks here until the encoder has finished page 1 and taken page 2.
            changed.wait(guard, [&] { return waiting.size() < kWaiting; });
            waiting.push_back(page);
            guard.unlock();
            changed.notify_all();
        });
    } catch (...) {
        failure = std::current_exception();
    }
    {
        // Set under the lock, so the encoder cannot test the flag, miss the change and then sleep
        // through the notification.
        const std::lock_guard guard(lock);
        ended = true;
    }
    changed.notify_all();
    // Every page read is encoded and delivered before the run counts as ended.
    encoder.join();
    if (failure)
        std::rethrow_exception(failure);
    return pages;
}

// Returns 0 when there is no document, no usable scanner or the clerk cancels the settings. A run
// that breaks off later still returns the pages added before it.
int ImpDocScan::ScanInto(TImpDocPageArea* area) {
    TImpDocWorkSet* set = area ? area->WorkSet() : nullptr;
    TImpDoc* doc = set ? set->CurrentDocument() : nullptr;
    if (!doc) {
        Prompter().Message(TMsgKind::Information, QStringLiteral("没有选中要添加的要件项！"),
                           TMsgButtons::Ok);
        return 0;
    }
    // Declared outside the try because the scanner must outlive the opening: the settings form,
    // the worker and the cancel connection all use it.
    std::unique_ptr<TScanner> scanner;
    TScanCapabilities caps;
    try {
        scanner = std::make_unique<TScanner>();
        bool available = false;
        {
            // The inner block ends the wait cursor before the message below can appear.
            TWaitCursor wait;
            available = scanner->IsAvailable();
        }
        if (!available) {
            Prompter().Message(TMsgKind::Error, kNotConfigured, TMsgButtons::Ok);
            return 0;
        }
        TWaitCursor wait;
        caps = scanner->OpenSource();
    } catch (const EScannerError&) {
        Prompter().Message(TMsgKind::Error, kNotConfigured, TMsgButtons::Ok);
        return 0;
    } catch (const ETwainError&) {
        Prompter().Message(TMsgKind::Error, kDeviceFailed, TMsgButtons::Ok);
        return 0;
    }

    TScanSettings settings;
    {
        TScanSettingsForm form(scanner->Sources().at(scanner->DefaultIndex()), caps, scanner->LoadSettings(),
                               area->window());
        if (form.exec() != QDialog::Accepted)
            return 0;
        settings = form.Settings();
        // Stored before the run starts, so the choice is kept even if the scan then fails.
        scanner->SaveSettings(settings);
    }

    // The run goes on a worker; each page comes back here as its JPEG bytes and
    // becomes a page at once, so a page the scanner delivered is never lost to a
    // later failure. Pages that arrive while the window is busy wait together and are
    // added together: the journal written and the page list filled once for them.
    TImpDocScanForm progress(area->window());
    int added = 0;
    QStringList failed;
    std::mutex arrivedLock;
    QList<QByteArray> arrived;
    // Runs on the window's thread. The file is written first and then entered in the working set;
    // if either step fails, the file is removed and its name kept for the warning at the end, and
    // the run goes on with the next page.
    auto addPage = [&](const QByteArray& bytes) {
        const QString name = set->NewPageFileName(doc, ImpDocFiles::ScanSourceName(set->NextPageNumber(doc)));
        QFile file(set->WorkFolder() + u'/' + name);
        // Empty bytes mean the page could not be encoded. A short write, as on a full disk, shows
        // up in the count returned or in the flush.
        if (bytes.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() ||
            !file.flush()) {
            file.remove();
            failed << name;
            return;
        }
        file.close();
        // Caught here because this is called from the event loop, which an exception must not pass
        // through.
        try {
            set->AddPageFile(doc, name);
        } catch (const EQxError&) {
            QFile::remove(file.fileName());
            failed << name;
            return;
        }
        ++added;
    };
    // The page list and the page shown follow the run a few times a second: a feeder
    // delivers pages faster than a clerk can look at them, and refilling the list and
    // decoding each page for the view would take the time the scanner needs.
    constexpr int kShowEveryMs = 250;
    QTimer showTimer;
    showTimer.setSingleShot(true);
    QElapsedTimer shownAt;
    bool stale = false;
    auto showAdded = [&] {
        stale = false;
        // The clock restarts before the list is refilled, so the time of the refill itself counts
        // towards the interval.
        shownAt.start();
        area->FillPageList();
        area->ShowPage(int(doc->Pages.size()));
        Q_EMIT area->Changed();
    };
    QObject::connect(&showTimer, &QTimer::timeout, &progress, showAdded);
    auto addArrived = [&] {
        QList<QByteArray> pages;
        {
            // Swapping keeps the lock short: the encoder thread can hand over further pages while
            // these are written to disk. It also empties the list, which makes the next page post
            // a new call.
            const std::lock_guard guard(arrivedLock);
            pages.swap(arrived);
        }
        const int before = added;
        {
            TImpDocWorkSet::TJournalBatch batch(set);
            for (const QByteArray& bytes : std::as_const(pages))
                addPage(bytes);
        }
        if (added == before)
            return;
        progress.SetPages(added);
        stale = true;
        if (showTimer.isActive())
            return;
        // The first pages show at once, as the clock has not started. Later, a refresh 100 ms ago
        // starts the timer with 150 ms; one 400 ms ago gives -150 and shows immediately.
        const qint64 wait = shownAt.isValid() ? kShowEveryMs - shownAt.elapsed() : 0;
        if (wait > 0)
            showTimer.start(int(wait));
        else
            showAdded();
    };
    std::exception_ptr failure;
    TScanner* s = scanner.get();
    // Called on the window's thread while the worker is inside the scan, so RequestCancel has to
    // work across threads. The pointer stays valid because the scanner is released only after the
    // join.
    QObject::connect(&progress, &TImpDocScanForm::CancelRequested, &progress, [s] { s->RequestCancel(); });
    // The worker borrows the locals by reference, so it must be joined before this method returns.
    // It catches everything, since an exception leaving a thread ends the program.
    std::thread worker([&, s] {
        try {
            AcquireEncoded(*s, settings, [&](const QByteArray& bytes) {
                bool first = false;
                {
                    const std::lock_guard guard(arrivedLock);
                    // A list that already holds pages has a call pending, so only the page that
                    // finds it empty posts one.
                    first = arrived.isEmpty();
                    arrived << bytes;
                }
                // One call waiting in the window's queue takes every page that came.
                if (first)
                    QMetaObject::invokeMethod(&progress, addArrived, Qt::QueuedConnection);
            });
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted after the last page's call, and posted calls to one object arrive in order, so
        // the pages are added before the window closes.
        QMetaObject::invokeMethod(&progress, &TImpDocScanForm::Finish, Qt::QueuedConnection);
    });
    progress.exec();
    // After the join the failure may be read without a lock, as the worker can no longer write it.
    worker.join();
    // Pages still on their way become pages before the window closes.
    QCoreApplication::sendPostedEvents(&progress, QEvent::MetaCall);
    addArrived();
    // A refresh still waiting for the timer is made directly instead, so the list ends up showing
    // the last page.
    showTimer.stop();
    if (stale)
        showAdded();
    // Released before the messages below, so the device is not held while they wait for the clerk.
    scanner.reset();
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const EQxError&) {
            Prompter().Message(TMsgKind::Error, kDeviceFailed, TMsgButtons::Ok);
        } catch (const std::exception&) {
            Prompter().Message(TMsgKind::Error, kDeviceFailed, TMsgButtons::Ok);
        }
    }
    if (!failed.isEmpty())
        Prompter().Message(TMsgKind::Warning,
                           QStringLiteral("以下扫描页保存失败:\n\r") + failed.join(QStringLiteral("\n\r")),
                           TMsgButtons::Ok);
    return added;
}

// The scanner calls back with the devices found and the current one; an empty answer means that no
// choice was made.
void ImpDocScan::SelectSource(QWidget* parent) {
    try {
        TScanner scanner;
        {
            // Network scanners answer the search in their own time.
            TWaitCursor wait;
            scanner.OpenManager();
        }
        scanner.SelectSource([parent](const QList<TScanSource>& sources, int current) -> std::optional<int> {
            TScanSourceForm form(sources, current, parent);
            if (form.exec() != QDialog::Accepted || form.Chosen() < 0)
                return std::nullopt;
            return form.Chosen();
        });
    } catch (const EQxError&) {
        Prompter().Message(TMsgKind::Error, QStringLiteral("TWAIN Database管理工具未安装"), TMsgButtons::Ok);
    }
}
