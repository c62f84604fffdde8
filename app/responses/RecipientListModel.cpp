/*
 * Turns console recipients into display rows and paints them. setRecipients builds a Row for each
 * recipient, from its thread summary when one is found and from its reply state otherwise, and
 * resets the model only when the rows changed; data() hands each field out under its own role.
 * RecipientDelegate reads those roles to draw avatar, unread dot, thread button, badge, state line
 * and name in one fixed-height row, and editorEvent turns a release inside the button into
 * threadClicked with the row's subscription. buttonRect is shared by painting and hit-testing, so
 * both agree on where the button is.
 */
#include "app/responses/RecipientListModel.h"

#include "app/common/QtText.h"
#include "app/composer/ComposerParts.h"
#include "app/sheets/SheetParts.h"
#include "app/style/FocusRing.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace pelimo {

namespace {

QColor toneColor(int tone, const QPalette& palette)
{
    // Tones arrive through ToneRole as ints; secondary, and any int outside the named tones, falls
    // through to the placeholder colour.
    switch (static_cast<RecipientRows::Tone>(tone)) {
    case RecipientRows::Tone::green:
        return QColor(0x2e, 0x9d, 0x4f);
    case RecipientRows::Tone::orange:
        return QColor(0xe0, 0x83, 0x1a);
    case RecipientRows::Tone::red:
        return SheetParts::failureRed();
    case RecipientRows::Tone::secondary:
        break;
    }
    return palette.color(QPalette::PlaceholderText);
}

// Returns a copy of the given font with a new point size and weight, leaving the option's font
// untouched.
QFont sized(QFont f, qreal size, bool bold = false)
{
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

} // namespace

RecipientListModel::RecipientListModel(QObject* parent)
    : QAbstractListModel(parent)
{
}

void RecipientListModel::setRecipients(const std::vector<ConsoleRecipient>& recipients,
                                       const std::set<std::string>& unseen, const SummaryLookup& summaries,
                                       const TimeText& timeText)
{
    std::vector<Row> rows;
    rows.reserve(recipients.size());
    for (const ConsoleRecipient& r : recipients) {
        Row row;
        const RecipientRows::Name name = RecipientRows::displayName(r);
        row.name = shownText(name.text);
        row.placeholder = name.placeholder;
        row.avatar = shownText(RecipientRows::avatarName(r));
        // Unseen is matched on the recipient's id, not on its subscription.
        row.unseen = unseen.contains(r.id());
        std::optional<ConsoleThreadSummary> summary;
        // A summary is looked up only for a recipient with a subscription when a lookup was given;
        // a lookup returning none also falls back to the status line.
        if (r.subscriptionId && summaries)
            summary = summaries(*r.subscriptionId);
        RecipientRows::Line line;
        if (summary) {
            line = RecipientRows::threadLine(*summary);
            row.badge = QString::fromStdString(RecipientRows::threadBadge(*summary));
            row.mine = RecipientRows::isMine(*summary);
            row.button = QString::fromStdString(RecipientRows::threadButtonLabel(*summary));
            row.subscription = QString::fromStdString(*r.subscriptionId);
        } else {
            // The reply time is formatted only when both a reply time and a formatter exist;
            // otherwise statusLine gets an empty string.
            line = RecipientRows::statusLine(r, r.repliedAt && timeText ? timeText(*r.repliedAt) : std::string());
        }
        row.line = shownText(line.text);
        row.tone = static_cast<int>(line.tone);
        rows.push_back(std::move(row));
    }
    // Identical rows skip the reset, which would otherwise clear the view's selection on every
    // unchanged refresh.
    if (rows == rows_)
        return;
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int RecipientListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant RecipientListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(rows_.size()))
        return {};
    const Row& r = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return r.name;
    case Qt::ToolTipRole: return r.line;
    case PlaceholderRole: return r.placeholder;
    case AvatarNameRole: return r.avatar;
    case LineRole: return r.line;
    case ToneRole: return r.tone;
    case UnseenRole: return r.unseen;
    case BadgeRole: return r.badge;
    case MineRole: return r.mine;
    case ButtonRole: return r.button;
    case SubscriptionRole: return r.subscription;
    case Qt::AccessibleTextRole: {
        // What the row shows: the name, a new reply, the state line, the thread's badge and button.
        QString line = r.line;
        // The reply arrow and its space are two characters, dropped so the screen reader hears the
        // line without the symbol.
        if (line.startsWith(QStringLiteral("\u21A9 ")))
            line = line.mid(2);
        QStringList parts{r.name};
        if (r.unseen)
            parts << localizedText("새 응답");
        parts << line << r.badge << r.button;
        // Removing empty parts keeps a row without badge or button from ending in empty ", "
        // separators.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    default: return {};
    }
}

