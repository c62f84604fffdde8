/*
 * Builds the tray popup's contents as a throwaway body widget: rebuild drops the previous body and
 * lays out a fresh header, optional D-Day, to-do and operator rows, unread message rows and the
 * open-all footer, each read from the overview at that moment. Rows are PaintedRow buttons drawn
 * by a captured function, so their text and colours are fixed when built, while avatars are looked
 * up at paint time. Clicks either emit the window's signals for the assembly to act on, or emit
 * openInboxRequested and then steer the feed controller to a screen or message. Any listed
 * overview signal, a theme change or a settings toggle rebuilds the whole body.
 */
#include "app/menubar/MenubarWindow.h"

#include "app/common/QtText.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/SymbolIcons.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "app/style/Theme.h"
#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/inbox/CountBadge.h"
#include "core/inbox/MenubarRules.h"
#include "core/inbox/SidebarRules.h"
#include "core/todo/TodoSections.h"

#include <QAbstractButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

namespace pelimo {

namespace {

// A flat, clickable row whose content is drawn by a function (plain text only).
class PaintedRow : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter&, const QRect&, const QPalette&)>;

    // The row owns its drawing function; an invalid background colour means no fill, so the body
    // behind shows through.
    PaintedRow(int height, QColor background, Painter painter, QWidget* parent)
        : QAbstractButton(parent)
        , background_(background)
        , painter_(std::move(painter))
    {
        setFixedHeight(height);
        setCursor(Qt::PointingHandCursor);
        // Without WA_Hover the widget gets no repaint on mouse enter and leave, so the underMouse
        // tint drawn in paintEvent would not follow the pointer.
        setAttribute(Qt::WA_Hover);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Layers go in order: the row's own tint, the hover tint over it, the content, and the
        // focus ring last so nothing covers it.
        if (background_.isValid())
            painter.fillRect(rect(), background_);
        if (underMouse())
            painter.fillRect(rect(), InboxPainting::quaternary(palette()));
        painter_(painter, rect(), palette());
        // The ring is inset two pixels at the sides and one at top and bottom so it stays inside
        // the row's bounds.
        if (FocusRing::shownOn(*this))
            FocusRing::paint(painter, QRectF(rect()).adjusted(2, 1, -2, -1), 6);
    }

private:
    QColor background_;
    Painter painter_;
};

// Leading element, then a one- or two-line text column, as the summary rows share.
void paintSummary(QPainter& painter, const QRect& rect, const QPalette& palette, const std::function<void(QRect)>& leading,
                  const QString& title, const QString& subtitle)
{
    // For a row 320 wide at x 0: the lead box spans x 12 to 55 (right() is left + 44 - 1), text
    // starts at 65 and gets 319 - 12 - 65 = 242 pixels.
    const QRect lead(rect.left() + 12, rect.top(), 44, rect.height());
    // The leading element draws with the same painter before the title font and pen are set, so it
    // must set its own.
    leading(lead);
    const int textLeft = lead.right() + 10;
    const int width = rect.right() - 12 - textLeft;
    painter.setFont(InboxPainting::font(13, QFont::DemiBold));
    painter.setPen(palette.color(QPalette::WindowText));
    const QFontMetrics titleMetrics(painter.font());
    // With no subtitle the title is centred over the full row height; otherwise the title takes
    // the band 7 to 25 and the subtitle 26 to 41 from the top, which fits the 48-high D-Day row.
    if (subtitle.isEmpty()) {
        painter.drawText(QRect(textLeft, rect.top(), width, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(title, Qt::ElideRight, width));
        return;
    }
    painter.drawText(QRect(textLeft, rect.top() + 7, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(title, Qt::ElideRight, width));
    painter.setFont(InboxPainting::font(11));
    painter.setPen(InboxPainting::secondary(palette));
    painter.drawText(QRect(textLeft, rect.top() + 26, width, 15), Qt::AlignLeft | Qt::AlignVCenter,
                     QFontMetrics(painter.font()).elidedText(subtitle, Qt::ElideRight, width));
}

QToolButton* symbolButton(const char* symbol, const QString& help, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    // The icon is baked into a pixmap in the parent's secondary colour and pixel ratio at
    // creation, so it follows a theme or screen change only because rebuild makes new buttons;
    // parent must not be null.
    button->setIcon(QIcon(SymbolIcons::pixmap(symbol, 13, InboxPainting::secondary(parent->palette()), parent->devicePixelRatioF())));
    button->setToolTip(help);
    button->setAccessibleName(help);
    return button;
}

} // namespace

// Starts as a Qt::Popup; the tray assembly replaces these flags with a frameless tool window.
MenubarWindow::MenubarWindow(InboxOverview* overview, InboxFeedController* controller, AvatarImages* avatars,
                             QWidget* parent)
    : QWidget(parent, Qt::Popup)
    , overview_(overview)
    , controller_(controller)
    , avatars_(avatars)
    , layout_(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("menubarWindow"));
    setFixedWidth(width);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    // SetFixedSize makes the window take the layout's size hint, so it grows and shrinks with the
    // rows each rebuild adds.
    layout_->setSizeConstraint(QLayout::SetFixedSize);
    // Each of these seven changes rebuilds the whole body; there is no finer update.
    for (auto signal : {&InboxOverview::unreadTotalChanged, &InboxOverview::operatorUnseenTotalChanged,
                        &InboxOverview::recentInboxChanged, &InboxOverview::operatorChannelsChanged,
                        &InboxOverview::ddaysChanged, &InboxOverview::todosChanged, &InboxOverview::dayTickChanged})
        connect(overview_, signal, this, &MenubarWindow::rebuild);
    // A fetched avatar needs only a repaint, not a rebuild, because message rows look their image
    // up when painted; the check covers a window with no body yet.
    if (avatars_)
        connect(avatars_, &AvatarImages::imageReady, this, [this] {
            if (body_)
                body_->update();
        });
    // Built now, and again when the theme changes the palette its colours come from.
    Theme::follow(this, [this] { rebuild(); });
}

