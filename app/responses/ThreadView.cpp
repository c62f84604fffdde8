/*
 * Builds the thread screen for one member: a stacked page (waiting spinner, failure with retry, or
 * a scrolling column of turns) above a follow-up composer. setThread and reload start load()
 * tagged with a generation number. A finished load, or the backend's threadChanged signal, runs
 * refresh(), which picks the page from the backend's loading and failure state. When the turns
 * differ from shown_, refresh() calls rebuildTurns, which keeps every row whose turn and day label
 * are unchanged. In the composer, toggles_ is the source of truth: each checkbox writes into it,
 * refreshComposer pushes it back to the widgets, and send hands a checked draft to performSend.
 */
#include "app/responses/ThreadView.h"

#include "app/common/QtText.h"
#include "app/cards/CardClock.h"
#include "app/composer/ComposerParts.h"
#include "app/composer/EmojiPickerButton.h"
#include "app/responses/OperatorAttachedImage.h"
#include "app/responses/ResponseBackend.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/sheets/SheetParts.h"
#include "core/inbox/InboxGrouping.h"
#include "core/model/DateFormatterCache.h"
#include "core/text/Whitespace.h"

#include <QCheckBox>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// Plain text format keeps any markup in member or operator text from being interpreted; the
// secondary look comes from the placeholder colour role rather than a fixed colour.
QLabel* plain(const QString& text, QWidget* parent, qreal size = 12, bool secondary = false)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont f = label->font();
    f.setPointSizeF(size);
    label->setFont(f);
    if (secondary)
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

QLabel* bubble(const QString& text, QWidget* parent, bool operatorSide)
{
    auto* label = plain(text, parent);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setContentsMargins(10, 7, 10, 7);
    // Styled before it is measured: the member's side has a border, which the wrapped height counts.
    label->setStyleSheet(operatorSide
                             ? QStringLiteral("QLabel { background:%1; color:white; border-radius:12px; }")
                                   .arg(Palette::accent().name())
                             : QStringLiteral("QLabel { background:palette(base); border:1px solid palette(midlight);"
                                              " border-radius:12px; }"));
    // As wide as its longest line, at most 420, so the wrapped height is measured at that width.
    const QFontMetrics fm(label->font());
    int natural = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        natural = std::max(natural, fm.horizontalAdvance(line));
    // The 24 covers the 10 px side margins on each side plus the border, so the text fits
    // unwrapped when it can: a longest line of 100 px gives a 124 px bubble, while one of 500 px
    // is capped at 420 and wraps.
    const int width = std::min(420, natural + 24);
    // Measured once here: the column then lays out fixed sizes instead of asking every bubble for
    // its wrapped height on each change.
    label->setFixedSize(width, label->heightForWidth(width));
    // Height-for-width is switched off because the fixed size already holds the measured height;
    // left on, the layout would ask the label again on every change.
    QSizePolicy policy = label->sizePolicy();
    policy.setHeightForWidth(false);
    label->setSizePolicy(policy);
    return label;
}

// A choice of a question: the picked one filled, with a check mark before its text; the others
// outlined, and stepping back (`fade`) once a choice was picked.
QWidget* pill(const QString& text, QWidget* parent, bool picked, bool fade)
{
    // A named frame with an id selector is needed because QLabel derives from QFrame, so a bare
    // QFrame rule would also paint the text label inside.
    auto* frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("choicePill"));
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(9, 3, 9, 3);
    row->setSpacing(3);
    const QString accent = Palette::accent().name();
    frame->setStyleSheet(picked ? QStringLiteral("QFrame#choicePill { background:%1; border-radius:10px; }"
                                                 " QLabel { color:white; }")
                                      .arg(accent)
                                : QStringLiteral("QFrame#choicePill { border:1px solid %1; border-radius:10px; }"
                                                 " QLabel { color:%1; }")
                                      .arg(accent));
    if (picked) {
        auto* mark = new QLabel(frame);
        mark->setObjectName(QStringLiteral("choiceMark"));
        mark->setPixmap(SymbolIcons::pixmap("checkmark", 9, Qt::white, frame->devicePixelRatioF()));
        row->addWidget(mark);
    }
    auto* label = plain(text, frame, 11);
    QFont bold = label->font();
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    row->addWidget(label);
    // Only unpicked choices of an answered question are dimmed, to 40 % opacity.
    if (!picked && fade) {
        auto* effect = new QGraphicsOpacityEffect(frame);
        effect->setOpacity(0.4);
        frame->setGraphicsEffect(effect);
    }
    return frame;
}

} // namespace

