/*
 * Shows the response detail of one sent message as a scrolling page, stacked over a waiting page
 * that also carries the load error and a retry button. setMessageId starts load, which awaits the
 * backend's response and then its thread summaries; each load carries a generation number, and a
 * load whose number is no longer current stops at its next resume. refresh rebuilds the message,
 * summary and recipients cards from the backend, and it runs on responseChanged, around each load
 * and when the copy state flips. The filter chips and the choice bars are rebuilt only when a text
 * key of their content changes. Filter chips and the list retry go through applyFilter, and the
 * CSV button fetches the list, asks for a path and writes the file on a thread pool.
 */
#include "app/responses/ResponseDetailView.h"

#include "app/common/QtText.h"
#include "app/cards/CardClock.h"
#include "app/cards/FlowLayout.h"
#include "app/composer/ComposerParts.h"
#include "app/responses/OperatorAttachedImage.h"
#include "app/responses/RecipientListModel.h"
#include "app/responses/ResponseBackend.h"
#include "app/style/Palette.h"
#include "app/style/Theme.h"
#include "app/style/SymbolIcons.h"
#include "app/sheets/SheetParts.h"
#include "core/model/DateFormatterCache.h"
#include "core/responses/ResponseFigures.h"
#include "core/text/Whitespace.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace pelimo {

namespace {

// A card of the console: a rounded panel on the window background.
class Card : public QWidget
{
public:
    explicit Card(QWidget* parent)
        : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 14, 16, 14);
        column->setSpacing(10);
    }
    // The static_cast holds because the constructor installs a QVBoxLayout as this widget's
    // layout.
    QVBoxLayout* column() const { return static_cast<QVBoxLayout*>(layout()); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette().color(QPalette::Midlight), 1));
        p.setBrush(palette().color(QPalette::Base));
        // The half-pixel inset puts the one-pixel outline on pixel centres inside the widget, so
        // its edges are not clipped.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
};

// A capsule track with a fill of n out of total.
class Bar : public QWidget
{
public:
    Bar(int height, QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(height);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    // Stores the figures and schedules a repaint, and the fill width is worked out from the
    // current width at paint time.
    void set(std::int64_t n, std::int64_t total, QColor fill)
    {
        n_ = n;
        total_ = total;
        fill_ = fill;
        update();
    }
    double fillWidth() const { return ResponseFigures::barWidth(width(), n_, total_); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // From the text colour, so the empty part shows on light and dark cards alike.
        const QColor track = Palette::withAlpha(palette().color(QPalette::WindowText), 0.12);
        // A radius of half the height turns both ends into full semicircles, which gives the
        // capsule shape for both track and fill.
        const qreal r = height() / 2.0;
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(rect()), r, r);
        p.setBrush(fill_);
        // The fill starts at the left edge with the same radius, so it reads as part of the track.
        p.drawRoundedRect(QRectF(0, 0, fillWidth(), height()), r, r);
    }

private:
    std::int64_t n_ = 0, total_ = 0;
    QColor fill_;
};

// A filled capsule gets the accent background with white text and no border, and an outlined one
// gets a transparent background, placeholder text colour and a grey border. refresh repeats this
// style string for the kind badge.
QLabel* capsule(const QString& text, QWidget* parent, bool filled, qreal size = 10.5, bool bold = true)
{
    auto* label = sizedLabel({}, parent, size, bold);
    label->setText(text);
    label->setContentsMargins(9, 3, 9, 3);
    label->setAutoFillBackground(false);
    const QString fill = filled ? Palette::accent().name() : QStringLiteral("transparent");
    const QString fg = filled ? QStringLiteral("white") : QStringLiteral("palette(placeholder-text)");
    const QString border = filled ? QStringLiteral("none") : QStringLiteral("1px solid rgba(128,128,128,90)");
    label->setStyleSheet(QStringLiteral("QLabel { background:%1; color:%2; border:%3; border-radius:9px; }")
                             .arg(fill, fg, border));
    return label;
}

// Uses standard date skeletons, with or without the year, formatted with the card clock's calendar
// and locale.
std::string shortDate(Timestamp t, bool year)
{
    return DateFormatterCache::format(t, year ? "yMMMdjmm" : "MMMdjmm", CardClock::calendar(), CardClock::locale());
}

} // namespace

