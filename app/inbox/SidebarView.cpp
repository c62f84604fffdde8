/*
 * Builds the sidebar: a two-row list of smart rows for D-Days and to-dos, then a channel search,
 * then a list of channel rows under two section headers, mine and subscribed. SidebarRowsModel
 * holds plain SidebarRow values, and refresh rebuilds them whole from InboxOverview on each of its
 * change signals. One SidebarDelegate sizes and paints the rows of both lists. Selection flows one
 * way to the controller through choose, on a click or a keyboard move, and comes back through
 * showSelection. Header actions are real buttons laid over the header rows by placeHeaderButtons.
 * Clicks on badges are hit-tested against the same rectangle the delegate paints.
 */
#include "app/inbox/SidebarView.h"

#include "app/common/ClearButton.h"
#include "app/common/QtText.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"
#include "core/calendar/DateFormatting.h"
#include "core/calendar/Localized.h"
#include "core/inbox/CountBadge.h"
#include "core/inbox/MenubarRules.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace pelimo {

namespace {

// Row heights in pixels for each kind, used by sizeHint; the smart list's fixed height is two
// smart rows plus 4.
constexpr int smartRowHeight = 46;
constexpr int headerRowHeight = 30;
constexpr int channelRowHeight = 46;
// Horizontal inset, in pixels, of each row's content and highlight from the list's edges.
constexpr int rowInset = 8;

// A list that tells which current-row changes came from the keyboard. Qt also moves the current
// row by itself (on a model reset, on focus), and those moves must not select anything.
class SidebarList : public QListView {
public:
    using QListView::QListView;
    // Set by SidebarView to select the row that the user's keys made current.
    std::function<void(const QModelIndex&)> onKeyboardMove;
    // The menu key (or Shift+F10) on the current row; false when the row has nothing to offer.
    std::function<bool(const QModelIndex&)> onMenuKey;

    // A focused list has a current row, which draws the focus ring: Qt gives one on the first
    // focus only, and a rebuild of the rows takes it away.
    void showFocusRow()
    {
        // Only the current index is set, with NoUpdate, so the ring appears without selecting the
        // first row.
        if (hasFocus() && !currentIndex().isValid() && model() && model()->rowCount() > 0)
            selectionModel()->setCurrentIndex(model()->index(0, 0), QItemSelectionModel::NoUpdate);
    }

protected:
    void focusInEvent(QFocusEvent* event) override
    {
        QListView::focusInEvent(event);
        showFocusRow();
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        // A keyboard menu request goes to onMenuKey first; when that returns false, or on a mouse
        // right-click, the list's default handling runs.
        if (event->reason() == QContextMenuEvent::Keyboard && onMenuKey && currentIndex().isValid()
            && onMenuKey(currentIndex()))
            return;
        QListView::contextMenuEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        // Kept as a persistent index so that a model reset during the key press makes it invalid
        // instead of leaving it on a stale row.
        const QPersistentModelIndex before = currentIndex();
        QListView::keyPressEvent(event);
        const QModelIndex after = currentIndex();
        // Only a valid index that differs from the one before counts; a key that moves nothing,
        // such as Up on the first row, selects nothing.
        if (onKeyboardMove && after.isValid() && after != before)
            onKeyboardMove(after);
    }
};

SidebarList* makeList(QWidget* parent, QAbstractItemModel* model, QAbstractItemDelegate* delegate)
{
    auto* list = new SidebarList(parent);
    list->setModel(model);
    list->setItemDelegate(delegate);
    list->setFrameShape(QFrame::NoFrame);
    // One selectable row at a time, as the controller has one selected item.
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setMouseTracking(true);
    // Neither the list nor its viewport fills a background, so the sidebar's own background shows
    // through both.
    list->setAutoFillBackground(false);
    list->viewport()->setAutoFillBackground(false);
    return list;
}

// A header control ("+", 로그인, 로그아웃): a real button laid over the list's header row, so
// that Tab reaches it, Return and Space press it and a screen reader reads it by its text or help.
// It takes the focus from the keyboard only, so a click leaves the focus where it was.
class HeaderButton : public QAbstractButton {
public:
    HeaderButton(SidebarHeaderAction action, QWidget* parent)
        : QAbstractButton(parent)
        , action_(action)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
        switch (action) {
        case SidebarHeaderAction::addCode:
            setObjectName(QStringLiteral("addCodeButton"));
            setToolTip(localizedText("코드로 채널 추가"));
            setAccessibleName(toolTip());
            break;
        case SidebarHeaderAction::createChannel:
            setObjectName(QStringLiteral("createChannelButton"));
            setToolTip(localizedText("채널 만들기"));
            setAccessibleName(toolTip());
            break;
        case SidebarHeaderAction::login:
            setObjectName(QStringLiteral("loginButton"));
            setText(localizedText("로그인"));
            break;
        case SidebarHeaderAction::logout:
            setObjectName(QStringLiteral("logoutButton"));
            setText(localizedText("로그아웃"));
            break;
        }
        // Hidden until placeHeaderButtons finds a header that offers it and gives it a geometry.
        hide();
    }

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Return presses it as it presses any button of a form; Space is the button's own key.
        if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
            // animateClick shows the pressed look briefly and then emits clicked, as a click
            // would.
            animateClick();
            return;
        }
        QAbstractButton::keyPressEvent(event);
    }

    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The pressed state is drawn by dimming the whole button.
        if (isDown())
            painter.setOpacity(0.6);
        const QRectF area = rect();
        if (action_ == SidebarHeaderAction::addCode || action_ == SidebarHeaderAction::createChannel) {
            // A 14-pixel plus sign centred in the button.
            const QRectF glyph(area.center().x() - 7, area.center().y() - 7, 14, 14);
            SymbolIcons::paint(painter, glyph, "plus", Palette::accent());
        } else {
            painter.setFont(InboxPainting::font(11.5));
            // Login is drawn in the accent colour and logout in the secondary text colour.
            painter.setPen(action_ == SidebarHeaderAction::login ? Palette::accent() : InboxPainting::secondary(palette()));
            painter.drawText(area, Qt::AlignCenter, text());
        }
        if (FocusRing::shownOn(*this))
            FocusRing::paint(painter, area, 5);
    }

