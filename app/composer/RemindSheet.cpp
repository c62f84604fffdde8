/*
 * Shows a re-notify dialog driven entirely by RemindBackend. A stacked widget holds four pages
 * (loading, failed, nobody left, the form), and refresh picks one from the backend's loading flag,
 * failure flag and target count. prefill fills title and body once, after loading ends and a
 * detail is present, through the injected ReminderText. The action button either retries the load
 * or sends; the send runs as a coroutine that disables the button, then shows the backend's error
 * text under the form.
 */
#include "app/composer/RemindSheet.h"

#include "app/cards/CardClock.h"
#include "app/composer/ComposerParts.h"
#include "app/composer/RemindBackend.h"
#include "app/style/Palette.h"
#include "app/sheets/SheetParts.h"
#include "core/model/DateFormatterCache.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// Stacks the given widgets centred between two stretches in a box at least 120 pixels high; each
// widget is reparented to the box, so callers may pass a null parent.
QWidget* centred(QWidget* parent, std::initializer_list<QWidget*> items)
{
    auto* box = new QWidget(parent);
    box->setMinimumHeight(120);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(8);
    column->addStretch();
    for (QWidget* w : items) {
        w->setParent(box);
        column->addWidget(w, 0, Qt::AlignHCenter);
    }
    column->addStretch();
    return box;
}

} // namespace

RemindSheet::RemindSheet(RemindBackend* backend, ReminderText reminderText, QWidget* parent)
    : QDialog(parent)
    , backend_(backend)
    , reminderText_(std::move(reminderText))
{
    setWindowTitle(QStringLiteral("다시 알리기"));
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    // refresh selects pages by index 0 to 3, so the order in which pages are added below must
    // match those indices.
    states_ = new QStackedWidget(this);
    // 0: loading
    auto* loadingRow = new QWidget;
    auto* lr = new QHBoxLayout(loadingRow);
    lr->setSpacing(8);
    auto* spinner = SheetParts::spinner(loadingRow, 48);
    lr->addStretch();
    lr->addWidget(spinner);
    lr->addWidget(sizedLabel(QStringLiteral("미응답 구성원을 확인하고 있습니다…"), loadingRow, 13));
    lr->addStretch();
    loadingRow->setMinimumHeight(120);
    states_->addWidget(loadingRow);
    // 1: failed
    states_->addWidget(centred(states_, {sizedLabel(QStringLiteral("명단을 불러오지 못했습니다"), nullptr, 15, true),
                                         sizedLabel(QStringLiteral("네트워크 상태를 확인하고 다시 시도해 주세요."), nullptr, 12,
                                               false, true)}));
    // 2: nobody left
    states_->addWidget(centred(states_, {sizedLabel(QStringLiteral("모두 응답했습니다 🎉"), nullptr, 15, true),
                                         sizedLabel(QStringLiteral("다시 알릴 사람이 없습니다."), nullptr, 12, false, true)}));
    // 3: the form
    auto* form = new QWidget;
    auto* fc = new QVBoxLayout(form);
    fc->setContentsMargins(0, 0, 0, 0);
    fc->setSpacing(14);
    heading_ = sizedLabel({}, form, 15, true);
    title_ = new QLineEdit(form);
    title_->setPlaceholderText(QStringLiteral("제목"));
    body_ = new QPlainTextEdit(form);
    body_->setFixedHeight(84);
    error_ = sizedLabel({}, form, 12);
    error_->setWordWrap(true);
    SheetParts::paintFailure(error_);
    error_->hide();
    fc->addWidget(heading_);
    fc->addWidget(title_);
    fc->addWidget(body_);
    fc->addWidget(error_);
    states_->addWidget(form);
    column->addWidget(states_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("취소"), this);
    cancel->setFlat(true);
    cancel->setAutoDefault(false);
    action_ = new QPushButton(this);
    action_->setAutoDefault(false);
    QPalette tint = action_->palette();
    tint.setColor(QPalette::Button, Palette::accent());
    tint.setColor(QPalette::ButtonText, Palette::ink());
    action_->setPalette(tint);
    buttons->addWidget(cancel);
    buttons->addWidget(action_);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // After a failed load the button reopens the same message's list instead of sending; with no
    // message id it does nothing.
    connect(action_, &QPushButton::clicked, this, [this] {
        if (!backend_)
            return;
        if (backend_->remindLoadFailed()) {
            if (const auto& id = backend_->remindMessageId())
                backend_->openRemind(*id);
            return;
        }
        send();
    });
    // lastLoading_ makes the change handler call prefill only when the loading flag flips, not on
    // every signal; prefilled_ still limits the fill to once.
    if (backend_) {
        lastLoading_ = backend_->remindLoading();
        connect(backend_, &RemindBackend::remindChanged, this, [this] {
            if (backend_ && backend_->remindLoading() != lastLoading_) {
                lastLoading_ = backend_->remindLoading();
                prefill();
            }
            refresh();
        });
    }
    prefill();
    refresh();
}

