/*
 * Lists a channel's members for a list view and draws each row. MembersModel keeps the full member
 * list, a search index built from it, and rows_, the positions in that list that the current query
 * keeps, so every row number is first mapped through rows_. Row texts are cached by member
 * position, so they survive a change of query. Selection and release requests only change how rows
 * look, so they emit dataChanged over all rows instead of resetting the model; MemberDelegate
 * reads everything it draws from the model.
 */
#include "app/consolescreens/MembersModel.h"

#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/consolescreens/ConsoleParts.h"
#include "core/calendar/DateFormatting.h"
#include "core/console/MyChannelLogic.h"
#include "core/consolescreens/ConsoleScreenRules.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace pelimo {

MembersModel::MembersModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void MembersModel::setMembers(std::vector<ConsoleSubscriber> members)
{
    beginResetModel();
    members_ = std::move(members);
    // The search and the text cache are rebuilt for the new list, and the current query is applied
    // to it, so a search typed before a reload still holds afterwards.
    search_ = MemberSearch(members_);
    texts_.assign(members_.size(), std::nullopt);
    rows_ = search_.filter(query_.toStdString());
    endResetModel();
}

void MembersModel::setQuery(const QString& query)
{
    // An unchanged query returns early and skips the model reset.
    if (query == query_)
        return;
    query_ = query;
    refilter();
}

void MembersModel::refilter()
{
    beginResetModel();
    rows_ = search_.filter(query_.toStdString());
    endResetModel();
}

void MembersModel::setSelection(bool selecting, std::set<std::string> selected)
{
    // Nothing is emitted when neither the mode nor the set changes, nor when no rows are shown,
    // where rowCount() - 1 would be -1.
    if (selecting == selecting_ && selected == selected_)
        return;
    selecting_ = selecting;
    selected_ = std::move(selected);
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

void MembersModel::setReleaseRequests(std::vector<ReleaseRequest> requests)
{
    requests_ = std::move(requests);
    if (!rows_.empty())
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
}

std::optional<ReleaseRequest> MembersModel::releaseRequestAt(int row) const
{
    // The member is found through the shown row, so row must be below rowCount().
    return ConsoleScreenRules::releaseRequestFor(memberAt(row), requests_);
}

std::set<std::string> MembersModel::filteredIds() const
{
    std::set<std::string> ids;
    for (auto position : rows_)
        ids.insert(members_[std::size_t(position)].subscriptionId);
    return ids;
}

const MembersModel::RowTexts& MembersModel::textsAt(int row) const
{
    const auto position = std::size_t(rows_[std::size_t(row)]);
    // Cached by position in members_, not by row, so refiltering keeps every text already made;
    // only setMembers clears the cache. texts_ is mutable so this const method can fill it.
    auto& slot = texts_[position];
    if (!slot) {
        // Both are made on the first text ever built and shared by every later call in any model.
        static const Calendar calendar = Calendar::system();
        static const std::string locale = currentLocaleId();
        const auto& member = members_[position];
        RowTexts texts;
        texts.name = shownText(MyChannelLogic::memberDisplayName(member));
        texts.noName = ConsoleScreenRules::memberHasNoName(member);
        // An id text, the joined text and a note give "id  ·  joined  ·  note"; without a note the
        // line has two parts.
        std::string detail = ConsoleScreenRules::memberIdText(member) + "  ·  "
                             + ConsoleScreenRules::joinedText(member.createdAt, calendar, locale);
        if (const auto note = ConsoleScreenRules::noteText(member))
            detail += "  ·  " + *note;
        // One line: a note's line breaks are shown as spaces.
        texts.detail = QString::fromStdString(detail).replace(QLatin1Char('\n'), QLatin1Char(' '));
        slot = std::move(texts);
    }
    return *slot;
}

QString MembersModel::accessibleTextAt(int row) const
{
    // What the row shows: the choice mark while choosing, the name, the detail line and the state
    // on the right (a release request, or whether notifications reach the member, which the dot
    // shows by its colour).
    const auto& member = memberAt(row);
    const RowTexts& texts = textsAt(row);
    QStringList parts;
    if (selecting_)
        parts << (selected_.contains(member.subscriptionId) ? localizedText("선택됨") : localizedText("선택 안 됨"));
    // The detail's "  ·  " separators become commas, so it is read as a list.
    parts << texts.name << QString(texts.detail).replace(QStringLiteral("  ·  "), QStringLiteral(", "));
    parts << (releaseRequestAt(row) ? localizedText("해제 요청")
                                    : QString::fromStdString(ConsoleScreenRules::pushTooltip(member.pushEnabled)));
    // Drops empty parts, so an empty name or tooltip text leaves no blank item between commas.
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

int MembersModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant MembersModel::data(const QModelIndex& index, int role) const
{
    // The row is checked against the current row count before it is mapped through rows_.
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return textsAt(index.row()).name;
    case Qt::AccessibleTextRole:
        return accessibleTextAt(index.row());
    case SubscriptionIdRole:
        return QString::fromStdString(memberAt(index.row()).subscriptionId);
    default:
        return {};
    }
}

MemberDelegate::MemberDelegate(AvatarImages* avatars, QObject* parent)
    : QStyledItemDelegate(parent)
    , avatars_(avatars)
{
}

QSize MemberDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list lays its rows out as wide as it is. The option's width is the
    // list's width when the size was first asked (sizes are uniform, so asked once), and a list made
    // narrower since would scroll sideways.
    return {0, rowHeight};
}