QSize RecipientDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // No width of its own: the list lays its rows out as wide as it is. The option's width is the
    // list's width when the size was first asked (sizes are uniform, so asked once), and a list made
    // narrower since would scroll sideways.
    return {0, rowHeight};
}

QRect RecipientDelegate::buttonRect(const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QString label = index.data(RecipientListModel::ButtonRole).toString();
    if (label.isEmpty())
        return {};
    const QFontMetrics fm(sized(option.font, 10.5, true));
    // Width is symbol, 4 of gap, the label's advance and 18 of padding; a label 40 wide gives
    // threadSymbolSize + 62. The rect sits 2 from the row's right edge, 22 high and vertically
    // centred.
    const int w = threadSymbolSize + 4 + fm.horizontalAdvance(label) + 18;
    return QRect(option.rect.right() - w - 2, option.rect.center().y() - 11, w, 22);
}

void RecipientDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QPalette& pal = option.palette;
    const QRect r = option.rect;
    // Divider under every row but the last.
    if (index.row() + 1 < index.model()->rowCount()) {
        p->setPen(pal.color(QPalette::Midlight));
        p->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    }
    // Avatar with its initial.
    const QRectF avatar(r.left() + 2, r.center().y() - 12, 24, 24);
    p->setPen(Qt::NoPen);
    p->setBrush(pal.color(QPalette::Mid).lighter(130));
    p->drawEllipse(avatar);
    const QString avatarName = index.data(RecipientListModel::AvatarNameRole).toString();
    p->setPen(pal.color(QPalette::Text));
    p->setFont(sized(option.font, 9, true));
    // Only the first character of the avatar name is drawn; an empty name leaves the circle blank.
    p->drawText(avatar, Qt::AlignCenter, avatarName.isEmpty() ? QString() : avatarName.left(1));
    if (index.data(RecipientListModel::UnseenRole).toBool()) {
        // The unread dot overlaps the avatar's top-right, its ring in the base colour setting it
        // apart from the circle.
        const QRectF dot(avatar.right() - 5, avatar.top() - 3, 8, 8);
        p->setPen(QPen(pal.color(QPalette::Base), 1.5));
        p->setBrush(Palette::accent());
        p->drawEllipse(dot);
    }
    // Right side: button, badge.
    int right = r.right() - 2;
    const QString button = index.data(RecipientListModel::ButtonRole).toString();
    const bool mine = index.data(RecipientListModel::MineRole).toBool();
    if (!button.isEmpty()) {
        const QRect b = buttonRect(option, index);
        // The user's own thread gets a solid accent fill with white ink; any other gets a faint
        // placeholder tint with accent ink.
        QColor fill = mine ? Palette::accent() : pal.color(QPalette::PlaceholderText);
        if (!mine)
            fill.setAlphaF(0.12);
        p->setPen(Qt::NoPen);
        p->setBrush(fill);
        p->drawRoundedRect(b, 6, 6);
        // The conversation symbol, then the label, centred together.
        const QColor ink = mine ? QColor(Qt::white) : Palette::accent();
        const QFont buttonFont = sized(option.font, 10.5, true);
        const int textWidth = QFontMetrics(buttonFont).horizontalAdvance(button);
        // Starts the symbol so that symbol, 4 of gap and label together are centred in the button.
        const qreal start = b.center().x() + 0.5 - (threadSymbolSize + 4 + textWidth) / 2.0;
        SymbolIcons::paint(*p, QRectF(start, b.center().y() + 0.5 - threadSymbolSize / 2.0, threadSymbolSize,
                                      threadSymbolSize),
                           "bubble.left.and.bubble.right", ink);
        p->setPen(ink);
        p->setFont(buttonFont);
        p->drawText(QRectF(start + threadSymbolSize + 4, b.top(), textWidth + 2, b.height()),
                    Qt::AlignVCenter | Qt::AlignLeft, button);
        // The badge is drawn only beside a button and stands 6 to its left; the state line must
        // then end 8 before the badge.
        right = b.left() - 6;
        const QString badge = index.data(RecipientListModel::BadgeRole).toString();
        const QFont badgeFont = sized(option.font, 9, true);
        // Badge width is its text advance plus 14, in an 18-high pill with radius 9, so its ends
        // are fully round.
        const int bw = QFontMetrics(badgeFont).horizontalAdvance(badge) + 14;
        const QRect br(right - bw, r.center().y() - 9, bw, 18);
        QColor bfill = mine ? Palette::accent() : pal.color(QPalette::PlaceholderText);
        if (!mine)
            bfill.setAlphaF(0.15);
        p->setPen(Qt::NoPen);
        p->setBrush(bfill);
        p->drawRoundedRect(br, 9, 9);
        p->setPen(mine ? QColor(Qt::white) : pal.color(QPalette::PlaceholderText));
        p->setFont(badgeFont);
        p->drawText(br, Qt::AlignCenter, badge);
        right = br.left() - 8;
    }
    // Name on the left, state line before the badge.
    const int left = static_cast<int>(avatar.right()) + 8;
    const QFont nameFont = sized(option.font, option.font.pointSizeF(), true);
    const QFont lineFont = sized(option.font, 10);
    QString line = index.data(RecipientListModel::LineRole).toString();
    // The reply arrow before a line whose last word was the operator's is drawn as a symbol: the
    // desktop's fonts give the character a colour emoji of its own.
    const QString replyMark = QStringLiteral("\u21A9 ");
    const bool replied = line.startsWith(replyMark);
    if (replied)
        line = line.mid(replyMark.size());
    // The symbol replaces the arrow character and takes threadSymbolSize + 3 of the line's width.
    const int markWidth = replied ? threadSymbolSize + 3 : 0;
    p->setFont(lineFont);
    const QFontMetrics lineMetrics = p->fontMetrics();
    const int lineWidth =
        std::min(markWidth + lineMetrics.horizontalAdvance(line) + 2, std::max(0, (right - left) * 3 / 5));
    const QRect lineRect(right - lineWidth, r.top(), lineWidth, r.height());
    const QColor tone = toneColor(index.data(RecipientListModel::ToneRole).toInt(), pal);
    // The symbol is drawn only when the line has room beyond the mark itself.
    if (replied && lineWidth > markWidth)
        SymbolIcons::paint(*p, QRectF(lineRect.left(), r.center().y() + 0.5 - threadSymbolSize / 2.0, threadSymbolSize,
                                      threadSymbolSize),
                           "arrow.hook.left", tone);
    p->setPen(tone);
    p->drawText(lineRect.adjusted(markWidth, 0, 0, 0), Qt::AlignVCenter | Qt::AlignRight,
                lineMetrics.elidedText(line, Qt::ElideRight, std::max(0, lineRect.width() - markWidth)));
    // The name gets what remains left of the state line less 8, never below zero, and is elided to
    // fit.
    const QRect nameRect(left, r.top(), std::max(0, lineRect.left() - 8 - left), r.height());
    p->setFont(nameFont);
    p->setPen(index.data(RecipientListModel::PlaceholderRole).toBool() ? pal.color(QPalette::PlaceholderText)
                                                                      : pal.color(QPalette::Text));
    p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
                p->fontMetrics().elidedText(index.data(RecipientListModel::NameRole).toString(), Qt::ElideRight,
                                                  nameRect.width()));
    if (FocusRing::shownOn(option))
        FocusRing::paint(*p, QRectF(r).adjusted(0, 1, 0, -1), 6);
    p->restore();
}

bool RecipientDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // Only a release is handled here; presses and every other event are left to the view.
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const QRect b = buttonRect(option, index);
    // buttonRect is empty for a row without a button label, and an empty rect is invalid, so such
    // rows never emit.
    if (b.isValid() && b.contains(mouse->position().toPoint())) {
        Q_EMIT threadClicked(index.data(RecipientListModel::SubscriptionRole).toString());
        return true;
    }
    return false;
}

} // namespace pelimo