private:
    SidebarHeaderAction action_;
};

} // namespace

// ---- Model --------------------------------------------------------------------------------------

void SidebarRowsModel::setRows(std::vector<SidebarRow> rows)
{
    // A sidebar holds tens of rows: rebuilding them whole is cheaper than working out a diff.
    beginResetModel();
    rows_ = std::move(rows);
    // The reset drops the lists' current index and selection, which is why refresh puts the
    // selection and the focus row back afterwards.
    endResetModel();
}

int SidebarRowsModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant SidebarRowsModel::data(const QModelIndex& index, int role) const
{
    // Rows out of range give an empty variant.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const SidebarRow& row = rows_[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return row.kind == SidebarRow::Kind::smart ? qString(row.smart.title) : shownText(row.name);
    if (role == Qt::AccessibleTextRole)
        return accessibleText(row);
    return {};
}

QString SidebarRowsModel::accessibleText(const SidebarRow& row)
{
    // What the row shows, in the order it shows it; the count in full where the badge says "99+".
    QStringList parts;
    switch (row.kind) {
    case SidebarRow::Kind::smart: {
        parts << qString(row.smart.title) << qString(row.smart.subtitle);
        const SmartRowTrailing& trailing = row.smart.trailing;
        if (trailing.kind == SmartRowTrailing::Kind::dcount && trailing.label)
            parts << qString(*trailing.label);
        else if (trailing.kind == SmartRowTrailing::Kind::today)
            parts << qString(localizedFormat("오늘 %lld", trailing.number));
        // A plain count repeats the subtitle's number ("남은 할 일 3"): said once.
        break;
    }
    case SidebarRow::Kind::header:
        parts << shownText(row.name);
        break;
    case SidebarRow::Kind::channel:
        parts << shownText(row.name);
        if (row.subtitle)
            parts << shownText(*row.subtitle).replace(QLatin1Char('\n'), QLatin1Char(' '));
        // Mine rows speak the count as new responses, subscribed rows as unread notifications.
        if (CountBadge::isShown(row.count))
            parts << qString(row.section == SidebarRow::Section::mine ? localizedFormat("새 응답 %lld건", row.count)
                                                                      : localizedFormat("읽지 않은 알림 %lld개", row.count));
        break;
    }
    // Empty parts, such as a blank subtitle, are dropped so the joined text has no empty entries
    // between commas.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

Qt::ItemFlags SidebarRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const SidebarRow& row = rows_[std::size_t(index.row())];
    // Header rows have no item, so they are enabled but not selectable; the view's keyboard
    // handler checks this flag before choosing.
    return row.item ? (Qt::ItemIsEnabled | Qt::ItemIsSelectable) : Qt::ItemIsEnabled;
}

