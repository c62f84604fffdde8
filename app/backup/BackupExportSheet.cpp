/*
 * Builds the export dialog: a checkbox and item count for each backup section, a warning that the
 * file is not encrypted, three status lines, and 취소/계속 buttons. Every checkbox change goes through
 * setSelected, which keeps selected_ and the boxes in step. exportBackup first asks
 * chooseLocation_ for a path. When subscriptions are chosen it fetches them on pool_, then builds
 * the file with BackupController::makeFile and writes it on pool_. It then stores the error, the
 * saved path or the notices, redraws the lines through refreshLines and emits finishedSaving.
 * busy_ blocks a second export while one is still awaiting.
 */
#include "app/backup/BackupExportSheet.h"

#include "app/common/ScreenFit.h"

#include "app/backup/BackupLists.h"
#include "app/common/QtText.h"
#include "app/sheets/SheetParts.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxPainting.h"
#include "app/model/AppModel.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "core/api/APIClient.h"
#include "core/backup/BackupFileIO.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <chrono>

namespace pelimo {

namespace {

// Wall-clock time cut to whole milliseconds. It is used both for the suggested file name and for
// the time stamp inside the file.
Timestamp currentTime()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// Runs a modal save panel that opens in the shared file-panel folder with the suggested name
// filled in. It returns the first selected path, or an empty string when the user cancels or
// selects nothing; exportBackup treats the empty string as "stop".
QString defaultSaveLocation(QWidget* parent, const QString& suggestedName)
{
    QFileDialog dialog(parent, QStringLiteral("백업 파일 저장"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("Pelimo 백업 (*.pelimo)"));
    dialog.setDefaultSuffix(QStringLiteral("pelimo"));
    dialog.setDirectory(SheetParts::filePanelFolder());
    dialog.selectFile(suggestedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

} // namespace

// selected_ starts with every section kind so that it matches the checkboxes, which all start
// checked. chooseLocation_ defaults to the real save panel until setSaveLocation replaces it.
BackupExportSheet::BackupExportSheet(BackupLists& lists, QThreadPool* pool, QWidget* parent)
    : QDialog(parent)
    , lists_(lists)
    , pool_(pool)
    , chooseLocation_([this](const QString& name) { return defaultSaveLocation(this, name); })
    , selected_(BackupSectionKinds::allCases.begin(), BackupSectionKinds::allCases.end())
{
    setWindowTitle(QStringLiteral("내보내기"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(440);

    // The sections, the warning and the lines under them scroll where the screen is too short for
    // them; the sheet grows and shrinks with them, its buttons stay in sight.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 20);
    outer->setSpacing(8);
    auto* form = new QWidget(this);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 0);
    column->setSpacing(8);
    // The scroll area gets stretch 1 and takes any extra height. The buttons are added to outer
    // later, outside the scroll, so they stay visible.
    outer->addWidget(SheetParts::formScroll(form, this), 1);
    ScreenFit::followContent(this);
    column->addWidget(SheetParts::label(QStringLiteral("내보내기"), 15, QFont::Bold, this));
    column->addWidget(SheetParts::caption(QStringLiteral("고른 종류를 파일 한 장(.pelimo)으로 저장합니다."), 12, this));
    column->addSpacing(6);

    // Adds one row per kind. toggles_ and counts_ are later read with at(), so every kind in
    // allCases must get an entry here.
    for (BackupSectionKind kind : BackupSectionKinds::allCases) {
        auto* row = new QHBoxLayout;
        auto* toggle = new QCheckBox(qString(std::string(BackupSectionKinds::title(kind))), this);
        toggle->setChecked(true);
        toggle->setFont(InboxPainting::font(13));
        auto* count = SheetParts::caption(QString(), 12, this);
        count->setWordWrap(false);
        row->addWidget(toggle);
        row->addStretch(1);
        row->addWidget(count);
        column->addLayout(row);
        toggles_[kind] = toggle;
        counts_[kind] = count;
        // toggled fires on a user click and also on setChecked. setSelected compares before
        // calling setChecked again, so the two cannot loop.
        connect(toggle, &QCheckBox::toggled, this, [this, kind](bool on) { setSelected(kind, on); });
    }
    column->addSpacing(6);

    auto* warning = new QHBoxLayout;
    warning->setSpacing(8);
    auto* triangle = new QLabel(this);
    triangle->setPixmap(SymbolIcons::pixmap("exclamationmark.triangle.fill", 13, QColor(255, 149, 0), devicePixelRatioF()));
    warning->addWidget(triangle, 0, Qt::AlignTop);
    warning->addWidget(SheetParts::caption(QStringLiteral("이 파일은 암호화되지 않습니다. 구독 코드와 내 아이디(이메일 등)가 담기므로 "
                                          "다른 사람과 공유하지 마십시오."), 12, this),
                       1);
    column->addLayout(warning);

    // The three lines start empty. refreshLines shows each one only while its optional field holds
    // a value.
    error_ = SheetParts::caption(QString(), 12, this);
    SheetParts::paintFailure(error_);
    error_->setObjectName(QStringLiteral("exportError"));
    saved_ = SheetParts::caption(QString(), 12, this);
    saved_->setWordWrap(false);
    saved_->setObjectName(QStringLiteral("exportSaved"));
    notice_ = SheetParts::caption(QString(), 12, this);
    notice_->setObjectName(QStringLiteral("exportNotice"));
    column->addWidget(error_);
    column->addWidget(saved_);
    column->addWidget(notice_);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setAutoDefault(false);
    continue_ = SheetParts::prominentButton(QStringLiteral("계속"), this);
    buttons->addWidget(cancel);
    buttons->addWidget(continue_);
    outer->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(continue_, &QPushButton::clicked, this, [this] { exportBackup(); });

    // Counts are filled now and again in showEvent, because the lists can change between building
    // the sheet and showing it.
    refreshCounts();
    refreshLines();
}

void BackupExportSheet::setSelected(BackupSectionKind kind, bool on)
{
    if (on)
        selected_.insert(kind);
    else
        selected_.erase(kind);
    // Reached from the checkbox, the box already matches and nothing more happens. Reached from a
    // direct call, setChecked fires toggled once, which re-enters with the same value; insert and
    // erase are idempotent, so this stops there.
    if (toggles_.at(kind)->isChecked() != on)
        toggles_.at(kind)->setChecked(on);
    refreshLines();
}

void BackupExportSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    refreshCounts();
}

void BackupExportSheet::refreshCounts()
{
    for (auto& [kind, label] : counts_)
        label->setText(QStringLiteral("%1개").arg(lists_.count(kind)));
}

void BackupExportSheet::refreshLines()
{
    error_->setVisible(errorMessage_.has_value());
    error_->setText(errorMessage_.value_or(QString()));
    saved_->setVisible(savedTo_.has_value());
    if (savedTo_) {
        // Under a failed save, the file saved before is named as such: "저장했습니다" there would
        // read as if the failed save had worked.
        const QString line = (errorMessage_ ? QStringLiteral("앞서 저장한 파일 · ") : QStringLiteral("저장했습니다 · "))
            + *savedTo_;
        // Long paths are elided in the middle to 400 pixels so both the folder start and the file
        // name stay visible. The tooltip keeps the whole path.
        saved_->setText(saved_->fontMetrics().elidedText(line, Qt::ElideMiddle, 400));
        saved_->setToolTip(*savedTo_);
    }
    notice_->setVisible(noticeText_.has_value());
    notice_->setText(noticeText_.value_or(QString()));
    // 계속 is disabled while no section is selected or a save is running. exportBackup checks both
    // conditions again.
    continue_->setEnabled(!selected_.empty() && !busy_);
}

QCoro::Task<> BackupExportSheet::exportBackup()
{
    // This guard also covers calls that do not come through the button, such as tests calling
    // exportBackup directly.
    if (selected_.empty() || busy_)
        co_return;
    const Calendar calendar = Calendar::system();
    QString path = chooseLocation_(QString::fromStdString(BackupController::suggestedFileName(currentTime(), calendar)));
    if (path.isEmpty())
        co_return;
    // Adds the suffix unless the path already ends with it in any letter case. For example,
    // "backup" becomes "backup.pelimo", while "B.PELIMO" is kept as it is.
    if (!path.endsWith(QStringLiteral(".pelimo"), Qt::CaseInsensitive))
        path += QStringLiteral(".pelimo");

    // The sheet can be destroyed while a co_await is pending. Each resume checks this pointer
    // before touching any member.
    QPointer<BackupExportSheet> self(this);
    busy_ = true;
    refreshLines();

    // The subscription list the model holds may be stale or, when the service was never reached,
    // empty: ask for the current one first.
    std::optional<QString> warning;
    // The model's list is the fallback. It is replaced only when the fetch below succeeds.
    std::vector<SubscriptionSummary> subscriptions = lists_.model().overview()->subscriptions();
    if (selected_.contains(BackupSectionKind::subscriptions)) {
        // Runs the fetch on pool_. Any exception becomes nullopt, which means "write the held list
        // and warn".
        auto fetching = QtConcurrent::run(pool_, [api = lists_.model().api()]() -> std::optional<std::vector<SubscriptionSummary>> {
            try {
                return api->listSubscriptions();
            } catch (...) {
                return std::nullopt;
            }
        });
        auto fresh = co_await fetching;
        if (!self)
            co_return;
        if (fresh)
            subscriptions = std::move(*fresh);
        else
            warning = QStringLiteral("구독 채널 목록을 서버에서 확인하지 못해 마지막으로 받은 목록(%1개)을 저장했습니다.")
                          .arg(subscriptions.size());
    }

    // Points the live lists at the local vector. That vector lives in this coroutine frame, so it
    // outlives the makeFile call.
    BackupController::LiveLists live = lists_.live();
    live.subscriptions = &subscriptions;
    const auto made = BackupController::makeFile(live, selected_, lists_.savedExternalId(), currentTime(), calendar,
                                                 QCoreApplication::applicationVersion().toStdString());
    // The built file and the target path are copied into the worker. Success returns nullopt; a
    // thrown std::exception returns its message.
    auto writing = QtConcurrent::run(pool_, [file = made.file, target = path.toStdString()]() -> std::optional<std::string> {
        try {
            BackupFileIO::saveBackupFile(target, file);
            return std::nullopt;
        } catch (const std::exception& error) {
            return std::string(error.what());
        }
    });
    const auto failure = co_await writing;
    if (!self)
        co_return;
    // busy_ is cleared only once the write has finished and the sheet still exists.
    busy_ = false;
    if (failure) {
        // savedTo_ is kept, so refreshLines shows the earlier path with the "앞서 저장한" prefix next
        // to this error.
        errorMessage_ = QStringLiteral("저장하지 못했습니다. ") + QString::fromStdString(*failure);
        // What it said was about the file saved before.
        noticeText_.reset();
    } else {
        savedTo_ = QDir::toNativeSeparators(path);
        errorMessage_.reset();
        // The fetch warning and the shortened-title note are joined with a newline. For example, 3
        // shortened titles and no warning leave just the 200자 line.
        std::optional<QString> notice = warning;
        if (made.shortenedTitles > 0) {
            const QString cut = QStringLiteral("제목이 200자를 넘는 항목 %1개는 200자로 줄여 저장했습니다.")
                                    .arg(made.shortenedTitles);
            notice = notice ? *notice + QLatin1Char('\n') + cut : cut;
        }
        noticeText_ = notice;
    }
    refreshLines();
    // Emitted after both a success and a failure. A cancelled path choice or an early return does
    // not emit it.
    Q_EMIT finishedSaving();
}

} // namespace pelimo