ResponseDetailView::ResponseDetailView(Deps deps, QWidget* parent)
    : QScrollArea(parent)
    , deps_(std::move(deps))
{
    // A default clock is set when none is given, so refresh can call deps_.now() without a check.
    if (!deps_.now)
        deps_.now = [] { return CardClock::now(); };
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    // Not a Tab stop of its own: Tab goes through the controls and the page scrolls to each.
    setFocusPolicy(Qt::NoFocus);

    // Page 0 waits or shows the failure and page 1 holds the cards, and refresh picks the page
    // from whether detail and stats are both present.
    pages_ = new QStackedWidget;
    // 0: loading or failed
    auto* waiting = new QWidget;
    auto* wc = new QVBoxLayout(waiting);
    wc->setContentsMargins(20, 60, 20, 20);
    auto* spinner = SheetParts::spinner(waiting, 80);
    wc->addWidget(spinner, 0, Qt::AlignHCenter);
    errorLine_ = sizedLabel({}, waiting, 12, false, true);
    errorLine_->setText(QStringLiteral("응답을 불러오지 못했습니다."));
    errorLine_->hide();
    wc->addWidget(errorLine_, 0, Qt::AlignHCenter);
    auto* retry = new QPushButton(QStringLiteral("다시 시도"), waiting);
    retry->hide();
    wc->addWidget(retry, 0, Qt::AlignHCenter);
    wc->addStretch();
    pages_->addWidget(waiting);
    // Bumping the generation makes any load still in flight stop when it resumes, and nothing
    // happens before a message has been set.
    connect(retry, &QPushButton::clicked, this, [this] {
        if (!messageId_.empty())
            load(messageId_, ++generation_);
    });
    // refresh finds this button again by the object name set here.
    retry->setObjectName(QStringLiteral("retry"));

    // 1: the cards
    content_ = new QWidget;
    auto* outer = new QHBoxLayout(content_);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* cards = new QWidget(content_);
    cards->setMaximumWidth(760);
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    outer->addStretch();
    // The cards are capped at 760 wide and sit between two stretches, so they stay centred once
    // the area is wider than that.
    outer->addWidget(cards, 100);
    outer->addStretch();

    // Message card.
    auto* message = new Card(cards);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    badge_ = capsule({}, message, false);
    meta_ = sizedLabel({}, message, 10.5, false, true);
    header->addWidget(badge_);
    header->addWidget(meta_);
    header->addStretch();
    message->column()->setSpacing(5);
    message->column()->addLayout(header);
    auto* bodyRow = new QHBoxLayout;
    bodyRow->setSpacing(12);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    title_ = sizedLabel({}, message, 14.5, true);
    title_->setWordWrap(true);
    body_ = sizedLabel({}, message, 12);
    body_->setWordWrap(true);
    choiceChips_ = new QWidget(message);
    // The flow layout installs itself on choiceChips_, and refresh reaches it through
    // choiceChips_->layout().
    new FlowLayout(6, 6, choiceChips_);
    texts->addWidget(title_);
    texts->addWidget(body_);
    texts->addWidget(choiceChips_);
    texts->addStretch();
    bodyRow->addLayout(texts, 1);
    image_ = new OperatorAttachedImage(deps_.loader, 152, 95, message);
    bodyRow->addWidget(image_, 0, Qt::AlignTop);
    message->column()->addLayout(bodyRow);
    column->addWidget(message);
    // Opening the image is left to the optional callback, and a click does nothing without it.
    connect(image_, &OperatorAttachedImage::clicked, this, [this](const QString& url) {
        if (deps_.openImage)
            deps_.openImage(url.toStdString());
    });

    // Summary card.
    auto* summary = new Card(cards);
    auto* verdictRow = new QHBoxLayout;
    verdict_ = sizedLabel({}, summary, 14.5, true);
    verdict_->setWordWrap(true);
    csv_ = new QToolButton(summary);
    csv_->setAutoRaise(true);
    SymbolIcons::bind(csv_, "square.and.arrow.down", SymbolIcons::role(QPalette::PlaceholderText));
    csv_->setIconSize(QSize(18, 18));
    csv_->setToolTip(QStringLiteral("응답 명단을 CSV로 저장"));
    csv_->setAccessibleName(QStringLiteral("응답 명단을 CSV로 저장"));
    verdictRow->addWidget(verdict_, 1, Qt::AlignTop);
    verdictRow->addWidget(csv_, 0, Qt::AlignTop);
    summary->column()->addLayout(verdictRow);
    auto* counterRow = new QHBoxLayout;
    counterRow->setSpacing(8);
    counter_ = sizedLabel({}, summary, 12.5, true);
    // A monospace family keeps the counter's digits one width as the counts change.
    QFont mono = counter_->font();
    mono.setStyleHint(QFont::Monospace);
    mono.setFamily(QStringLiteral("monospace"));
    counter_->setFont(mono);
    auto* unit = sizedLabel({}, summary, 11.5, false, true);
    // refresh looks this label up by name to switch between the responded and read units.
    unit->setObjectName(QStringLiteral("unit"));
    deadline_ = sizedLabel({}, summary, 11.5, false, true);
    quorum_ = sizedLabel({}, summary, 11.5);
    QPalette orange = quorum_->palette();
    orange.setColor(QPalette::WindowText, QColor(0xe0, 0x83, 0x1a));
    quorum_->setPalette(orange);
    counterRow->addWidget(counter_);
    counterRow->addWidget(unit);
    counterRow->addWidget(deadline_);
    // The hint takes the rest of the row and wraps there, so a narrow detail area does not scroll sideways.
    quorum_->setWordWrap(true);
    quorum_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    counterRow->addWidget(quorum_, 1);
    summary->column()->addLayout(counterRow);
    progress_ = new Bar(6, summary);
    summary->column()->addWidget(progress_);
    choicesBlock_ = new QWidget(summary);
    choicesLayout_ = new QVBoxLayout(choicesBlock_);
    choicesLayout_->setContentsMargins(0, 4, 0, 0);
    choicesLayout_->setSpacing(8);
    summary->column()->addWidget(choicesBlock_);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(8);
    remind_ = new QPushButton(QStringLiteral("미응답자에게 다시 알리기"), summary);
    SymbolIcons::bind(remind_, "bell", SymbolIcons::role(QPalette::ButtonText));
    copy_ = new QPushButton(summary);
    actions->addWidget(remind_);
    actions->addWidget(copy_);
    actions->addStretch();
    summary->column()->addLayout(actions);
    column->addWidget(summary);
    connect(remind_, &QPushButton::clicked, this, [this] {
        if (deps_.backend)
            deps_.backend->openRemind(messageId_);
    });
    connect(copy_, &QPushButton::clicked, this, &ResponseDetailView::copySummary);
    // The coroutine runs on its own, and the returned task is not kept.
    connect(csv_, &QToolButton::clicked, this, [this] { downloadCSV(); });

    // Recipients card.
    auto* people = new Card(cards);
    chips_ = new QWidget(people);
    auto* chipRow = new QHBoxLayout(chips_);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(6);
    people->column()->addWidget(chips_);
    auto* line = new QFrame(people);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Midlight);
    people->column()->addWidget(line);
    empty_ = sizedLabel({}, people, 12, false, true);
    empty_->setText(QStringLiteral("해당하는 수신자가 없습니다"));
    people->column()->addWidget(empty_);
    // A filter whose list could not be loaded says so, with a retry of the same filter.
    listFailed_ = new QWidget(people);
    listFailed_->setObjectName(QStringLiteral("recipientsFailed"));
    auto* failedRow = new QHBoxLayout(listFailed_);
    failedRow->setContentsMargins(0, 0, 0, 0);
    auto* failedText = sizedLabel({}, listFailed_, 12, false, true);
    failedText->setText(QStringLiteral("명단을 불러오지 못했습니다"));
    retryList_ = new QPushButton(QStringLiteral("다시 시도"), listFailed_);
    retryList_->setObjectName(QStringLiteral("recipientsRetry"));
    failedRow->addWidget(failedText);
    failedRow->addWidget(retryList_);
    failedRow->addStretch();
    people->column()->addWidget(listFailed_);
    // Retries whatever filter the backend holds as current, so the same chip is reloaded.
    connect(retryList_, &QPushButton::clicked, this, [this] {
        if (deps_.backend)
            applyFilter(deps_.backend->recipientFilter());
    });
    list_ = new QListView(people);
    list_->setFrameShape(QFrame::NoFrame);
    // The list is as tall as its rows: the page scrolls, the list never scrolls inside it.
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setMouseTracking(true);
    // The model and the delegate are parented to the list and are destroyed with it.
    model_ = new RecipientListModel(list_);
    delegate_ = new RecipientDelegate(list_);
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    people->column()->addWidget(list_);
    column->addWidget(people);
    column->addStretch();
    connect(delegate_, &RecipientDelegate::threadClicked, this, [this](const QString& sub) {
        if (deps_.backend && !sub.isEmpty())
            deps_.backend->openThread(messageId_, sub.toStdString());
    });
    // Return on a row with a conversation opens it, as a click on its button does.
    connect(list_, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        const QString sub = index.data(RecipientListModel::SubscriptionRole).toString();
        // Rows without a thread have an empty button text, so Return on them does nothing even
        // when a subscription id is set.
        if (deps_.backend && !sub.isEmpty() && !index.data(RecipientListModel::ButtonRole).toString().isEmpty())
            deps_.backend->openThread(messageId_, sub.toStdString());
    });

    pages_->addWidget(content_);
    setWidget(pages_);

    if (deps_.backend)
        connect(deps_.backend, &ResponseBackend::responseChanged, this, &ResponseDetailView::refresh);
    // With no detail loaded yet this shows the waiting page.
    refresh();
}

