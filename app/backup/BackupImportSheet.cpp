/*
 * Runs a staged import dialog, review → running → done, over a backup file that is loaded on
 * pool_. On its first show it loads the preselected file or opens the file chooser. Load results
 * that arrive late are dropped through loadGeneration_. startImport asks for confirmation when a
 * replace would delete items, using a dry run of compute. applySections then snapshots the chosen
 * lists, writes the dated and to-do envelopes, and subscribes the file's channels on pool_ with
 * progress and cancellation. The done stage rebuilds result rows, the undo row and one row per
 * channel, with actions to enter an ID, subscribe anyway or request a release. runGeneration_
 * makes any work still in flight from an earlier run drop its result.
 */
#include "app/backup/BackupImportSheet.h"

#include "app/backup/BackupLists.h"
#include "app/common/Confirmation.h"
#include "app/common/QtText.h"
#include "app/common/ScreenFit.h"
#include "app/sheets/SheetParts.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxPainting.h"
#include "app/model/AppModel.h"
#include "app/style/SymbolIcons.h"
#include "core/api/APIClient.h"
#include "core/api/APIError.h"
#include "core/backup/BackupFileIO.h"
#include "core/calendar/DateFormatting.h"
#include "core/text/Whitespace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCoroFuture>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace pelimo {

namespace {

// Wall-clock time cut to whole milliseconds. It is the "now" passed to BackupApply in compute.
Timestamp currentTime()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// Used for the warning triangle and for the text of channel rows that still need the user.
const QColor orange(255, 149, 0);

// getOpenFileName returns an empty string on cancel. chooseFile reads the empty string as "no new
// file".
QString defaultOpenLocation(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("백업 파일 열기"),
                                        SheetParts::filePanelFolder(),
                                        QStringLiteral("Pelimo 백업 (*.pelimo);;JSON (*.json)"));
}

// The number shown is only the items that would be deleted, as summed from startImport's dry run.
bool confirmReplace(QWidget* parent, std::int64_t deleted)
{
    return confirmation(parent, QMessageBox::Warning, QStringLiteral("전체 교체"), QStringLiteral("전체 교체"),
                        QStringLiteral("이 기기의 %1개 항목이 삭제되고 파일 내용으로 바뀝니다. 되돌리려면 결과 화면에서 "
                                       "「되돌리기」를 눌러야 합니다.")
                            .arg(deleted),
                        QStringLiteral("바꾸기"), QStringLiteral("취소"))
        .exec();
}

// The return after the switch covers an outcome value outside the listed enumerators.
std::string statusText(SubscriptionImportOutcome outcome)
{
    switch (outcome) {
    case SubscriptionImportOutcome::subscribed: return "구독됨";
    case SubscriptionImportOutcome::alreadySubscribed: return "이미 구독 중 · 아이디 유지";
    case SubscriptionImportOutcome::duplicateID: return "이미 등록된 아이디 — 해제 필요";
    case SubscriptionImportOutcome::duplicateConfirmable: return "이미 등록된 아이디 — 확인 후 구독 가능";
    case SubscriptionImportOutcome::idRequired: return "아이디 입력 필요";
    case SubscriptionImportOutcome::codeGone: return "코드 만료";
    case SubscriptionImportOutcome::failed: return "실패";
    case SubscriptionImportOutcome::duplicateInFile: return "파일에 중복 — 한 번만 처리";
    }
    return "실패";
}

// Used to decide whether a typed ID counts as blank. For example, " a@b " gives "a@b", and "   "
// gives "", which keeps the buttons disabled.
std::string trimmed(const QString& text)
{
    return std::string(trimWhitespaceAndNewlines(text.toStdString()));
}

// What a dry run or an apply computes for the chosen sections.
struct Applied {
    std::optional<DDayEnvelope> ddays;
    std::optional<TodoEnvelope> todos;
    std::vector<BackupController::SectionResult> results;
};

// Reads the current lists and the file but writes nothing. The same call serves as startImport's
// dry run and as applySections' real apply, so both see the same counts. Subscriptions are not
// handled here.
Applied compute(const BackupFile& file, const std::set<BackupSectionKind>& selected, BackupApply::Mode mode,
                const BackupLists& lists)
{
    Applied applied;
    const Timestamp now = currentTime();
    const Calendar calendar = Calendar::system();
    const auto& sections = file.sections;
    // A section is applied only when it is selected, the file carries it, and the device has its
    // list.
    if (selected.contains(BackupSectionKind::ddays) && sections.ddays && lists.ddays()) {
        auto [envelope, counts] =
            BackupApply::applyDDays(*sections.ddays, lists.ddays()->items(), lists.ddays()->tombstones(), 1, mode,
                                    now, calendar, sections.droppedDDays, sections.droppedDDayIDs);
        applied.ddays = std::move(envelope);
        applied.results.push_back({BackupSectionKind::ddays, counts});
    }
    if (selected.contains(BackupSectionKind::todos) && sections.todos && lists.todos()) {
        auto [envelope, counts] =
            BackupApply::applyTodos(*sections.todos, lists.todos()->items(), lists.todos()->tombstones(), 1, mode,
                                    now, calendar, sections.droppedTodos, sections.droppedTodoIDs);
        applied.todos = std::move(envelope);
        applied.results.push_back({BackupSectionKind::todos, counts});
    }
    return applied;
}

} // namespace