int SidebarRowsModel::headerRowOf(SidebarRow::Section section) const
{
    // Returns the first header of the section, or -1 when there is none.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].kind == SidebarRow::Kind::header && rows_[i].section == section)
            return int(i);
    return -1;
}

int SidebarRowsModel::rowOf(const SidebarItem& item) const
{
    // The row's optional item is compared with the given one; header rows, whose item is empty,
    // never match.
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].item == item)
            return int(i);
    return -1;
}

// ---- Geometry -------------------------------------------------------------------------------------

std::vector<std::pair<SidebarHeaderAction, QRect>> sidebarHeaderControls(const SidebarRow& row, const QRect& rect)
{
    // Lays out the controls a header offers from right to left, starting 8 pixels inside the row's
    // right edge, each 22 pixels tall and centred vertically, with 2 pixels between them. Example:
    // a logged-in mine header offered both actions gets logout ending at right - 8, as wide as its
    // text plus 12, and the 22-pixel plus just left of it.
    std::vector<std::pair<SidebarHeaderAction, QRect>> controls;
    if (row.kind != SidebarRow::Kind::header)
        return controls;
    const QFontMetrics metrics(InboxPainting::font(11.5));
    int right = rect.right() - rowInset;
    const int middle = rect.center().y();
    // An action missing from offeredActions takes no room, so the next control moves over into its
    // place.
    const auto offered = [&](SidebarHeaderAction action) { return row.offeredActions.contains(int(action)); };
    auto textButton = [&](SidebarHeaderAction action, const QString& text) {
        if (!offered(action))
            return;
        const int width = metrics.horizontalAdvance(text) + 12;
        controls.push_back({action, QRect(right - width, middle - 11, width, 22)});
        right -= width + 2;
    };
    auto plusButton = [&](SidebarHeaderAction action) {
        if (!offered(action))
            return;
        controls.push_back({action, QRect(right - 22, middle - 11, 22, 22)});
        right -= 22 + 2;
    };
    // The subscribed header offers only add-by-code; the mine header offers logout and create when
    // logged in, and login otherwise.
    if (row.section == SidebarRow::Section::subscribed) {
        plusButton(SidebarHeaderAction::addCode);
    } else if (row.loggedIn) {
        textButton(SidebarHeaderAction::logout, localizedText("로그아웃"));
        plusButton(SidebarHeaderAction::createChannel);
    } else {
        textButton(SidebarHeaderAction::login, localizedText("로그인"));
    }
    return controls;
}

QRect sidebarBadgeRect(const SidebarRow& row, const QRect& rect)
{
    // There is no rectangle for rows other than channel rows, or for counts that CountBadge hides;
    // callers test isNull.
    if (row.kind != SidebarRow::Kind::channel || !CountBadge::isShown(row.count))
        return {};
    const QSizeF size = InboxPainting::badgeSize(row.count);
    // The badge sits 6 pixels inside the row inset, centred vertically. Example: for a row whose
    // right edge is at 259 and a badge 24 wide, it starts at 259 - 8 - 6 - 24 = 221.
    return QRect(int(rect.right() - rowInset - 6 - size.width()), int(rect.center().y() - size.height() / 2),
                 int(size.width()), int(size.height()));
}

// ---- Delegate -------------------------------------------------------------------------------------

SidebarDelegate::SidebarDelegate(AvatarImages* avatars, QObject* parent)
    : QStyledItemDelegate(parent)
    , avatars_(avatars)
{
}