void ResponseDetailView::setMessageId(const std::string& messageId)
{
    // A repeat of the same id is skipped only once a load has started, so the first call always
    // loads, even for an id equal to the initial messageId_.
    if (messageId == messageId_ && generation_ > 0)
        return;
    messageId_ = messageId;
    load(messageId, ++generation_);
}

QCoro::Task<> ResponseDetailView::load(std::string messageId, quint64 generation)
{
    // This screen is the one owner of the loading: a caller only sets the message.
    QPointer<ResponseDetailView> self(this);
    // Both pointers are guarded because the view or the backend may be destroyed while a step is
    // suspended.
    QPointer<ResponseBackend> backend(deps_.backend);
    if (!backend)
        co_return;
    // loading_ is set before refresh, so a failure left from the previous attempt is not shown
    // while this attempt runs.
    loading_ = true;
    refresh();
    auto response = backend->loadResponse(messageId);
    co_await response;
    // A newer generation means setMessageId or retry started another load, and this one stops
    // without touching loading_.
    if (!self || !backend || generation != generation_)
        co_return;
    auto threads = backend->loadThreadSummaries(messageId);
    co_await threads;
    if (!self || generation != generation_)
        co_return;
    loading_ = false;
    refresh();
}

void ResponseDetailView::refresh()
{
    ResponseBackend* b = deps_.backend;
    // Page 1 is shown only when both detail and stats are present, because every card reads both.
    const bool ready = b && b->responseDetail() && b->responseStats();
    if (!ready) {
        pages_->setCurrentIndex(0);
        // The error and retry appear only after a failed load has finished, and otherwise the
        // progress bar shows.
        const bool failed = b && b->responseLoadFailed() && !loading_;
        errorLine_->setVisible(failed);
        pages_->widget(0)->findChild<QPushButton*>(QStringLiteral("retry"))->setVisible(failed);
        pages_->widget(0)->findChild<QProgressBar*>()->setVisible(!failed);
        return;
    }
    pages_->setCurrentIndex(1);
    const ConsoleMessageDetail& d = *b->responseDetail();
    const ResponseStats& s = *b->responseStats();
    // The clock is read once so every figure on the page uses the same instant.
    const Timestamp now = deps_.now();
    const ResponseFigures::Figures f = ResponseFigures::figures(d, s, now);

    // Message card.
    badge_->setText(f.ask ? QStringLiteral("의견") : QStringLiteral("공지"));
    const QString fill = f.ask ? Palette::accent().name() : QStringLiteral("transparent");
    badge_->setStyleSheet(QStringLiteral("QLabel { background:%1; color:%2; border:%3; border-radius:9px; }")
                              .arg(fill, f.ask ? QStringLiteral("white") : QStringLiteral("palette(placeholder-text)"),
                                   f.ask ? QStringLiteral("none") : QStringLiteral("1px solid rgba(128,128,128,90)")));
    meta_->setText(QString::fromStdString(shortDate(d.createdAt, true)) + QStringLiteral(" · 수신 %1명").arg(f.total));
    // A title that is only whitespace is hidden rather than shown as an empty line.
    const bool hasTitle = d.title && !trimWhitespaceAndNewlines(*d.title).empty();
    title_->setVisible(hasTitle);
    title_->setText(hasTitle ? shownText(*d.title) : QString());
    body_->setText(shownText(d.body));
    // Caps the body at three lines, with two pixels of slack.
    body_->setMaximumHeight(body_->fontMetrics().lineSpacing() * 3 + 2);
    auto* flow = choiceChips_->layout();
    // Old chips are hidden at once but deleted later, so nothing is freed while an event for it
    // may still be pending.
    while (QLayoutItem* item = flow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // Choice chips show only for asks that have at least one choice.
    const bool chips = f.ask && d.choices && !d.choices->empty();
    choiceChips_->setVisible(chips);
    if (chips)
        for (const std::string& c : *d.choices)
            flow->addWidget(capsule(shownText(c), choiceChips_, false, 11, false));
    image_->setImage(d.image);

    // Summary card.
    verdict_->setText(QString::fromStdString(b->responseSummary()));
    counter_->setText(QStringLiteral("%1 / %2").arg(f.responded).arg(f.total));
    findChild<QLabel*>(QStringLiteral("unit"))->setText(f.ask ? QStringLiteral("명 응답") : QStringLiteral("명 읽음"));
    // The deadline shows only for an ask with an expiry, and once closed it reads as closed in
    // placeholder colour.
    deadline_->setVisible(f.ask && d.expiresAt);
    if (f.ask && d.expiresAt) {
        deadline_->setText(f.closed ? QStringLiteral("· 마감됨")
                                    : QStringLiteral("· %1 마감").arg(QString::fromStdString(shortDate(*d.expiresAt, false))));
        deadline_->setForegroundRole(f.closed ? QPalette::PlaceholderText : QPalette::WindowText);
    }
    const auto hint = ResponseFigures::quorumHint(f);
    quorum_->setVisible(hint.has_value());
    // The text is cleared when there is no hint, so the hidden label keeps no old value.
    quorum_->setText(QString::fromStdString(hint.value_or("")));
    static_cast<Bar*>(progress_)->set(f.responded, f.total, Palette::accent());

    choicesBlock_->setVisible(f.ask && !s.choices.empty());
    // The key joins the total, the free-text count and each choice's index, label and count with
    // control separators. For example, total 10, 2 free answers and choice 0 "Yes" with 4 gives
    // "10/2", then 0x1E, "0", 0x1F, "Yes", 0x1F, "4".
    QString barsKey = QString::number(f.total) + QLatin1Char('/') + QString::number(s.freeTextCount);
    for (const ResponseStats::Choice& c : s.choices)
        barsKey += QString::fromStdString("\x1e" + std::to_string(c.index) + "\x1f" + c.label + "\x1f" + std::to_string(c.count));
    // The bars are rebuilt only when the key changes, so a refresh that comes only from the copy
    // state keeps the existing widgets.
    if (f.ask && !s.choices.empty() && barsKey != barsKey_) {
        barsKey_ = barsKey;
        while (QLayoutItem* item = choicesLayout_->takeAt(0)) {
            if (QWidget* w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
        for (const ResponseStats::Choice& c : s.choices) {
            auto* entry = new QWidget(choicesBlock_);
            auto* ec = new QVBoxLayout(entry);
            ec->setContentsMargins(0, 0, 0, 0);
            ec->setSpacing(3);
            auto* row = new QHBoxLayout;
            auto* label = sizedLabel({}, entry, 12);
            label->setText(shownText(c.label));
            auto* count = sizedLabel({}, entry, 12, true);
            // A negative count shows as 0 and fills nothing.
            count->setText(QString::number(std::max<std::int64_t>(0, c.count)));
            row->addWidget(label);
            row->addWidget(count);
            row->addStretch();
            ec->addLayout(row);
            auto* bar = new Bar(8, entry);
            QColor grey = palette().color(QPalette::PlaceholderText);
            grey.setAlphaF(0.45);
            // Each bar is measured against all recipients, so for example 4 of 10 fills 40
            // percent; the choice with index 0 takes the accent colour and the others a
            // translucent grey.
            bar->set(std::max<std::int64_t>(0, c.count), f.total, c.index == 0 ? Palette::accent() : grey);
            ec->addWidget(bar);
            choicesLayout_->addWidget(entry);
        }
        // The free-answer line is added only when at least one free answer exists.
        if (s.freeTextCount >= 1) {
            auto* free = sizedLabel({}, choicesBlock_, 11, false, true);
            free->setText(QStringLiteral("자유 응답 %1건").arg(s.freeTextCount));
            choicesLayout_->addWidget(free);
        }
    }
    remind_->setVisible(f.ask);
    remind_->setEnabled(ResponseFigures::remindEnabled(f));
    remind_->setToolTip(QString::fromStdString(ResponseFigures::remindTooltip(f)));
    copy_->setText(copied_ ? QStringLiteral("복사됨") : QStringLiteral("결과 요약 복사"));
    // The icon is bound again only when the symbol has to change, so a refresh keeps the existing
    // binding.
    if (SymbolIcons::boundSymbol(copy_) != (copied_ ? "checkmark" : "doc.on.doc"))
        SymbolIcons::bind(copy_, copied_ ? "checkmark" : "doc.on.doc", SymbolIcons::role(QPalette::ButtonText));

    // Recipients card: chips (rebuilt only when they change), then the rows.
    const std::vector<RecipientRows::Chip> chipList = RecipientRows::filterChips(d.kind, s);
    QString key;
    for (const RecipientRows::Chip& chip : chipList)
        key += QString::fromStdString(chip.label + "\x1f" + chip.filter.value_or("-") + "\x1e");
    // The current filter is part of the key, so picking a chip rebuilds the row with the new bold
    // selection.
    key += QString::fromStdString(b->recipientFilter().value_or("-"));
    auto* chipRow = static_cast<QHBoxLayout*>(chips_->layout());
    if (key != chipKey_) {
    chipKey_ = key;
    // A chip's click can lead to this rebuild, which is why old buttons are hidden and then
    // deleted later rather than deleted at once.
    while (QLayoutItem* item = chipRow->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const RecipientRows::Chip& chip : chipList) {
        auto* button = new QPushButton(shownText(chip.label), chips_);
        // Optionals compare equal when both are empty, so a chip without a filter is the selected
        // one while no filter is set.
        const bool selected = chip.filter == b->recipientFilter();
        QFont font = button->font();
        font.setPointSizeF(11);
        font.setBold(selected);
        button->setFont(font);
        button->setCursor(Qt::PointingHandCursor);
        // The outline from the text colour, so it shows on light and dark cards alike.
        Theme::follow(button, [button, selected, warn = chip.warn] {
            const QString outline = Palette::withAlpha(QApplication::palette().color(QPalette::WindowText), 0.22)
                                        .name(QColor::HexArgb);
            button->setStyleSheet(
                selected ? QStringLiteral("QPushButton { background: palette(text); color: palette(window); border: none;"
                                          " border-radius: 11px; padding: 3px 10px; }")
                         : QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %2;"
                                          " border-radius: 11px; padding: 3px 10px; }")
                               .arg(warn ? QStringLiteral("#e0831a") : QStringLiteral("palette(text)"), outline));
        });
        // Each button keeps its own copy of the chip's filter.
        connect(button, &QPushButton::clicked, this, [this, filter = chip.filter] { applyFilter(filter); });
        chipRow->addWidget(button);
    }
    chipRow->addStretch();
    }

    // The model gets the backend's thread lookup and the short time format through callbacks.
    model_->setRecipients(
        b->recipients(), b->unseenRecipients(),
        [b](const std::string& sub) { return b->findThreadSummary(sub); },
        [](Timestamp t) { return shortDate(t, false); });
    const int rows = model_->rowCount();
    const bool listFailed = b->recipientsLoadFailed();
    listFailed_->setVisible(listFailed);
    // The empty note and the failure line never show together.
    empty_->setVisible(rows == 0 && !listFailed);
    list_->setVisible(rows > 0);
    // For example, 3 rows with no frame gives 3 × 40 = 120 pixels, so the list shows every row and
    // the page does the scrolling.
    list_->setFixedHeight(rows * RecipientDelegate::rowHeight + 2 * list_->frameWidth());
}

void ResponseDetailView::applyFilter(std::optional<std::string> filter)
{
    // The backend sets the filter at once, and its responseChanged then drives refresh.
    if (deps_.backend)
        deps_.backend->loadRecipients(std::move(filter));
}

void ResponseDetailView::copySummary()
{
    if (!deps_.backend)
        return;
    const auto text = deps_.backend->responseReadSummary();
    // Nothing is copied while the backend has no summary, for example while detail or stats are
    // missing.
    if (!text)
        return;
    QApplication::clipboard()->setText(QString::fromStdString(*text));
    copied_ = true;
    refresh();
    QPointer<ResponseDetailView> self(this);
    // After 1.5 s the button returns to its copy label, but only if the view still exists.
    QTimer::singleShot(1500, this, [self] {
        if (!self)
            return;
        self->copied_ = false;
        self->refresh();
    });
}

QString ResponseDetailView::csvFolder()
{
    // A folder that does not exist would open the dialog in the process's working folder.
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    // The downloads folder is used only when it is known and exists, and otherwise the home folder
    // is used.
    if (!downloads.isEmpty() && QFileInfo(downloads).isDir())
        return downloads;
    return QDir::homePath();
}

QCoro::Task<> ResponseDetailView::downloadCSV()
{
    QPointer<ResponseDetailView> self(this);
    QPointer<ResponseBackend> backend(deps_.backend);
    if (!backend)
        co_return;
    // The id is copied before the fetch, so a message switch during the await does not change the
    // file name.
    const std::string messageId = messageId_;
    auto fetching = backend->fetchRecipientsCSV(messageId);
    const std::optional<std::string> data = co_await fetching;
    // The toast goes through the backend even when the view is gone, and the signal is sent only
    // while the view exists.
    if (!data) {
        if (backend)
            backend->showToast("응답 명단을 받지 못했습니다.");
        if (self)
            Q_EMIT csvFinished(false);
        co_return;
    }
    if (!self)
        co_return;
    const QString suggested = QString::fromStdString(RecipientsCsv::suggestedName(messageId));
    QString path;
    // An injected savePath replaces the dialog; a cancelled dialog gives an empty path and ends
    // without csvFinished.
    if (deps_.savePath) {
        path = deps_.savePath(suggested);
    } else {
        path = QFileDialog::getSaveFileName(this, QStringLiteral("응답 명단 저장"),
                                            QDir(csvFolder()).filePath(suggested), QStringLiteral("CSV (*.csv)"));
    }
    if (!self || path.isEmpty())
        co_return;
    // Cells that a spreadsheet would run as formulas are written as text; the file is replaced
    // whole or not at all.
    auto writing = QtConcurrent::run(deps_.pool ? deps_.pool : QThreadPool::globalInstance(), [data = *data, path] {
        const std::string safe = RecipientsCsv::neutralizeFormulas(data);
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        // Members' names and answers: owner-only, also when it replaces a file others could read.
        if (!file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return false;
        // A short write counts as a failure, and the uncommitted QSaveFile leaves the target as it
        // was.
        if (file.write(safe.data(), static_cast<qint64>(safe.size())) != static_cast<qint64>(safe.size()))
            return false;
        // commit moves the temporary file into place and reports whether that worked.
        return file.commit();
    });
    const bool saved = co_await writing;
    if (!saved && backend)
        backend->showToast("CSV 파일을 저장하지 못했습니다.");
    if (self)
        Q_EMIT csvFinished(saved);
}

} // namespace pelimo