// Needs body_ with its column layout already in place, so it is called only from rebuild after the
// body is made.
void MenubarWindow::addSeparator()
{
    auto* line = new QFrame(body_);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain HLine is drawn in the WindowText colour, so that role carries the separator colour.
    QPalette p = line->palette();
    p.setColor(QPalette::WindowText, InboxPainting::separator(p));
    line->setPalette(p);
    body_->layout()->addWidget(line);
}

void MenubarWindow::keyPressEvent(QKeyEvent* event)
{
    // Cancel is the platform's Escape binding; every other key falls through to QWidget.
    if (event->matches(QKeySequence::Cancel)) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MenubarWindow::openScreen(bool dday)
{
    // Emitted before the selection changes, so the main window comes up (and the assembly hides
    // this popup) before it switches to the D-Day screen (true) or the to-do screen (false).
    Q_EMIT openInboxRequested();
    controller_->setSelection(dday ? SidebarItem::dday() : SidebarItem::todo());
}

void MenubarWindow::rebuild()
{
    // deleteLater defers destruction to the event loop, so a row of the old body whose click led
    // here is not destroyed while still inside its own signal.
    if (body_) {
        layout_->removeWidget(body_);
        body_->deleteLater();
    }
    // Every row below goes into this fresh body; the outer layout holds only the current body.
    body_ = new QWidget(this);
    body_->setFixedWidth(width);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    layout_->addWidget(body_);

    // Header.
    auto* header = new QWidget(body_);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(12, 12, 12, 12);
    headerRow->setSpacing(8);
    auto* name = new QLabel(QStringLiteral("Pelimo"), header);
    name->setTextFormat(Qt::PlainText);
    name->setFont(InboxPainting::font(14, QFont::Bold));
    headerRow->addWidget(name);
    // The header count combines unread messages and unseen operator replies through MenubarRules;
    // CountBadge decides whether that total earns a badge at all.
    const std::int64_t total = MenubarRules::headerTotal(overview_->unreadTotal(), overview_->operatorUnseenTotal());
    if (CountBadge::isShown(total)) {
        auto* badge = new QLabel(header);
        const QSize size = InboxPainting::badgeSize(total).toSize();
        // Sized in device pixels and tagged with the ratio, so the badge is painted at logical
        // size yet stays sharp on scaled screens.
        QPixmap pixmap(size * devicePixelRatioF());
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        InboxPainting::paintBadge(painter, QRectF(QPointF(0, 0), QSizeF(size)), total);
        painter.end();
        badge->setPixmap(pixmap);
        badge->setObjectName(QStringLiteral("headerBadge"));
        // The badge is only an image, so its count is given as text for screen readers.
        badge->setAccessibleName(qString(CountBadge::text(total)));
        headerRow->addWidget(badge);
    }
    headerRow->addStretch(1);
    // The gear appears only after setSettingsOffered(true); quit is always present.
    if (settingsOffered_) {
        auto* settings = symbolButton("gearshape", localizedText("설정"), header);
        settings->setObjectName(QStringLiteral("settingsButton"));
        connect(settings, &QToolButton::clicked, this, &MenubarWindow::settingsRequested);
        headerRow->addWidget(settings);
    }
    auto* quit = symbolButton("power", localizedText("종료"), header);
    connect(quit, &QToolButton::clicked, this, &MenubarWindow::quitRequested);
    headerRow->addWidget(quit);
    column->addWidget(header);
    addSeparator();

    // One instant and one calendar serve every row of this build, so the D-Day, today count and
    // overdue count agree on what today is.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const Calendar calendar = Calendar::system();
    // This faint accent tint marks the D-Day and operator rows; the to-do and message rows pass an
    // invalid colour and stay unfilled.
    const QColor accentTint = Palette::withAlpha(Palette::accent(), 0.08);

    // The nearest D-Day.
    if (const auto next = SidebarRules::nextUpcoming(overview_->ddays(), now, calendar, currentLocaleId())) {
        const QString label = qString(next->label);
        const QString title = shownText(next->title);
        const QString subtitle = qString(next->dateText + " · " + localized("다가오는 디데이"));
        // The outer lambda copies label, title and subtitle because it runs on every repaint long
        // after rebuild returns; the inner [&] lambda is called only during paintSummary, so
        // referring to the painter there is sound.
        auto* row = new PaintedRow(48, accentTint, [=](QPainter& painter, const QRect& rect, const QPalette& palette) {
            paintSummary(painter, rect, palette, [&](QRect lead) {
                QFont mono = InboxPainting::font(15, QFont::Bold);
                // A family list: the first installed one is used, with the generic monospace name
                // as the fallback.
                mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
                painter.setFont(mono);
                painter.setPen(Palette::accent());
                painter.drawText(lead, Qt::AlignLeft | Qt::AlignVCenter, label);
            }, title, subtitle);
        }, body_);
        row->setObjectName(QStringLiteral("ddayRow"));
        row->setAccessibleName(title);
        connect(row, &QAbstractButton::clicked, this, [this] { openScreen(true); });
        column->addWidget(row);
        addSeparator();
    }

    // Today's to-dos.
    const auto& todos = overview_->todos();
    const auto today = static_cast<long long>(TodoCalc::sections(todos, now, calendar).today.size());
    if (const auto text = MenubarRules::todoRowText(today, TodoCalc::overdueCount(todos, now, calendar))) {
        const QString title = qString(*text);
        auto* row = new PaintedRow(38, QColor(), [=](QPainter& painter, const QRect& rect, const QPalette& palette) {
            paintSummary(painter, rect, palette, [&](QRect lead) {
                // The 14-pixel icon is centred on the row's middle, its top at center.y() - 7.
                SymbolIcons::paint(painter, QRectF(lead.left(), lead.center().y() - 7, 14, 14), "checklist", Palette::accent());
            }, title, {});
        }, body_);
        row->setObjectName(QStringLiteral("todoRow"));
        row->setAccessibleName(title);
        connect(row, &QAbstractButton::clicked, this, [this] { openScreen(false); });
        column->addWidget(row);
        addSeparator();
    }

    // New replies in the operator's channels.
    if (const auto text = MenubarRules::operatorRowText(overview_->operatorUnseenTotal())) {
        const QString title = qString(*text);
        auto* row = new PaintedRow(38, accentTint, [=](QPainter& painter, const QRect& rect, const QPalette& palette) {
            paintSummary(painter, rect, palette, [&](QRect lead) {
                SymbolIcons::paint(painter, QRectF(lead.left(), lead.center().y() - 7, 14, 14),
                                   "bubble.left.and.bubble.right.fill", Palette::accent());
            }, title, {});
        }, body_);
        row->setObjectName(QStringLiteral("operatorRow"));
        row->setAccessibleName(title);
        connect(row, &QAbstractButton::clicked, this, [this] {
            // The reply to open is looked up at click time, not build time, so it follows the
            // channels as they are then; with none found the click does nothing.
            if (const auto target = MenubarRules::latestOperatorReply(overview_->operatorChannels()))
                Q_EMIT operatorResponseRequested(qString(target->first), qString(target->second));
        });
        column->addWidget(row);
        addSeparator();
    }

    // The five newest unread messages.
    const auto unread = MenubarRules::unreadRows(overview_->recentInbox());
    if (unread.empty()) {
        auto* empty = new QLabel(localizedText("읽지 않은 알림이 없습니다."), body_);
        empty->setObjectName(QStringLiteral("noUnread"));
        empty->setTextFormat(Qt::PlainText);
        empty->setFont(InboxPainting::font(12));
        empty->setContentsMargins(12, 10, 12, 10);
        QPalette p = empty->palette();
        p.setColor(QPalette::WindowText, InboxPainting::secondary(p));
        empty->setPalette(p);
        column->addWidget(empty);
    }
    for (const InboxItem& item : unread) {
        // Only the first line of the row title is kept, so a multi-line title still fits the
        // single title band.
        const QString title = shownText(MenubarRules::messageRowTitle(item)).section(QLatin1Char('\n'), 0, 0);
        const QString channel = shownText(item.application.name);
        const std::string channelName = item.application.name;
        const std::optional<std::string> icon = item.application.icon;
        // Copied into locals so the paint lambda holds these values itself rather than reading the
        // window's members.
        AvatarImages* avatars = avatars_;
        auto* row = new PaintedRow(44, QColor(), [=](QPainter& painter, const QRect& rect, const QPalette& palette) {
            const QRectF avatar(rect.left() + 12, rect.center().y() - 13, 26, 26);
            // The avatar is drawn from avatars at paint time, which is why imageReady only
            // repaints the body.
            InboxPainting::paintAvatar(painter, avatar, channelName, icon, false, avatars);
            const int textLeft = int(avatar.right()) + 10;
            const int width = rect.right() - 12 - textLeft;
            painter.setFont(InboxPainting::font(13, QFont::DemiBold));
            painter.setPen(palette.color(QPalette::WindowText));
            // Title in the band 5 to 23 and channel in 23 to 39 from the top of the 44-high row,
            // each elided to the text width.
            painter.drawText(QRect(textLeft, rect.top() + 5, width, 18), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(painter.font()).elidedText(title, Qt::ElideRight, width));
            painter.setFont(InboxPainting::font(11.5));
            painter.setPen(InboxPainting::secondary(palette));
            painter.drawText(QRect(textLeft, rect.top() + 23, width, 16), Qt::AlignLeft | Qt::AlignVCenter,
                             QFontMetrics(painter.font()).elidedText(channel, Qt::ElideRight, width));
        }, body_);
        row->setObjectName(QStringLiteral("messageRow"));
        row->setAccessibleName(title);
        // The window comes back the way "전체 열기" brings it (this popup gone first), then shows
        // the message.
        connect(row, &QAbstractButton::clicked, this, [this, app = item.application.id, id = item.messageId] {
            Q_EMIT openInboxRequested();
            controller_->openMessage(app, id);
        });
        column->addWidget(row);
    }
    // This separator above the footer is added whether or not there were unread rows.
    addSeparator();

    // "전체 열기".
    auto* footer = new QWidget(body_);
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setContentsMargins(10, 10, 10, 10);
    auto* openAll = new QPushButton(localizedText("전체 열기"), footer);
    openAll->setObjectName(QStringLiteral("openAll"));
    // Colours are written into the style sheet at build time, so a new theme reaches the button
    // only through the rebuild Theme::follow triggers.
    openAll->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                          " padding: 6px; font-weight: 600; }"
                                          "QPushButton:pressed { background: %3; }")
                               .arg(Palette::accent().name(), Palette::ink().name(), Palette::accentDeep().name()));
    // Signal to signal: the button re-emits openInboxRequested and changes no selection.
    connect(openAll, &QPushButton::clicked, this, &MenubarWindow::openInboxRequested);
    footerRow->addWidget(openAll);
    column->addWidget(footer);
}

} // namespace pelimo