QSize SidebarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SidebarRowsModel*>(index.model());
    // The width falls back to 260 while the option has no rectangle; the height depends only on
    // the row's kind.
    const int width = option.rect.width() > 0 ? option.rect.width() : 260;
    // A model that is not a SidebarRowsModel gets the channel height.
    if (!model)
        return {width, channelRowHeight};
    switch (model->rows()[std::size_t(index.row())].kind) {
    case SidebarRow::Kind::smart:
        return {width, smartRowHeight};
    case SidebarRow::Kind::header:
        return {width, headerRowHeight};
    case SidebarRow::Kind::channel:
        return {width, channelRowHeight};
    }
    return {width, channelRowHeight};
}

void SidebarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const SidebarRowsModel*>(index.model());
    if (!model)
        return;
    const SidebarRow& row = model->rows()[std::size_t(index.row())];
    // Colours come from the list's parent, the sidebar, so rows follow its palette rather than the
    // list's.
    const QPalette palette = option.widget && option.widget->parentWidget() ? option.widget->parentWidget()->palette()
                                                                           : option.palette;
    const QRect rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const bool selected = option.state & QStyle::State_Selected;
    // Only rows with an item light up under the mouse, so headers never show a hover.
    const bool hovered = (option.state & QStyle::State_MouseOver) && row.item;
    if (selected || hovered) {
        QPainterPath shape;
        // The highlight is inset 6 pixels on each side and 1 pixel top and bottom, with 8-pixel
        // corners; the focus ring below uses the same shape.
        shape.addRoundedRect(QRectF(rect).adjusted(rowInset - 2, 1, -(rowInset - 2), -1), 8, 8);
        painter->fillPath(shape, selected ? Palette::withAlpha(Palette::accent(), 0.18) : InboxPainting::quaternary(palette));
    }

    const int left = rect.left() + rowInset + 6;
    const QColor text = palette.color(QPalette::WindowText);
    switch (row.kind) {
    case SidebarRow::Kind::smart: {
        const QRectF tile(left, rect.center().y() - 15, 30, 30);
        QPainterPath tileShape;
        tileShape.addRoundedRect(tile, 8, 8);
        painter->fillPath(tileShape, Palette::withAlpha(Palette::accent(), 0.14));
        SymbolIcons::paint(*painter, tile.adjusted(7.5, 7.5, -7.5, -7.5), row.smart.symbol, Palette::accent());

        // Trailing element first, so that the texts know how far they may go.
        int right = rect.right() - rowInset - 6;
        const SmartRowTrailing& trailing = row.smart.trailing;
        if (trailing.kind == SmartRowTrailing::Kind::dcount && trailing.label) {
            QFont mono = InboxPainting::font(12, QFont::Bold);
            mono.setStyleHint(QFont::Monospace);
            mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
            painter->setFont(mono);
            const QString label = qString(*trailing.label);
            // The pill is as wide as the label plus 7 pixels of padding on each side.
            const int width = QFontMetrics(mono).horizontalAdvance(label) + 14;
            const QRectF pill(right - width, rect.center().y() - 10, width, 20);
            QPainterPath pillShape;
            pillShape.addRoundedRect(pill, 7, 7);
            painter->fillPath(pillShape, Palette::withAlpha(Palette::accent(), 0.14));
            painter->setPen(Palette::accent());
            painter->drawText(pill, Qt::AlignCenter, label);
            // Each trailing kind moves the right edge of the texts left by its width plus an
            // 8-pixel gap.
            right -= width + 8;
        } else if (trailing.kind == SmartRowTrailing::Kind::count) {
            QFont mono = InboxPainting::font(12.5, QFont::DemiBold);
            mono.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
            painter->setFont(mono);
            const QString label = QString::number(trailing.number);
            const int width = QFontMetrics(mono).horizontalAdvance(label);
            painter->setPen(InboxPainting::secondary(palette));
            // A plain count is drawn as bare digits, right-aligned, with no pill behind them.
            painter->drawText(QRect(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignRight, label);
            right -= width + 8;
        } else if (trailing.kind == SmartRowTrailing::Kind::today) {
            painter->setFont(InboxPainting::font(11, QFont::Bold));
            const QString label = qString(localizedFormat("오늘 %lld", trailing.number));
            const int width = QFontMetrics(painter->font()).horizontalAdvance(label) + 14;
            const QRectF capsule(right - width, rect.center().y() - 10, width, 20);
            painter->setPen(Qt::NoPen);
            painter->setBrush(Palette::accent());
            painter->drawRoundedRect(capsule, 10, 10);
            // The label is drawn in the ink colour on top of the accent capsule.
            painter->setPen(Palette::ink());
            painter->drawText(capsule, Qt::AlignCenter, label);
            right -= width + 8;
        }

        const int textLeft = int(tile.right()) + 12;
        // Clamped to zero so that a trailing element wider than the row gives no negative text
        // width.
        const int textWidth = qMax(0, right - textLeft);
        painter->setFont(InboxPainting::font(14, QFont::Bold));
        painter->setPen(text);
        painter->drawText(QRect(textLeft, rect.top() + 5, textWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(qString(row.smart.title), Qt::ElideRight, textWidth));
        painter->setFont(InboxPainting::font(11.5));
        painter->setPen(InboxPainting::secondary(palette));
        painter->drawText(QRect(textLeft, rect.top() + 24, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(qString(row.smart.subtitle), Qt::ElideRight, textWidth));
        break;
    }
    case SidebarRow::Kind::header: {
        painter->setFont(InboxPainting::font(12, QFont::DemiBold));
        painter->setPen(InboxPainting::secondary(palette));
        // The header's name may take half the row's width; the controls are laid over the other
        // side.
        painter->drawText(QRect(left - 4, rect.top(), rect.width() / 2, rect.height()), Qt::AlignLeft | Qt::AlignVCenter,
                          qString(row.name));
        // Its controls are buttons of their own, laid over the row (SidebarView::placeHeaderButtons).
        break;
    }
    case SidebarRow::Kind::channel: {
        const QRectF avatar(left, rect.center().y() - 15, 30, 30);
        InboxPainting::paintAvatar(*painter, avatar, row.name, row.icon, false, avatars_);
        const QRect badge = sidebarBadgeRect(row, rect);
        if (!badge.isNull())
            InboxPainting::paintBadge(*painter, badge, row.count);
        const int textLeft = int(avatar.right()) + 12;
        // The text stops 8 pixels before the badge, or at the row inset when there is no badge.
        const int textRight = badge.isNull() ? rect.right() - rowInset - 6 : badge.left() - 8;
        const int textWidth = qMax(0, textRight - textLeft);
        // With a subtitle the name takes the top 20 pixels and the subtitle the line below;
        // without one the name is centred in the full row height.
        const bool twoLines = row.subtitle.has_value();
        painter->setFont(InboxPainting::font(14, QFont::Bold));
        painter->setPen(text);
        painter->drawText(QRect(textLeft, twoLines ? rect.top() + 5 : rect.top(), textWidth, twoLines ? 20 : rect.height()),
                          Qt::AlignLeft | Qt::AlignVCenter,
                          QFontMetrics(painter->font()).elidedText(shownText(row.name), Qt::ElideRight, textWidth));
        if (twoLines) {
            painter->setFont(InboxPainting::font(11.5));
            painter->setPen(InboxPainting::secondary(palette));
            QString subtitle = shownText(*row.subtitle);
            subtitle.replace(QLatin1Char('\n'), QLatin1Char(' '));
            painter->drawText(QRect(textLeft, rect.top() + 24, textWidth, 17), Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetrics(painter->font()).elidedText(subtitle, Qt::ElideRight, textWidth));
        }
        break;
    }
    }
    if (FocusRing::shownOn(option))
        FocusRing::paint(*painter, QRectF(rect).adjusted(rowInset - 2, 1, -(rowInset - 2), -1), 8);
    // Balances the save above, so the painter's font, pen and hints do not leak into the next row.
    painter->restore();
}

// ---- View -----------------------------------------------------------------------------------------

SidebarView::SidebarView(InboxFeedController* controller, InboxOverview* overview, AvatarImages* avatars,
                         QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , overview_(overview)
    , smartModel_(new SidebarRowsModel(this))
    , channelModel_(new SidebarRowsModel(this))
{
    setObjectName(QStringLiteral("sidebar"));
    // One delegate serves both lists; it reads each row from whichever SidebarRowsModel the index
    // belongs to.
    auto* delegate = new SidebarDelegate(avatars, this);
    SidebarList* smartList = makeList(this, smartModel_, delegate);
    SidebarList* channelList = makeList(this, channelModel_, delegate);
    smart_ = smartList;
    channels_ = channelList;
    smart_->setObjectName(QStringLiteral("smartRows"));
    smart_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Fixed at two smart rows plus 4 pixels, matching the two rows refresh builds, with no scroll
    // bar.
    smart_->setFixedHeight(2 * smartRowHeight + 4);
    channels_->setObjectName(QStringLiteral("channelRows"));

    auto* searchBox = new QWidget(this);
    auto* searchLayout = new QHBoxLayout(searchBox);
    searchLayout->setContentsMargins(rowInset, 6, rowInset, 2);
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("channelSearch"));
    search_->setPlaceholderText(localizedText("채널 검색"));
    enableClearButtonWithText(search_);
    auto* searchIcon = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    Theme::follow(search_, [this, searchIcon] {
        searchIcon->setIcon(QIcon(SymbolIcons::pixmap("magnifyingglass", 12, InboxPainting::secondary(QApplication::palette()),
                                                      devicePixelRatioF())));
    });
    searchLayout->addWidget(search_);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    InboxPainting::makeSeparator(divider);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 8, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(smart_);
    layout->addSpacing(6);
    layout->addWidget(divider);
    layout->addWidget(searchBox);
    layout->addSpacing(4);
    layout->addWidget(channels_, 1);

    for (SidebarList* list : {smartList, channelList}) {
        // Both viewports are filtered, but eventFilter acts only on the channel list's viewport;
        // the smart list's events pass through.
        list->viewport()->installEventFilter(this);
        connect(list, &QListView::clicked, this, &SidebarView::choose);
        // Moving through the rows with the keyboard selects too; only the user's key presses do,
        // never the current row Qt picks on a reset or on focus.
        list->onKeyboardMove = [this](const QModelIndex& index) {
            // Header rows are not selectable, so moving onto one with the keys selects nothing.
            if (index.flags() & Qt::ItemIsSelectable)
                choose(index);
        };
    }
    // The unseen-reply badge of an operated channel, from the keyboard: the menu key on its row.
    channelList->onMenuKey = [this](const QModelIndex& index) {
        // Returning false lets the list's default context menu run on rows without a badge.
        return openNewestUnseenResponse(channelModel_->rows()[std::size_t(index.row())]);
    };
    // textEdited ignores setText, so the echo from appQueryChanged below does not loop back into
    // setAppQuery.
    connect(search_, &QLineEdit::textEdited, this, [this](const QString& text) { overview_->setAppQuery(text.toStdString()); });
    connect(controller_, &InboxFeedController::selectionChanged, this, &SidebarView::showSelection);
    // Any of these overview changes rebuilds both models; the day tick is among them, so the smart
    // rows' date texts move on.
    for (auto signal : {&InboxOverview::subscriptionsChanged, &InboxOverview::unreadChanged, &InboxOverview::appQueryChanged,
                        &InboxOverview::loggedInChanged, &InboxOverview::operatedChannelsChanged,
                        &InboxOverview::operatorChannelsChanged, &InboxOverview::ddaysChanged, &InboxOverview::todosChanged,
                        &InboxOverview::dayTickChanged})
        connect(overview_, signal, this, &SidebarView::refresh);
    connect(overview_, &InboxOverview::appQueryChanged, this, [this] {
        const QString text = qString(overview_->appQuery());
        if (search_->text() != text)
            search_->setText(text);
    });
    if (avatars)
        connect(avatars, &AvatarImages::imageReady, channels_->viewport(), qOverload<>(&QWidget::update));

    // The header controls, in the order the eye reads them: 내 채널's "+" and 로그아웃 (or
    // 로그인), then 구독 채널's "+"; Tab comes to them after the channel search and goes on to the rows.
    QWidget* previous = search_;
    QWidget::setTabOrder(smart_, search_);
    for (SidebarHeaderAction action : {SidebarHeaderAction::createChannel, SidebarHeaderAction::logout,
                                       SidebarHeaderAction::login, SidebarHeaderAction::addCode}) {
        // The buttons are children of the channel viewport, so they are clipped with the rows. All
        // four exist from the start, and placeHeaderButtons shows only those some header offers.
        auto* button = new HeaderButton(action, channels_->viewport());
        // The view watches each button's focus so that a button reached by Tab scrolls its header
        // row into sight.
        button->installEventFilter(this);
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            switch (action) {
            case SidebarHeaderAction::addCode:
                Q_EMIT addCodeRequested();
                break;
            case SidebarHeaderAction::createChannel:
                Q_EMIT createChannelRequested();
                break;
            case SidebarHeaderAction::login:
                Q_EMIT loginRequested();
                break;
            case SidebarHeaderAction::logout:
                Q_EMIT logoutRequested();
                break;
            }
        });
        headerButtons_.emplace_back(action, button);
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    QWidget::setTabOrder(previous, channels_);
    // Scrolling moves the header rows, so the buttons are placed again on every scroll.
    connect(channels_->verticalScrollBar(), &QScrollBar::valueChanged, this, &SidebarView::placeHeaderButtons);
    // Builds the first rows, selection and button positions from the overview's current state.
    refresh();
}

QAbstractButton* SidebarView::headerButton(SidebarHeaderAction action) const
{
    for (const auto& [kind, button] : headerButtons_)
        if (kind == action)
            return button;
    return nullptr;
}

void SidebarView::placeHeaderButtons()
{
    // Walks every channel row and asks the geometry function for its controls at the row's current
    // visual rectangle, then moves the matching buttons there. Any button that no header placed is
    // hidden.
    std::set<SidebarHeaderAction> shown;
    const auto& rows = channelModel_->rows();
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (const auto& [action, area] : sidebarHeaderControls(rows[row], channels_->visualRect(channelModel_->index(int(row))))) {
            if (QAbstractButton* button = headerButton(action)) {
                button->setGeometry(area);
                shown.insert(action);
            }
        }
    }
    for (const auto& [action, button] : headerButtons_)
        button->setVisible(shown.contains(action));
}