std::string RemindSheet::deadlineText(Timestamp date)
{
    return DateFormatterCache::format(date, "MMMdjmm", CardClock::calendar(), CardClock::locale());
}

void RemindSheet::prefill()
{
    // Skips while loading, after the first fill, without a detail or without a ReminderText, so
    // text the operator has edited is never overwritten by later signals.
    if (!backend_ || backend_->remindLoading() || prefilled_ || !backend_->remindDetail() || !reminderText_)
        return;
    prefilled_ = true;
    const ConsoleMessageDetail& detail = *backend_->remindDetail();
    std::optional<std::string> deadline;
    if (detail.expiresAt)
        deadline = deadlineText(*detail.expiresAt);
    const auto [title, body] = reminderText_(detail.title, detail.body, deadline);
    title_->setText(QString::fromStdString(title));
    body_->setPlainText(QString::fromStdString(body));
}

void RemindSheet::refresh()
{
    if (!backend_)
        return;
    // Negative counts become 0 and land on the nobody-left page. Example: not loading, not failed,
    // count 5 gives page 3 with "5명에게 보내기"; count 0 gives page 2 with the button hidden.
    const std::int64_t targets = std::max<std::int64_t>(0, backend_->remindTargetCount());
    int page = 3;
    if (backend_->remindLoading())
        page = 0;
    else if (backend_->remindLoadFailed())
        page = 1;
    else if (targets == 0)
        page = 2;
    states_->setCurrentIndex(page);
    heading_->setText(QStringLiteral("미응답 %1명에게 다시 알리기").arg(targets));
    if (page == 1) {
        action_->setText(QStringLiteral("다시 시도"));
        action_->setEnabled(true);
        action_->show();
    } else if (page == 3) {
        action_->setText(QStringLiteral("%1명에게 보내기").arg(targets));
        // Disabled while a send is in flight; send also checks sending_, so a second click cannot
        // start another send.
        action_->setEnabled(!sending_);
        action_->show();
    } else {
        action_->hide();
    }
    // The width is fixed in the constructor, so only the height follows the page shown.
    adjustSize();
}

void RemindSheet::send()
{
    if (sending_ || !backend_)
        return;
    performSend();
}

QCoro::Task<> RemindSheet::performSend()
{
    QPointer<RemindSheet> self(this);
    // The backend is held apart from the sheet so an error can still be shown as a toast if the
    // sheet is destroyed during the send.
    QPointer<RemindBackend> backend(backend_);
    sending_ = true;
    refresh();
    // Sent as typed; the store checks the body.
    auto sending = backend->sendReminder(title_->text().toStdString(), body_->toPlainText().toStdString());
    const std::optional<std::string> error = co_await sending;
    if (!self) {
        if (error && backend)
            backend->showToast(*error);
        co_return;
    }
    // On success error is nullopt, so the label is emptied and hidden; the sheet itself does not
    // close here.
    sending_ = false;
    error_->setText(QString::fromStdString(error.value_or("")));
    error_->setVisible(error.has_value());
    refresh();
}

} // namespace pelimo