// preselected_ is used once, on the first show. chooseLocation_ and confirm_ default to the real
// dialogs.
BackupImportSheet::BackupImportSheet(BackupLists& lists, QThreadPool* pool, std::optional<QString> preselected,
                                     QWidget* parent)
    : QDialog(parent)
    , lists_(lists)
    , pool_(pool)
    , preselected_(std::move(preselected))
    , chooseLocation_([this] { return defaultOpenLocation(this); })
    , confirm_([this](std::int64_t deleted) { return confirmReplace(this, deleted); })
{
    setWindowTitle(QStringLiteral("가져오기"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(460);
    // The sheet grows and shrinks with its stage up to the screen's height; what does not fit
    // then scrolls inside the stage, the buttons stay in sight.
    ScreenFit::followContent(this);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    column->addWidget(SheetParts::label(QStringLiteral("가져오기"), 15, QFont::Bold, this));
    subtitle_ = SheetParts::caption(QString(), 12, this);
    subtitle_->setWordWrap(false);
    column->addWidget(subtitle_);

    // The stack holds four pages. refresh picks one from stage_, and in review also from whether a
    // file is loaded.
    stages_ = new QStackedWidget(this);
    column->addWidget(stages_, 1);

    // Review without a file: the prompt, or why the file could not be read.
    emptyPage_ = new QWidget(stages_);
    auto* empty = new QVBoxLayout(emptyPage_);
    empty->setAlignment(Qt::AlignCenter);
    emptyPage_->setMinimumHeight(160);
    emptyIcon_ = new QLabel(emptyPage_);
    emptyIcon_->setPixmap(SymbolIcons::pixmap("exclamationmark.triangle.fill", 22, orange, devicePixelRatioF()));
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyText_ = SheetParts::caption(QString(), 12, emptyPage_);
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyText_->setObjectName(QStringLiteral("importError"));
    auto* pick = new QPushButton(QStringLiteral("파일 고르기…"), emptyPage_);
    pick->setAutoDefault(false);
    empty->addWidget(emptyIcon_);
    empty->addWidget(emptyText_);
    empty->addWidget(pick, 0, Qt::AlignCenter);
    connect(pick, &QPushButton::clicked, this, &BackupImportSheet::chooseFile);
    stages_->addWidget(emptyPage_);

    // Review of a loaded file: sections, mode, the channels it lists.
    reviewPage_ = new QWidget(stages_);
    auto* reviewScroll = new QVBoxLayout(reviewPage_);
    reviewScroll->setContentsMargins(0, 0, 0, 0);
    auto* reviewForm = new QWidget(reviewPage_);
    auto* review = new QVBoxLayout(reviewForm);
    review->setContentsMargins(0, 0, 0, 0);
    reviewScroll->addWidget(SheetParts::formScroll(reviewForm, reviewPage_));
    auto* kindsTitle = SheetParts::caption(QStringLiteral("가져올 종류"), 12, reviewPage_);
    review->addWidget(kindsTitle);
    for (BackupSectionKind kind : BackupSectionKinds::allCases) {
        auto* row = new QHBoxLayout;
        auto* toggle = new QCheckBox(qString(BackupSectionKinds::title(kind)), reviewPage_);
        toggle->setFont(InboxPainting::font(13));
        auto* count = SheetParts::caption(QString(), 12, reviewPage_);
        count->setWordWrap(false);
        row->addWidget(toggle);
        row->addStretch(1);
        row->addWidget(count);
        review->addLayout(row);
        toggles_[kind] = toggle;
        counts_[kind] = count;
        connect(toggle, &QCheckBox::toggled, this, [this, kind](bool on) { setSelected(kind, on); });
    }
    review->addSpacing(8);
    review->addWidget(SheetParts::caption(QStringLiteral("방식"), 12, reviewPage_));
    auto* modes = new QHBoxLayout;
    modes->setSpacing(0);
    mergeButton_ = new QPushButton(QStringLiteral("병합"), reviewPage_);
    replaceButton_ = new QPushButton(QStringLiteral("전체 교체"), reviewPage_);
    // The button group makes the two mode buttons exclusive when clicked. refresh also sets both
    // from mode_.
    auto* modeGroup = new QButtonGroup(this);
    for (QPushButton* button : {mergeButton_, replaceButton_}) {
        button->setCheckable(true);
        button->setAutoDefault(false);
        modeGroup->addButton(button);
        modes->addWidget(button);
    }
    modes->addStretch(1);
    review->addLayout(modes);
    connect(mergeButton_, &QPushButton::clicked, this, [this] { setMode(BackupApply::Mode::merge); });
    connect(replaceButton_, &QPushButton::clicked, this, [this] { setMode(BackupApply::Mode::replace); });
    modeNote_ = SheetParts::caption(QString(), 12, reviewPage_);
    review->addWidget(modeNote_);
    review->addWidget(SheetParts::caption(QStringLiteral("구독 채널은 이 기기에 새로 등록합니다. 이미 구독 중인 채널은 건너뜁니다."), 12, reviewPage_));
    channelList_ = SheetParts::caption(QString(), 11, reviewPage_);
    channelList_->setObjectName(QStringLiteral("importChannels"));
    review->addWidget(channelList_);
    review->addStretch(1);
    stages_->addWidget(reviewPage_);

    // Running: applying, then the channels one by one.
    runningPage_ = new QWidget(stages_);
    auto* running = new QVBoxLayout(runningPage_);
    running->setAlignment(Qt::AlignCenter);
    runningPage_->setMinimumHeight(140);
    progress_ = new QProgressBar(runningPage_);
    progress_->setFixedWidth(220);
    progress_->setTextVisible(false);
    progressText_ = new QLabel(runningPage_);
    progressText_->setTextFormat(Qt::PlainText);
    progressText_->setAlignment(Qt::AlignCenter);
    running->addWidget(progress_, 0, Qt::AlignCenter);
    running->addWidget(progressText_);
    stages_->addWidget(runningPage_);

    // Done: the result lines, the undo row and the channel rows.
    donePage_ = new QWidget(stages_);
    auto* done = new QVBoxLayout(donePage_);
    done->setContentsMargins(0, 0, 0, 0);
    auto* results = new QWidget(donePage_);
    resultsColumn_ = new QVBoxLayout(results);
    resultsColumn_->setContentsMargins(0, 0, 6, 0);
    resultsColumn_->setSpacing(8);
    // No sideways scrolling: the rows fit the sheet's width (long channel names elide).
    QScrollArea* scroll = SheetParts::formScroll(results, donePage_);
    scroll->setMaximumHeight(360);
    done->addWidget(scroll);
    stages_->addWidget(donePage_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cancelButton_ = new QPushButton(QStringLiteral("취소"), this);
    anotherButton_ = new QPushButton(QStringLiteral("다른 파일 고르기…"), this);
    importButton_ = SheetParts::prominentButton(QStringLiteral("가져오기"), this);
    finishButton_ = SheetParts::prominentButton(QStringLiteral("완료"), this);
    for (QPushButton* button : {cancelButton_, anotherButton_})
        button->setAutoDefault(false);
    for (QPushButton* button : {cancelButton_, anotherButton_, importButton_, finishButton_})
        buttons->addWidget(button);
    column->addLayout(buttons);
    // While channels are being subscribed, 취소 stops the run instead of closing. reject() refuses
    // to close in that stage too.
    connect(cancelButton_, &QPushButton::clicked, this, [this] {
        if (stage_ == Stage::running)
            cancelSubscriptions();
        else
            reject();
    });
    connect(anotherButton_, &QPushButton::clicked, this, &BackupImportSheet::chooseAnotherFile);
    connect(importButton_, &QPushButton::clicked, this, &BackupImportSheet::startImport);
    connect(finishButton_, &QPushButton::clicked, this, &QDialog::accept);

    // Test automation can ask for the replace mode up front.
    const auto& environment = lists_.model().environment();
    // Only the exact value "replace" switches the mode; any other value leaves the default.
    if (const auto it = environment.find("PELIMO_BACKUP_MODE"); it != environment.end() && it->second == "replace")
        mode_ = BackupApply::Mode::replace;
    refresh();
}

// The flag is shared with the worker, so setting it makes a running subscription loop stop before
// its next channel even though the sheet is gone.
BackupImportSheet::~BackupImportSheet()
{
    if (runCancelled_)
        *runCancelled_ = true;
}

void BackupImportSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Later shows, for example after the window is restored, must not load the file or open the
    // chooser again.
    if (appeared_)
        return;
    appeared_ = true;
    if (preselected_)
        loadChosenFile(*preselected_);
    else
        QTimer::singleShot(0, this, &BackupImportSheet::chooseFile);
}

void BackupImportSheet::reject()
{
    // A running import cannot be walked away from: its channels would be left half done.
    if (stage_ == Stage::running)
        return;
    QDialog::reject();
}

// A cancel with no file loaded closes the sheet. A cancel with a file already loaded keeps
// reviewing that file.
void BackupImportSheet::chooseFile()
{
    const QString path = chooseLocation_();
    if (!path.isEmpty()) {
        loadChosenFile(path);
        return;
    }
    if (!file_)
        reject();
}

QCoro::Task<> BackupImportSheet::loadChosenFile(QString path)
{
    QPointer<BackupImportSheet> self(this);
    // Each call takes a new generation number. Only the call that still holds the newest number
    // may write its result.
    const quint64 generation = ++loadGeneration_;
    // A failure is carried back as an exception_ptr and turned into a message on the GUI thread by
    // decodeErrorMessage.
    auto loading = QtConcurrent::run(pool_, [target = path.toStdString()]() -> std::pair<std::optional<BackupFile>, std::exception_ptr> {
        try {
            return {BackupFileIO::loadBackupFile(target), nullptr};
        } catch (...) {
            return {std::nullopt, std::current_exception()};
        }
    });
    auto [loaded, error] = co_await loading;
    // Only the newest load writes the sheet: a slow earlier one must not replace the file just picked.
    if (!self || generation != loadGeneration_)
        co_return;
    if (loaded) {
        adoptFile(std::move(*loaded), path);
    } else {
        // A failed load drops any earlier file, so review shows the empty page with the error.
        file_.reset();
        errorMessage_ = qString(BackupController::decodeErrorMessage(error));
        refresh();
        Q_EMIT fileChanged();
    }
}

void BackupImportSheet::adoptFile(BackupFile file, const QString& path)
{
    file_ = std::move(file);
    fileName_ = QFileInfo(path).fileName();
    errorMessage_.reset();
    selected_.clear();
    // Preselects each section the file carries, that is, each one where countSection has a value,
    // even a section with zero items.
    for (BackupSectionKind kind : BackupSectionKinds::allCases) {
        if (file_->countSection(kind))
            selected_.insert(kind);
    }
    refresh();
    Q_EMIT fileChanged();
}

void BackupImportSheet::setSelected(BackupSectionKind kind, bool on)
{
    if (on)
        selected_.insert(kind);
    else
        selected_.erase(kind);
    // The checkbox itself is brought in line by refresh, which blocks its signals.
    refresh();
}

void BackupImportSheet::setMode(BackupApply::Mode mode)
{
    mode_ = mode;
    refresh();
}

void BackupImportSheet::startImport()
{
    // Import runs only from review, with a file loaded and at least one section chosen.
    if (!file_ || selected_.empty() || stage_ != Stage::review)
        return;
    if (mode_ == BackupApply::Mode::replace) {
        // A replace removes the items the file lacks: ask first, with their number. Items the
        // file holds too are updated in place and are not counted (the undo covers both).
        const Applied dryRun = compute(*file_, selected_, mode_, lists_);
        std::int64_t deleted = 0;
        for (const auto& result : dryRun.results)
            deleted += result.counts.deleted;
        // With nothing to delete, a replace goes ahead without asking.
        if (deleted > 0 && !confirm_(deleted))
            return;
    }
    applySections();
}

void BackupImportSheet::applySections()
{
    if (!file_)
        return;
    setStage(Stage::running);
    // The snapshot is taken before replaceAll so that undo can bring back exactly the state before
    // the import.
    snapshot_ = lists_.snapshot(selected_);
    undone_ = false;
    Applied applied = compute(*file_, selected_, mode_, lists_);
    if (applied.ddays && lists_.ddays())
        lists_.ddays()->replaceAll(*applied.ddays);
    if (applied.todos && lists_.todos())
        lists_.todos()->replaceAll(*applied.todos);
    results_ = std::move(applied.results);

    const auto& subscriptions = file_->sections.subscriptions;
    // Channels run only when they are chosen and the file lists at least one. Otherwise the sheet
    // goes straight to done.
    if (selected_.contains(BackupSectionKind::subscriptions) && subscriptions && !subscriptions->empty()) {
        importSubscriptions(*subscriptions);
        return;
    }
    setStage(Stage::done);
}

QCoro::Task<> BackupImportSheet::importSubscriptions(std::vector<BackupSubscription> entries)
{
    QPointer<BackupImportSheet> self(this);
    // A new run generation makes retries and releases still in flight from the last run discard
    // their results.
    const quint64 generation = ++runGeneration_;
    subscriptionsCut_ = entries.size() > maxSubscriptions;
    subscriptionsStopped_ = false;
    // A file with more than maxSubscriptions entries is cut to that many. subscriptionsCut_
    // records that the cut happened.
    if (subscriptionsCut_)
        entries.resize(maxSubscriptions);
    // Application IDs of the channels the model already follows. The plan uses them to tell which
    // channels are already subscribed.
    std::set<std::string> followed;
    for (const SubscriptionSummary& subscription : lists_.model().overview()->subscriptions())
        followed.insert(subscription.applicationId);
    const auto plan = BackupSubscriptionImport::makePlan(entries, followed, lists_.savedExternalId());

    // Stops any earlier run, then gives this run its own flag, so cancelling one run cannot affect
    // another.
    if (runCancelled_)
        *runCancelled_ = true;
    runCancelled_ = std::make_shared<std::atomic_bool>(false);
    subProgress_.reset();
    refresh();
    // The plan, the API, the flag and the QPointer are copied into the worker, so the worker never
    // reads the sheet's members.
    auto running = QtConcurrent::run(pool_, [plan, api = lists_.model().api(), cancelled = runCancelled_, self] {
        return BackupSubscriptionImport::run(
            plan,
            [api](BackupSubscription& entry) { BackupSubscriptionImport::subscribeAsAsked(*api, entry); },
            [cancelled] { return cancelled->load(); },
            [self](int done, int total) {
                // Progress arrives on the worker thread. It is queued to the GUI thread and
                // checked against self there before the sheet is touched.
                QMetaObject::invokeMethod(
                    self.data(),
                    [self, done, total] {
                        if (!self)
                            return;
                        // A total of 0 resets the progress, which leaves the bar in its busy
                        // style. For example, (3, 10) shows 3 of 10.
                        self->subProgress_ = total > 0 ? std::optional(std::pair(done, total)) : std::nullopt;
                        self->refresh();
                    },
                    Qt::QueuedConnection);
            });
    });
    auto rows = co_await running;
    if (!self || generation != runGeneration_)
        co_return;
    // True only when 취소, a new file or the destructor set the flag during this run.
    subscriptionsStopped_ = runCancelled_->load();
    subProgress_.reset();
    subRows_.clear();
    for (const auto& row : rows)
        subRows_.push_back({row.applicationId, row.name, row.outcome, row.subscribeCode, row.externalId,
                            row.usedSettingsID, std::nullopt});
    // Reloads the model's subscriptions so it knows about the channels just added. The sheet is
    // checked again after the await.
    auto refreshing = lists_.model().refreshSubscriptions();
    co_await refreshing;
    if (!self || generation != runGeneration_)
        co_return;
    setStage(Stage::done);
    Q_EMIT rowsChanged();
}

void BackupImportSheet::cancelSubscriptions()
{
    // The run checks this flag before each channel. refresh then disables 취소, because the flag is
    // now set.
    if (runCancelled_)
        *runCancelled_ = true;
    refresh();
}

std::optional<std::string> BackupImportSheet::saveFailure(BackupSectionKind section) const
{
    const PersonalListBase* list = nullptr;
    if (section == BackupSectionKind::ddays)
        list = lists_.ddays();
    else if (section == BackupSectionKind::todos)
        list = lists_.todos();
    // Subscriptions and other sections have no personal list, so they never report a save failure.
    return list ? list->saveFailure() : std::nullopt;
}

bool BackupImportSheet::canUndo() const
{
    // Undo needs a snapshot, must not have run already, and needs at least one section that
    // changed something. A merge that added, updated and deleted nothing is not undoable.
    if (!snapshot_ || undone_)
        return false;
    for (const auto& result : results_) {
        if (result.counts.added + result.counts.updated + result.counts.deleted > 0)
            return true;
    }
    return false;
}

void BackupImportSheet::undo()
{
    if (!canUndo())
        return;
    // Restores only the snapshotted lists. Channels that were subscribed stay subscribed.
    lists_.restore(*snapshot_);
    undone_ = true;
    rebuildRows();
}

void BackupImportSheet::chooseAnotherFile()
{
    // Stops a run and bumps the generation so that results still in flight are dropped. Then
    // everything from the done stage is cleared.
    if (runCancelled_)
        *runCancelled_ = true;
    ++runGeneration_;
    results_.clear();
    subRows_.clear();
    snapshot_.reset();
    undone_ = false;
    editingRow_.reset();
    busyRows_.clear();
    errorMessage_.reset();
    // Returning to review before the chooser means a cancel keeps the current file in review.
    // file_ is still set, so chooseFile does not close the sheet.
    setStage(Stage::review);
    chooseFile();
}

void BackupImportSheet::toggleIDEntry(std::size_t row)
{
    // Only one row is edited at a time. Opening a row prefills the field with the saved ID.
    if (editingRow_ == row) {
        editingRow_.reset();
    } else {
        editingRow_ = row;
        idInput_ = QString::fromStdString(lists_.savedExternalId());
    }
    rebuildRows();
}

void BackupImportSheet::submitID(std::size_t row, const QString& typed)
{
    // The typed text is kept even when the request is refused, so rebuilt rows keep what was
    // typed.
    idInput_ = typed;
    const std::string id = trimmed(typed);
    // Blank IDs, rows out of range and busy rows are ignored. Otherwise this retries without the
    // duplicate confirmation and saves the ID as the default if it succeeds.
    if (id.empty() || row >= subRows_.size() || rowBusy(row))
        return;
    retry(row, id, false, true);
}

void BackupImportSheet::subscribeAnyway(std::size_t row)
{
    if (row >= subRows_.size() || rowBusy(row))
        return;
    // The file's own identifier: confirmed for this channel, but not made the saved default.
    retry(row, subRows_[row].externalId, true, false);
}

void BackupImportSheet::requestRelease(std::size_t row, const QString& typed)
{
    idInput_ = typed;
    const std::string id = trimmed(typed);
    if (id.empty() || row >= subRows_.size() || rowBusy(row))
        return;
    sendRelease(row, id);
}

QCoro::Task<> BackupImportSheet::retry(std::size_t row, std::optional<std::string> externalId, bool confirm,
                                       bool saveAsDefault)
{
    QPointer<BackupImportSheet> self(this);
    // The current generation is read but not bumped. Retries on several rows can then coexist,
    // while a new file or run still invalidates them all.
    const quint64 generation = runGeneration_;
    // A busy row disables the actions on every row until its request returns.
    busyRows_.insert(row);
    rebuildRows();
    auto sending = QtConcurrent::run(pool_, [api = lists_.model().api(), code = subRows_[row].code, externalId, confirm] {
        try {
            api->subscribe(code, externalId, confirm);
            return SubscriptionImportOutcome::subscribed;
        } catch (...) {
            // Every failure is mapped to an import outcome, which becomes the row's new status.
            return BackupSubscriptionImport::classify(std::current_exception());
        }
    });
    const SubscriptionImportOutcome outcome = co_await sending;
    if (!self || generation != runGeneration_)
        co_return;
    // subRows_ is rebuilt only under a new generation, so row still points at the same channel
    // here.
    busyRows_.erase(row);
    subRows_[row].outcome = outcome;
    if (outcome == SubscriptionImportOutcome::subscribed) {
        editingRow_.reset();
        // Only an identifier the user typed becomes the saved default.
        if (saveAsDefault && externalId && !externalId->empty())
            lists_.saveExternalId(*externalId);
        // Rebuilt before the model refresh so the new status shows while the refresh is awaited.
        rebuildRows();
        auto refreshing = lists_.model().refreshSubscriptions();
        co_await refreshing;
        if (!self)
            co_return;
    }
    rebuildRows();
    Q_EMIT rowsChanged();
}

QCoro::Task<> BackupImportSheet::sendRelease(std::size_t row, std::string externalId)
{
    QPointer<BackupImportSheet> self(this);
    const quint64 generation = runGeneration_;
    busyRows_.insert(row);
    rebuildRows();
    auto sending = QtConcurrent::run(pool_, [api = lists_.model().api(), code = subRows_[row].code, externalId] {
        try {
            api->requestExternalIDRelease(code, externalId);
            return std::string("해제를 요청했습니다.");
        } catch (const APIError& error) {
            // A 404 answer gets its own message. Every other failure gets the generic one.
            return std::string(error.status() == 404 ? "그 아이디를 쓰는 기기가 없습니다." : "요청하지 못했습니다.");
        } catch (...) {
            return std::string("요청하지 못했습니다.");
        }
    });
    const std::string notice = co_await sending;
    if (!self || generation != runGeneration_)
        co_return;
    busyRows_.erase(row);
    // Stored on the row so the notice survives rebuildRows.
    subRows_[row].releaseNotice = notice;
    rebuildRows();
    Q_EMIT rowsChanged();
}

void BackupImportSheet::setStage(Stage stage)
{
    if (stage_ == stage)
        return;
    stage_ = stage;
    // The rows are built before refresh switches to the done page.
    if (stage_ == Stage::done)
        rebuildRows();
    refresh();
    Q_EMIT stageChanged();
}

void BackupImportSheet::refresh()
{
    if (file_) {
        const Calendar calendar = Calendar::system();
        // The name, export date and source are elided in the middle to 420 pixels.
        subtitle_->setText(subtitle_->fontMetrics().elidedText(
            fileName_ + QStringLiteral(" · ") +
                qString(BackupController::exportDateText(file_->exportedAt, calendar, currentLocaleId())) +
                QStringLiteral(" · ") + qString(BackupController::sourceText(file_->source)),
            Qt::ElideMiddle, 420));
    } else {
        subtitle_->setText(QStringLiteral("백업 파일(.pelimo)을 고르십시오."));
    }

    switch (stage_) {
    case Stage::review:
        stages_->setCurrentWidget(file_ ? reviewPage_ : emptyPage_);
        break;
    case Stage::running:
        stages_->setCurrentWidget(runningPage_);
        break;
    case Stage::done:
        stages_->setCurrentWidget(donePage_);
        break;
    }

    emptyIcon_->setVisible(errorMessage_.has_value());
    emptyText_->setText(errorMessage_.value_or(QStringLiteral("파일을 고르십시오.")));

    if (file_) {
        for (BackupSectionKind kind : BackupSectionKinds::allCases) {
            const auto count = file_->countSection(kind);
            QCheckBox* toggle = toggles_.at(kind);
            // Blocked so that setChecked does not fire toggled, which would re-enter setSelected
            // and call refresh recursively.
            const QSignalBlocker quiet(toggle);
            // Sections the file does not carry stay disabled and show "없음".
            toggle->setEnabled(count.has_value());
            toggle->setChecked(selected_.contains(kind));
            counts_.at(kind)->setText(count ? QStringLiteral("%1개").arg(*count) : QStringLiteral("없음"));
        }
        QStringList names;
        if (const auto& subscriptions = file_->sections.subscriptions) {
            for (const auto& entry : *subscriptions) {
                // At most 20 names are listed. For example, 25 channels show 20 names plus " 외
                // 5개".
                if (names.size() == 20)
                    break;
                names << QString::fromStdString(entry.name);
            }
            QString text;
            if (!names.isEmpty()) {
                text = QStringLiteral("파일의 구독 채널: ") + names.join(QStringLiteral(", "));
                if (subscriptions->size() > std::size_t(names.size()))
                    text += QStringLiteral(" 외 %1개").arg(subscriptions->size() - std::size_t(names.size()));
            }
            if (subscriptions->size() > maxSubscriptions)
                text += QStringLiteral("\n한 번에 %1개까지만 가져옵니다.").arg(maxSubscriptions);
            channelList_->setText(text);
        } else {
            channelList_->clear();
        }
        channelList_->setVisible(!channelList_->text().isEmpty());
    }
    mergeButton_->setChecked(mode_ == BackupApply::Mode::merge);
    replaceButton_->setChecked(mode_ == BackupApply::Mode::replace);
    modeNote_->setText(mode_ == BackupApply::Mode::merge
                           ? QStringLiteral("같은 항목은 더 최근 것이 남고, 없는 항목만 추가됩니다.")
                           : QStringLiteral("고른 종류의 기존 항목을 지우고 파일 내용으로 바꿉니다."));

    if (subProgress_) {
        // A pair of (3, 10) shows 3 of 10. The range (0, 0) in the else branch makes the bar a
        // busy indicator.
        progress_->setRange(0, subProgress_->second);
        progress_->setValue(subProgress_->first);
        progressText_->setText(
            QStringLiteral("구독 채널 %1/%2 처리 중입니다…").arg(subProgress_->first).arg(subProgress_->second));
    } else {
        progress_->setRange(0, 0);
        progressText_->setText(QStringLiteral("가져오는 중입니다…"));
    }

    cancelButton_->setVisible(stage_ != Stage::done);
    // While channels are being subscribed, "취소" stops the run before its next channel.
    cancelButton_->setEnabled(stage_ != Stage::running || (runCancelled_ && !runCancelled_->load()));
    importButton_->setVisible(stage_ == Stage::review);
    importButton_->setEnabled(file_.has_value() && !selected_.empty());
    anotherButton_->setVisible(stage_ == Stage::done);
    finishButton_->setVisible(stage_ == Stage::done);
}

void BackupImportSheet::rebuildRows()
{
    // Every earlier row widget and layout item is removed before the rows are added again from the
    // current state.
    while (QLayoutItem* item = resultsColumn_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Hidden at once: deleted later, it would still be painted under the new rows.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    auto* parent = resultsColumn_->parentWidget();
    if (results_.empty() && subRows_.empty())
        resultsColumn_->addWidget(SheetParts::caption(QStringLiteral("적용된 항목이 없습니다."), 13, parent));
    // The deletions are summed for the warning on the undo row.
    std::int64_t deleted = 0;
    for (const auto& result : results_) {
        deleted += result.counts.deleted;
        auto* line = new QWidget(parent);
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(qString(BackupSectionKinds::title(result.section)), line);
        title->setTextFormat(Qt::PlainText);
        row->addWidget(title);
        row->addStretch(1);
        row->addWidget(SheetParts::caption(qString(BackupController::resultSummary(result.counts)), 12, line));
        resultsColumn_->addWidget(line);
        // The list shows what was imported, but it is on disk only once its save works.
        if (const auto failure = saveFailure(result.section)) {
            auto* unsaved = SheetParts::caption(
                QStringLiteral("저장하지 못했습니다 — %1 가져온 항목은 앱을 닫기 전까지 그대로 있고, 저장할 수 있게 "
                               "되는 대로 저장합니다.")
                    .arg(QString::fromStdString(*failure)),
                12, parent);
            unsaved->setObjectName(QStringLiteral("unsavedList"));
            SheetParts::paintFailure(unsaved);
            resultsColumn_->addWidget(unsaved);
        }
    }
    // The row shows while an undo is possible, and after an undo with its button disabled.
    if (snapshot_ && (canUndo() || undone_)) {
        auto* line = new QWidget(parent);
        line->setObjectName(QStringLiteral("undoRow"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        QLabel* text;
        if (undone_) {
            text = SheetParts::caption(QStringLiteral("가져오기를 되돌렸습니다."), 12, line);
        } else if (deleted > 0) {
            text = SheetParts::caption(QStringLiteral("%1개가 삭제되었습니다.").arg(deleted), 12, line);
            text->setStyleSheet(QStringLiteral("color: %1;").arg(orange.name()));
        } else {
            text = SheetParts::caption(QStringLiteral("가져오기 전 상태로 되돌릴 수 있습니다."), 12, line);
        }
        auto* undoButton = new QPushButton(QStringLiteral("되돌리기"), line);
        undoButton->setAutoDefault(false);
        undoButton->setEnabled(!undone_);
        undoButton->setToolTip(QStringLiteral("가져오기 직전 상태로 되돌립니다. 구독 채널은 추가만 했으므로 그대로 둡니다."));
        connect(undoButton, &QPushButton::clicked, this, &BackupImportSheet::undo);
        row->addWidget(text, 1);
        row->addWidget(undoButton);
        resultsColumn_->addWidget(line);
    }
    if (subscriptionsStopped_)
        resultsColumn_->addWidget(SheetParts::caption(QStringLiteral("구독 채널 가져오기를 중단했습니다."), 12, parent));
    if (!subRows_.empty()) {
        auto* header = new QLabel(QStringLiteral("구독 채널"), parent);
        header->setTextFormat(Qt::PlainText);
        header->setFont(InboxPainting::font(12, QFont::DemiBold));
        resultsColumn_->addWidget(header);
        for (std::size_t i = 0; i < subRows_.size(); ++i)
            resultsColumn_->addWidget(makeRow(i));
        resultsColumn_->addWidget(SheetParts::caption(QStringLiteral("기존 구독은 해지하지 않으며, 이미 구독 중인 채널의 아이디도 그대로 둡니다. 아이디가 필요한 채널은 "
                           "파일의 아이디를 쓰고, 없으면 설정의 「내 아이디」를 씁니다."), 11, parent));
    }
    resultsColumn_->addStretch(1);
}

QWidget* BackupImportSheet::makeRow(std::size_t index)
{
    const SubRow& subRow = subRows_[index];
    auto* widget = new QWidget(resultsColumn_->parentWidget());
    widget->setObjectName(QStringLiteral("subRow%1").arg(index));
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    // While any row's request runs, every row's action buttons are disabled.
    const bool anyBusy = !busyRows_.empty();

    auto* header = new QHBoxLayout;
    // A channel's name from the file may be of any length: it elides, whole in its tooltip.
    QLabel* name = SheetParts::name(QString::fromStdString(subRow.name), 13, QFont::Normal, widget);
    auto* status = new QLabel(qString(statusText(subRow.outcome)), widget);
    status->setTextFormat(Qt::PlainText);
    status->setFont(InboxPainting::font(12));
    status->setObjectName(QStringLiteral("status"));
    // Resolved outcomes use the secondary colour. The rest are orange to ask for attention.
    if (SubscriptionImportOutcomes::isResolved(subRow.outcome))
        InboxPainting::makeSecondary(status);
    else
        status->setStyleSheet(QStringLiteral("color: %1;").arg(orange.name()));
    header->addWidget(name, 1);
    header->addWidget(status);
    // A row offers either ID entry or "그대로 구독", never both, with the ID-entry check taking
    // precedence.
    if (SubscriptionImportOutcomes::acceptsIDEntry(subRow.outcome)) {
        auto* toggle = new QPushButton(editingRow_ == index ? QStringLiteral("닫기") : QStringLiteral("아이디 입력…"), widget);
        toggle->setAutoDefault(false);
        toggle->setEnabled(!anyBusy);
        connect(toggle, &QPushButton::clicked, this, [this, index] { toggleIDEntry(index); });
        header->addWidget(toggle);
    } else if (SubscriptionImportOutcomes::canConfirmDuplicate(subRow.outcome)) {
        auto* anyway = new QPushButton(QStringLiteral("그대로 구독"), widget);
        anyway->setAutoDefault(false);
        anyway->setEnabled(!anyBusy);
        connect(anyway, &QPushButton::clicked, this, [this, index] { subscribeAnyway(index); });
        header->addWidget(anyway);
    }
    column->addLayout(header);

    if (subRow.usedSettingsID)
        column->addWidget(SheetParts::caption(QStringLiteral("파일에 아이디가 없어 설정의 「내 아이디」로 구독했습니다."), 11, widget));

    if (editingRow_ == index) {
        auto* entry = new QHBoxLayout;
        auto* field = new QLineEdit(idInput_, widget);
        field->setPlaceholderText(QStringLiteral("name@example.com"));
        field->setMaxLength(512);
        field->setObjectName(QStringLiteral("idField"));
        auto* again = SheetParts::prominentButton(QStringLiteral("다시 시도"), widget);
        // Keeps idInput_ in step with the field. rebuildRows recreates the field from idInput_, so
        // the typed text survives a rebuild.
        const auto update = [this, again, field] {
            idInput_ = field->text();
            again->setEnabled(!trimmed(field->text()).empty() && busyRows_.empty());
        };
        update();
        connect(field, &QLineEdit::textChanged, this, update);
        // One request per row at a time: Return does nothing while one is under way.
        connect(field, &QLineEdit::returnPressed, this, [this, field, index] { submitID(index, field->text()); });
        connect(again, &QPushButton::clicked, this, [this, field, index] { submitID(index, field->text()); });
        entry->addWidget(field, 1);
        entry->addWidget(again);
        column->addLayout(entry);
        column->addWidget(SheetParts::caption(subRow.outcome == SubscriptionImportOutcome::duplicateID
                ? QStringLiteral("이미 등록된 아이디입니다. 이전 기기에서 구독을 해제하거나 운영자에게 해제를 요청하십시오.")
                : QStringLiteral("이 채널은 아이디 입력이 필요합니다."), 11, widget));
        // The release request appears only for outcomes that need one, and uses the ID typed in
        // the field above.
        if (SubscriptionImportOutcomes::needsRelease(subRow.outcome)) {
            auto* release = new QHBoxLayout;
            auto* ask = new QPushButton(QStringLiteral("해제 요청"), widget);
            ask->setAutoDefault(false);
            ask->setEnabled(!trimmed(idInput_).empty() && !anyBusy);
            // The button is the context object, so this connection ends when the button is
            // destroyed.
            connect(field, &QLineEdit::textChanged, ask,
                    [this, ask](const QString& text) { ask->setEnabled(!trimmed(text).empty() && busyRows_.empty()); });
            connect(ask, &QPushButton::clicked, this, [this, field, index] { requestRelease(index, field->text()); });
            release->addWidget(ask);
            if (subRow.releaseNotice)
                release->addWidget(SheetParts::caption(QString::fromStdString(*subRow.releaseNotice), 11, widget), 1);
            release->addStretch(1);
            column->addLayout(release);
        }
    }
    return widget;
}

} // namespace pelimo