void SidebarView::setOfferedActions(std::set<SidebarHeaderAction> actions)
{
    // The header rows are rebuilt with the new set, and refresh also places the buttons again.
    offeredActions_ = std::move(actions);
    refresh();
}

void SidebarView::refresh()
{
    // The current time cut to milliseconds, with the system calendar and locale, feeds the D-Day
    // row's text.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const Calendar calendar = Calendar::system();
    const std::string locale = currentLocaleId();
    // Two smart rows in this order, which the smart list's fixed height is sized for.
    std::vector<SidebarRow> smart(2);
    smart[0].kind = SidebarRow::Kind::smart;
    smart[0].item = SidebarItem::dday();
    smart[0].smart = SidebarRules::ddayRow(overview_->ddays(), now, calendar, locale);
    smart[1].kind = SidebarRow::Kind::smart;
    smart[1].item = SidebarItem::todo();
    smart[1].smart = SidebarRules::todoRow(overview_->todos());
    smartModel_->setRows(std::move(smart));

    std::vector<SidebarRow> rows;
    SidebarRow mine;
    mine.kind = SidebarRow::Kind::header;
    mine.section = SidebarRow::Section::mine;
    mine.loggedIn = overview_->loggedIn();
    mine.name = localized("내 채널");
    // Actions are stored as ints in the row; both headers get the same set, and
    // sidebarHeaderControls picks what each section uses.
    for (SidebarHeaderAction action : offeredActions_)
        mine.offeredActions.insert(int(action));
    rows.push_back(mine);
    // Counts are looked up by channel id; a channel missing from the map counts 0.
    const auto counts = SidebarRules::operatorCountsByChannel(overview_->operatorChannels());
    for (const ConsoleChannel& channel : overview_->filteredOperatedChannels()) {
        SidebarRow row;
        row.item = SidebarItem::myChannel(channel.id);
        row.section = SidebarRow::Section::mine;
        row.name = channel.name;
        row.icon = channel.defaultIcon;
        row.subtitle = SidebarRules::operatedChannelSubtitle(channel);
        const auto count = counts.find(channel.id);
        row.count = count == counts.end() ? 0 : count->second;
        rows.push_back(std::move(row));
    }
    SidebarRow subscribed;
    subscribed.kind = SidebarRow::Kind::header;
    subscribed.section = SidebarRow::Section::subscribed;
    subscribed.name = localized("구독 채널");
    subscribed.offeredActions = mine.offeredActions;
    rows.push_back(subscribed);
    for (const SubscriptionSummary& subscription : overview_->filteredSubscriptions()) {
        SidebarRow row;
        row.item = SidebarItem::app(subscription.applicationId);
        row.name = subscription.applicationName;
        row.icon = subscription.applicationIcon;
        row.subtitle = SidebarRules::subscriptionSubtitle(subscription);
        // The unread count comes from the overview for each subscription.
        row.count = overview_->unreadCount(subscription.applicationId);
        rows.push_back(std::move(row));
    }
    channelModel_->setRows(std::move(rows));
    // The reset cleared both lists' selection, so the controller's selection is put back, and then
    // the buttons follow the new header positions.
    showSelection();
    placeHeaderButtons();
}