QRectF MemberDelegate::badgeRect(const QRect& row)
{
    // For example, a row whose right() is 399 and centre y is 22 gives a 60 × 18 pill from x 325
    // to 385 and y 13 to 31.
    return QRectF(row.right() - 14 - 60, row.center().y() - 9, 60, 18);
}

QRectF MemberDelegate::dotRect(const QRect& row)
{
    // The 7-pixel dot shares its right edge with the badge, so both end 14 pixels in from the
    // row's right edge.
    return QRectF(row.right() - 14 - 7, row.center().y() - 3.5, 7, 7);
}

void MemberDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const auto* model = qobject_cast<const MembersModel*>(index.model());
    // Draws nothing for an index from any other model.
    if (!model)
        return;
    const int row = index.row();
    const auto& member = model->memberAt(row);
    const auto& texts = model->textsAt(row);
    const QPalette& palette = option.palette;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect;
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = InboxPainting::quaternary(palette);
        // Half the quaternary colour's alpha, as a light hover tint.
        hover.setAlphaF(hover.alphaF() * 0.5);
        painter->fillRect(r, hover);
    }
    // x moves right: a 14-pixel margin, the 18-pixel mark and 10 of gap only while choosing, then
    // the 30-pixel avatar and 10 of gap.
    qreal x = r.left() + 14;
    const qreal centre = r.center().y() + 0.5;
    if (model->selecting()) {
        const bool selected = model->selected().contains(member.subscriptionId);
        const QRectF mark(x, centre - 9, 18, 18);
        SymbolIcons::paint(*painter, mark, selected ? "checkmark.circle.fill" : "circle",
                           selected ? Palette::accent() : InboxPainting::secondary(palette));
        x += 18 + 10;
    }
    InboxPainting::paintAvatar(*painter, QRectF(x, centre - 15, 30, 30), texts.name.toStdString(), std::nullopt, true,
                               avatars_);
    x += 30 + 10;

    const auto request = model->releaseRequestAt(row);
    const qreal trailing = request ? badgeRect(r).left() - 10 : dotRect(r).left() - 10;
    // The text ends 10 pixels before the badge or dot; on a row too narrow for that, the width is
    // clamped to 0 rather than going negative.
    const qreal textWidth = std::max<qreal>(0, trailing - x);

    const QFont nameFont = InboxPainting::font(13, QFont::DemiBold);
    const QFont detailFont = InboxPainting::font(10.5);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF detailMetrics(detailFont);
    const qreal blockHeight = nameMetrics.height() + 1 + detailMetrics.height();
    // The name and detail lines, 1 pixel apart, are centred together on the row's middle.
    const qreal top = centre - blockHeight / 2;
    painter->setFont(nameFont);
    painter->setPen(texts.noName ? InboxPainting::secondary(palette) : palette.color(QPalette::Text));
    painter->drawText(QRectF(x, top, textWidth, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(texts.name, Qt::ElideRight, textWidth));
    painter->setFont(detailFont);
    painter->setPen(InboxPainting::secondary(palette));
    painter->drawText(QRectF(x, top + nameMetrics.height() + 1, textWidth, detailMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter, detailMetrics.elidedText(texts.detail, Qt::ElideRight, textWidth));

    if (request) {
        const QRectF badge = badgeRect(r);
        QColor fill = ConsoleParts::orange();
        fill.setAlphaF(0.12);
        painter->setPen(Qt::NoPen);
        painter->setBrush(fill);
        painter->drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        painter->setPen(ConsoleParts::orange());
        painter->setFont(InboxPainting::font(10, QFont::DemiBold));
        painter->drawText(badge, Qt::AlignCenter, QStringLiteral("해제 요청"));
    } else {
        QColor dot = member.pushEnabled ? ConsoleParts::green() : InboxPainting::secondary(palette);
        // Members without push get a faded dot at 40 percent of the secondary colour's alpha; the
        // tooltip explains the colour.
        if (!member.pushEnabled)
            dot.setAlphaF(dot.alphaF() * 0.4);
        painter->setPen(Qt::NoPen);
        painter->setBrush(dot);
        painter->drawEllipse(dotRect(r));
    }
    if (FocusRing::shownOn(option))
        FocusRing::paint(*painter, QRectF(r).adjusted(2, 1, -2, -1), 6);
    painter->restore();
}

bool MemberDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    const auto* model = qobject_cast<const MembersModel*>(index.model());
    // Events other than tooltips go to the default handling.
    if (!model || !event || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    // The dot's area is widened by 6 pixels each way so the small target is easy to hover; rows
    // with a badge never get this tooltip.
    if (!model->releaseRequestAt(index.row()) && dotRect(option.rect).adjusted(-6, -6, 6, 6).contains(event->pos())) {
        QToolTip::showText(event->globalPos(),
                           QString::fromStdString(ConsoleScreenRules::pushTooltip(model->memberAt(index.row()).pushEnabled)),
                           view);
        return true;
    }
    // Everywhere else the tooltip is hidden and the event counts as handled, so the row gets no
    // default tooltip.
    QToolTip::hideText();
    return true;
}

} // namespace pelimo