ThreadView::ThreadView(Deps deps, QWidget* parent)
    : QWidget(parent)
    , deps_(std::move(deps))
{
    // Without an injected clock the card clock is used, so day labels always have a "now" to
    // compare against.
    if (!deps_.now)
        deps_.now = [] { return CardClock::now(); };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Page order matters: refresh() switches by index, with 0 for waiting, 1 for failed and 2 for
    // the turns.
    pages_ = new QStackedWidget(this);
    auto* waiting = new QWidget;
    auto* wc = new QVBoxLayout(waiting);
    auto* spinner = SheetParts::spinner(waiting, 80);
    wc->addStretch();
    wc->addWidget(spinner, 0, Qt::AlignHCenter);
    wc->addStretch();
    pages_->addWidget(waiting);
    auto* failed = new QWidget;
    auto* fc = new QVBoxLayout(failed);
    fc->addStretch();
    fc->addWidget(plain(QStringLiteral("대화를 불러오지 못했습니다"), failed, 13), 0, Qt::AlignHCenter);
    retry_ = new QPushButton(QStringLiteral("다시 시도"), failed);
    fc->addWidget(retry_, 0, Qt::AlignHCenter);
    fc->addStretch();
    pages_->addWidget(failed);
    scroll_ = new QScrollArea;
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own: Tab goes through the controls and the page scrolls to each.
    scroll_->setFocusPolicy(Qt::NoFocus);
    turnsBox_ = new QWidget;
    turnsLayout_ = new QVBoxLayout(turnsBox_);
    turnsLayout_->setContentsMargins(20, 16, 20, 16);
    turnsLayout_->setSpacing(10);
    // The trailing stretch packs the rows at the top; rebuildTurns inserts row i at index i, which
    // always lands before this stretch.
    turnsLayout_->addStretch();
    scroll_->setWidget(turnsBox_);
    pages_->addWidget(scroll_);
    column->addWidget(pages_, 1);
    // Retry goes through reload(), so it starts a new generation like any other load.
    connect(retry_, &QPushButton::clicked, this, &ThreadView::reload);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Midlight);
    column->addWidget(line);

    // The follow-up composer.
    auto* composer = new QWidget(this);
    auto* cc = new QVBoxLayout(composer);
    cc->setContentsMargins(14, 14, 14, 14);
    cc->setSpacing(8);
    editor_ = new QPlainTextEdit(composer);
    editor_->setFixedHeight(44 + 12);
    editor_->setPlaceholderText(QStringLiteral("메시지를 입력하세요"));
    // Tab moves focus out of the editor instead of inserting a tab character.
    editor_->setTabChangesFocus(true);
    cc->addWidget(editor_);
    choiceField_ = new QLineEdit(composer);
    choiceField_->setPlaceholderText(QStringLiteral("선택지를 쉼표로 구분 (예: 참석, 불참)"));
    cc->addWidget(choiceField_);
    auto* controls = new QHBoxLayout;
    controls->setSpacing(14);
    wantsReply_ = new QCheckBox(QStringLiteral("응답 받기(ask)"), composer);
    wantsChoices_ = new QCheckBox(QStringLiteral("선택지 추가"), composer);
    closing_ = new QCheckBox(QStringLiteral("마무리로 보내기(notify)"), composer);
    emoji_ = new EmojiPickerButton(deps_.defaults, composer);
    send_ = new QPushButton(composer);
    // In the accent while it can send; disabled it keeps the theme's dimmed look.
    QPalette tint = send_->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        tint.setColor(group, QPalette::Button, Palette::accent());
        tint.setColor(group, QPalette::ButtonText, Palette::ink());
    }
    send_->setPalette(tint);
    controls->addWidget(wantsReply_);
    controls->addWidget(wantsChoices_);
    controls->addWidget(closing_);
    controls->addWidget(emoji_);
    controls->addStretch();
    controls->addWidget(send_);
    cc->addLayout(controls);
    error_ = plain({}, composer);
    error_->setWordWrap(true);
    SheetParts::paintFailure(error_);
    cc->addWidget(error_);
    column->addWidget(composer);

    // Each toggle writes into toggles_ first, and refreshComposer then derives every checkbox's
    // state and enabling from it.
    connect(wantsReply_, &QCheckBox::toggled, this, [this](bool on) {
        toggles_.wantsReply = on;
        refreshComposer();
    });
    connect(wantsChoices_, &QCheckBox::toggled, this, [this](bool on) {
        toggles_.wantsChoices = on;
        refreshComposer();
    });
    connect(closing_, &QCheckBox::toggled, this, [this](bool on) {
        // Closing goes through FollowUp::setClosing, which returns a whole new toggle set, rather
        // than setting one field like the other two toggles.
        toggles_ = FollowUp::setClosing(toggles_, on);
        refreshComposer();
    });
    connect(editor_, &QPlainTextEdit::textChanged, this, &ThreadView::refreshComposer);
    connect(send_, &QPushButton::clicked, this, &ThreadView::send);
    connect(emoji_, &EmojiPickerButton::picked, this, [this](const QString& e) {
        // Appended at the end, whatever is selected.
        editor_->setPlainText(editor_->toPlainText() + e);
        editor_->moveCursor(QTextCursor::End);
    });
    // Any change to the backend's thread state re-runs refresh(), not only the loads started here.
    if (deps_.backend)
        connect(deps_.backend, &ResponseBackend::threadChanged, this, &ThreadView::refresh);
    refreshComposer();
    refresh();
}