void SidebarView::showSelection()
{
    const auto& selection = controller_->selection();
    for (auto [list, model] : {std::pair{smart_, smartModel_}, std::pair{channels_, channelModel_}}) {
        // Each list selects the selected item's row when it holds one and clears its selection
        // otherwise.
        const int row = selection ? model->rowOf(*selection) : -1;
        if (row < 0)
            list->clearSelection();
        else
            list->setCurrentIndex(model->index(row));
        // The cast holds because both lists are made by makeList.
        static_cast<SidebarList*>(list)->showFocusRow();
    }
}

void SidebarView::choose(const QModelIndex& index)
{
    const auto* model = qobject_cast<const SidebarRowsModel*>(index.model());
    if (!model)
        return;
    const SidebarRow& row = model->rows()[std::size_t(index.row())];
    // A header has no item, so clicking it leaves the controller's selection unchanged.
    if (row.item)
        controller_->setSelection(*row.item);
    showSelection(); // a header click keeps the selection where it was
}

bool SidebarView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == channels_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        QMetaObject::invokeMethod(this, &SidebarView::placeHeaderButtons, Qt::QueuedConnection);
    if (event->type() == QEvent::FocusIn) {
        // A header control reached by Tab while its row is scrolled away brings the row into sight.
        for (const auto& [action, button] : headerButtons_) {
            if (watched != button)
                continue;
            // The add-by-code button belongs to the subscribed header; the others belong to mine.
            const int row = channelModel_->headerRowOf(action == SidebarHeaderAction::addCode ? SidebarRow::Section::subscribed
                                                                                              : SidebarRow::Section::mine);
            if (row >= 0) {
                channels_->scrollTo(channelModel_->index(row));
                // The buttons are placed again right away so the focused one sits on its row's new
                // position.
                placeHeaderButtons();
            }
        }
    }
    if (watched == channels_->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint position = mouse->position().toPoint();
        const QModelIndex index = channels_->indexAt(position);
        if (index.isValid()) {
            const SidebarRow& row = channelModel_->rows()[std::size_t(index.row())];
            const QRect rect = channels_->visualRect(index);
            // Only the badge of a mine row acts on a click; a click anywhere else, or on a
            // subscribed row's badge, goes to the list and selects as usual.
            if (row.section == SidebarRow::Section::mine && sidebarBadgeRect(row, rect).contains(position)) {
                openNewestUnseenResponse(row);
                // Returning true swallows the press, so the list never treats it as a press on the
                // row.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool SidebarView::openNewestUnseenResponse(const SidebarRow& row)
{
    // False for anything but a mine channel row with a badge shown, which lets the caller's
    // default handling run.
    if (row.kind != SidebarRow::Kind::channel || row.section != SidebarRow::Section::mine || !row.item
        || !CountBadge::isShown(row.count))
        return false;
    // When the overview finds no newest message id nothing is emitted, yet true is still returned,
    // so the menu key or click is taken.
    if (const auto message = MenubarRules::operatorLatestMessageId(overview_->operatorChannels(), row.item->id))
        Q_EMIT operatorResponseRequested(qString(row.item->id), qString(*message));
    return true;
}

} // namespace pelimo