void ThreadView::setThread(const std::string& messageId, const std::string& subscriptionId)
{
    // A repeat call for the same thread is ignored once a load has started (generation_ above 0);
    // the first call always loads. shown_ is emptied so the next refresh() compares against
    // nothing and rebuilds the rows.
    if (messageId == messageId_ && subscriptionId == subscriptionId_ && generation_ > 0)
        return;
    messageId_ = messageId;
    subscriptionId_ = subscriptionId;
    shown_.clear();
    reload();
}

void ThreadView::reload()
{
    // Bumping the generation makes any load still in flight stale; with no message id nothing is
    // loaded.
    if (!messageId_.empty())
        load(++generation_);
}

QCoro::Task<> ThreadView::load(quint64 generation)
{
    // The view may be destroyed while the backend call is awaited, so it is guarded before being
    // touched.
    QPointer<ThreadView> self(this);
    if (!deps_.backend)
        co_return;
    auto loading = deps_.backend->loadThread(messageId_, subscriptionId_);
    co_await loading;
    // Only the latest load refreshes: if load 1 is pending when setThread raises generation_ to 2,
    // load 1's completion is ignored.
    if (self && generation == generation_)
        refresh();
}

void ThreadView::refreshComposer()
{
    // Blocking signals keeps setChecked from re-entering the toggled handlers and writing back
    // into toggles_.
    const QSignalBlocker a(wantsReply_), b(wantsChoices_), c(closing_);
    wantsReply_->setChecked(toggles_.wantsReply);
    wantsChoices_->setChecked(toggles_.wantsChoices);
    closing_->setChecked(toggles_.closing);
    // Closing turns off asking for a reply; choices need a reply and no closing, and the choice
    // field shows only when choices are on and closing is off.
    wantsReply_->setEnabled(!toggles_.closing);
    wantsChoices_->setEnabled(!toggles_.closing && toggles_.wantsReply);
    choiceField_->setVisible(toggles_.wantsChoices && !toggles_.closing);
    send_->setText(sending_ ? QStringLiteral("보내는 중") : QStringLiteral("보내기"));
    // Whether sending is allowed is judged on the untrimmed editor text, while send() itself
    // checks the trimmed body.
    send_->setEnabled(FollowUp::canSend(sending_, editor_->toPlainText().toStdString()));
    error_->setVisible(!error_->text().isEmpty());
}

void ThreadView::send()
{
    const std::string draft = editor_->toPlainText().toStdString();
    const std::string body(trimWhitespaceAndNewlines(draft));
    if (body.empty() || sending_ || !deps_.backend)
        return;
    // The follow-up kind and its choices come from the toggles, with the choices parsed from the
    // comma-separated field.
    const std::string kind = FollowUpKind::chooseKind(toggles_.wantsReply, toggles_.closing);
    auto choices = FollowUp::choices(toggles_, choiceField_->text().toStdString());
    // A choice-count error is shown without setting sending_, so the draft stays editable and can
    // be sent again.
    if (auto tooMany = FollowUp::checkChoiceCount(choices)) {
        error_->setText(QString::fromStdString(*tooMany));
        refreshComposer();
        return;
    }
    // sending_ is set before the call starts, so a second click finds the button disabled and
    // send() also returns early.
    sending_ = true;
    error_->clear();
    refreshComposer();
    performSend(kind, body, std::move(choices));
}

QCoro::Task<> ThreadView::performSend(std::string kind, std::string body, std::optional<std::vector<std::string>> choices)
{
    // The backend is held weakly too: if the view is gone when the answer arrives, an error is
    // still shown as a toast as long as the backend lives.
    QPointer<ThreadView> self(this);
    QPointer<ResponseBackend> backend(deps_.backend);
    auto sending = backend->sendFollowUp(std::move(kind), std::move(body), std::move(choices));
    const std::optional<std::string> error = co_await sending;
    if (!self) {
        if (error && backend)
            backend->showToast(*error);
        co_return;
    }
    sending_ = false;
    if (error) {
        error_->setText(QString::fromStdString(*error));
    } else {
        editor_->clear();
        choiceField_->clear();
        // After a success the draft, the choices and the toggles go back to their defaults; after
        // a failure everything is kept for another try.
        toggles_ = FollowUp::Toggles{};
    }
    refreshComposer();
}

void ThreadView::refresh()
{
    ResponseBackend* b = deps_.backend;
    if (!b)
        return;
    // Loading is checked before failure, and only when neither holds are the turns shown.
    if (b->threadLoading()) {
        pages_->setCurrentIndex(0);
        return;
    }
    if (b->threadLoadFailed()) {
        pages_->setCurrentIndex(1);
        return;
    }
    pages_->setCurrentIndex(2);
    // Rows are rebuilt only when the turns changed; the view scrolls down when their number did.
    if (b->threadTurns() == shown_)
        return;
    // The count is compared before shown_ is overwritten; only a change in count scrolls the view,
    // so a changed read mark keeps the scroll position.
    const bool countChanged = b->threadTurns().size() != shown_.size();
    shown_ = b->threadTurns();
    rebuildTurns();
    if (countChanged) {
        QPointer<ThreadView> self(this);
        // Deferred by one event-loop turn so the new rows are laid out and the scrollbar maximum
        // includes them before the 180 ms slide reads it.
        QTimer::singleShot(0, this, [self] {
            if (!self)
                return;
            QScrollBar* bar = self->scroll_->verticalScrollBar();
            auto* slide = new QPropertyAnimation(bar, "value", bar);
            slide->setDuration(180);
            slide->setEndValue(bar->maximum());
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
}

// A row holds an optional centred day label, the operator's turn aligned right, and the member's
// reply, if any, aligned left.
QWidget* ThreadView::buildRow(const ConsoleThreadTurn& turn, const std::optional<std::string>& dayLabel)
{
    auto* rowBox = new QWidget(turnsBox_);
    auto* rowLayout = new QVBoxLayout(rowBox);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(10);
    if (dayLabel) {
        auto* day = plain(QString::fromStdString(*dayLabel), rowBox, 10.5, true);
        day->setAlignment(Qt::AlignCenter);
        rowLayout->addWidget(day);
    }
    QWidget* turnsBox = rowBox;
    // The operator's turn, on the right.
    auto* mine = new QWidget(turnsBox);
    auto* mc = new QVBoxLayout(mine);
    mc->setContentsMargins(0, 0, 0, 0);
    mc->setSpacing(4);
    // A non-empty title goes on its own line above the body inside the same bubble.
    QString text = turn.title && !turn.title->empty() ? shownText(*turn.title) + QStringLiteral("\n") : QString();
    text += shownText(turn.body);
    mc->addWidget(bubble(text, mine, true), 0, Qt::AlignRight);
    // An image widget is added only when the turn's image parses as an address; a click passes
    // that address to openImage when one is set.
    if (auto url = OperatorAttachedImage::parseURL(turn.image)) {
        auto* image = new OperatorAttachedImage(deps_.loader, 220, 160, mine);
        image->setImage(turn.image);
        connect(image, &OperatorAttachedImage::clicked, this, [this](const QString& u) {
            if (deps_.openImage)
                deps_.openImage(u.toStdString());
        });
        mc->addWidget(image, 0, Qt::AlignRight);
    }
    // Choice pills appear only for "ask" turns that carry at least one choice.
    if (turn.kind == "ask" && turn.choices && !turn.choices->empty()) {
        auto* pills = new QWidget(mine);
        auto* pr = new QHBoxLayout(pills);
        pr->setContentsMargins(0, 0, 0, 0);
        pr->setSpacing(6);
        pr->addStretch();
        // The picked choice comes from the member's reply; without a reply nothing is picked and
        // nothing fades.
        const std::optional<std::string> picked = turn.reply ? turn.reply->choice : std::nullopt;
        // Without an answer every choice shows at full strength.
        for (const std::string& c : *turn.choices)
            pr->addWidget(pill(shownText(c), pills, picked && *picked == c, picked.has_value()));
        mc->addWidget(pills);
    }
    auto* meta = plain(QString::fromStdString(DateFormatterCache::format(turn.createdAt, "time", CardClock::calendar(),
                                                                         CardClock::locale())) +
                           (turn.readAt ? QStringLiteral(" · 읽음") : QStringLiteral(" · 전달됨")),
                       mine, 10, true);
    // A read turn shows its "읽음" mark in the accent colour; a delivered one keeps the dim
    // secondary look.
    if (turn.readAt) {
        QPalette p = meta->palette();
        p.setColor(QPalette::WindowText, Palette::accent());
        meta->setPalette(p);
        meta->setForegroundRole(QPalette::WindowText);
    }
    mc->addWidget(meta, 0, Qt::AlignRight);
    rowLayout->addWidget(mine);
    // The member's reply, on the left.
    if (turn.reply) {
        const auto& r = *turn.reply;
        // The reply bubble prefers the member's written body; when that is missing or empty it
        // shows the picked choice, and with neither it shows an empty bubble.
        const std::string said = r.body && !r.body->empty() ? *r.body : r.choice.value_or("");
        auto* reply = bubble(shownText(said), turnsBox, false);
        auto* holder = new QWidget(turnsBox);
        auto* hr = new QHBoxLayout(holder);
        hr->setContentsMargins(0, 0, 0, 0);
        hr->setSpacing(6);
        // The bubble is moved into the holder so it sits beside its time inside one row.
        reply->setParent(holder);
        hr->addWidget(reply, 0, Qt::AlignBottom);
        // When the member answered, beside the answer as the send time is beside the operator's.
        auto* when = plain(QString::fromStdString(DateFormatterCache::format(r.createdAt, "time", CardClock::calendar(),
                                                                             CardClock::locale())),
                           holder, 10, true);
        when->setObjectName(QStringLiteral("threadReplyTime"));
        hr->addWidget(when, 0, Qt::AlignBottom);
        hr->addStretch();
        rowLayout->addWidget(holder);
    }
    return rowBox;
}

void ThreadView::rebuildTurns()
{
    // Day breaks are computed over the whole list at once: breaks[i] is true where turn i starts a
    // new calendar day and needs a label.
    std::vector<Timestamp> dates;
    dates.reserve(shown_.size());
    for (const auto& t : shown_)
        dates.push_back(t.createdAt);
    const std::vector<bool> breaks = InboxGrouping::markDayBreaks(dates, CardClock::calendar());
    // One "now" is taken for all labels, so every label in a rebuild is judged against the same
    // moment.
    const Timestamp now = deps_.now();
    // A row is kept while its turn and its day label stay the same: a new turn adds one row, a
    // changed read mark replaces one.
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        std::optional<std::string> label;
        if (breaks[i])
            label = InboxGrouping::makeDayLabel(shown_[i].createdAt, now, CardClock::calendar(), CardClock::locale());
        // A row is reused only when both its turn and its label match; a turn moving to another
        // day label is rebuilt as well.
        if (i < rows_.size() && rows_[i].turn == shown_[i] && rows_[i].dayLabel == label)
            continue;
        QWidget* widget = buildRow(shown_[i], label);
        if (i < rows_.size()) {
            // The new row takes the old one's place in the layout; the old row is hidden at once
            // and deleted later, after any pending events for it.
            turnsLayout_->replaceWidget(rows_[i].widget, widget);
            rows_[i].widget->hide();
            rows_[i].widget->deleteLater();
            rows_[i] = Row{shown_[i], label, widget};
        } else {
            // Appending at index i keeps the new row before the trailing stretch and in turn
            // order.
            turnsLayout_->insertWidget(static_cast<int>(i), widget);
            rows_.push_back(Row{shown_[i], label, widget});
        }
    }
    // When the thread has fewer turns than rows, the extra rows at the end are removed the same
    // way.
    while (rows_.size() > shown_.size()) {
        turnsLayout_->removeWidget(rows_.back().widget);
        rows_.back().widget->hide();
        rows_.back().widget->deleteLater();
        rows_.pop_back();
    }
}

} // namespace pelimo
