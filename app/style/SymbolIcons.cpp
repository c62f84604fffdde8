/*
 * Maps the screens' symbol names to bundled SVG files and renders them as single-colour pixmaps
 * and icons. Names are looked up by a linear scan of the entries table. resourcePath() registers
 * the resources on its first call. pixmap() renders the SVG at device size, recolours it by
 * keeping only its alpha, and caches the result. icon(), paint() and the button bindings all build
 * on pixmap(). bind() attaches one Binding child to a button, which rebuilds the icon from the
 * button's palette whenever it changes; boundSymbol() finds that child again.
 */
#include "app/style/SymbolIcons.h"

#include <QAbstractButton>
#include <QCache>
#include <QEvent>
#include <QHash>
#include <QIcon>
#include <QPainter>
#include <QSvgRenderer>

#include <array>
#include <utility>

// The icons live in a static library: its resources are registered by hand, once, before the
// first lookup (Q_INIT_RESOURCE must be used outside any namespace).
static void registerSymbolResources()
{
    Q_INIT_RESOURCE(icons);
}

namespace pelimo::SymbolIcons {

namespace {

// One table row: the screen-facing name, the SVG file under :/icons/, and whether paint() adds a
// dot.
struct Entry {
    std::string_view symbol;
    const char* file;
    bool badge;
};

// Symbol names as the screens know them, and the bundled artwork that stands for each.
constexpr std::array entries = {
    Entry{"1.magnifyingglass", "1-square.svg", false},
    Entry{"airplane", "airplane-fill.svg", false},
    Entry{"arrow.down.circle.fill", "arrow-down-circle-fill.svg", false},
    Entry{"arrow.down.forward.and.arrow.up.backward", "arrows-angle-contract.svg", false},
    Entry{"arrow.hook.left", "pel-arrow-hook-left.svg", false},
    Entry{"arrow.triangle.2.circlepath", "arrow-repeat.svg", false},
    Entry{"arrow.uturn.backward", "arrow-counterclockwise.svg", false},
    Entry{"bell", "bell.svg", false},
    Entry{"bell.badge.fill", "bell-fill.svg", true},
    Entry{"bell.fill", "bell-fill.svg", false},
    Entry{"bell.slash", "bell-slash.svg", false},
    Entry{"birthday.cake.fill", "cake-fill.svg", false},
    Entry{"book.fill", "book-fill.svg", false},
    Entry{"briefcase.fill", "briefcase-fill.svg", false},
    Entry{"bubble.left", "pel-bubble-left.svg", false},
    Entry{"bubble.left.and.bubble.right", "pel-bubble-left-and-right.svg", false},
    Entry{"bubble.left.and.bubble.right.fill", "chat-left-dots-fill.svg", false},
    Entry{"bubble.left.fill", "chat-left-fill.svg", false},
    Entry{"calendar", "calendar-event.svg", false},
    Entry{"calendar.badge.plus", "calendar-plus.svg", false},
    Entry{"candybarphone", "phone.svg", false},
    Entry{"cart.fill", "cart-fill.svg", false},
    Entry{"checklist", "list-check.svg", false},
    Entry{"checkmark", "check-lg.svg", false},
    Entry{"checkmark.circle.fill", "check-circle-fill.svg", false},
    Entry{"chevron.backward", "chevron-left.svg", false},
    Entry{"chevron.down", "chevron-down.svg", false},
    Entry{"chevron.left", "chevron-left.svg", false},
    Entry{"chevron.right", "chevron-right.svg", false},
    Entry{"chevron.up", "chevron-up.svg", false},
    Entry{"circle", "circle.svg", false},
    Entry{"circle.fill", "circle-fill.svg", false},
    Entry{"clock", "clock.svg", false},
    Entry{"creditcard.fill", "credit-card-fill.svg", false},
    Entry{"cross.case.fill", "first-aid-case-fill.svg", false},
    Entry{"desktopcomputer", "display.svg", false},
    Entry{"doc.on.doc", "files.svg", false},
    Entry{"envelope", "envelope.svg", false},
    Entry{"exclamationmark.circle", "exclamation-circle.svg", false},
    Entry{"exclamationmark.triangle", "exclamation-triangle.svg", false},
    Entry{"exclamationmark.triangle.fill", "exclamation-triangle-fill.svg", false},
    Entry{"flag.fill", "flag-fill.svg", false},
    Entry{"face.smiling", "pel-face-smiling.svg", false},
    Entry{"gearshape", "gear.svg", false},
    Entry{"gift.fill", "gift-fill.svg", false},
    Entry{"graduationcap.fill", "mortarboard-fill.svg", false},
    Entry{"hand.raised.fill", "sign-stop-fill.svg", false},
    Entry{"heart.fill", "heart-fill.svg", false},
    Entry{"house.fill", "house-fill.svg", false},
    Entry{"iphone", "phone.svg", false},
    Entry{"laptopcomputer", "laptop.svg", false},
    Entry{"link", "pel-link.svg", false},
    Entry{"magnifyingglass", "search.svg", false},
    Entry{"minus.circle", "pel-minus-circle.svg", false},
    Entry{"minus.magnifyingglass", "zoom-out.svg", false},
    Entry{"paperplane.fill", "send-fill.svg", false},
    Entry{"party.popper.fill", "balloon-fill.svg", false},
    Entry{"pawprint.fill", "pawprint-fill.svg", false},
    Entry{"pc", "pc-display.svg", false},
    Entry{"pencil", "pencil.svg", false},
    Entry{"person.2", "people.svg", false},
    Entry{"person.2.wave.2", "people-fill.svg", false},
    Entry{"person.badge.plus", "person-plus.svg", false},
    Entry{"person.crop.circle.badge.minus", "person-dash.svg", false},
    Entry{"person.crop.circle.badge.xmark", "person-x.svg", false},
    Entry{"photo", "pel-photo.svg", false},
    Entry{"plus", "plus-lg.svg", false},
    Entry{"plus.magnifyingglass", "zoom-in.svg", false},
    Entry{"power", "power.svg", false},
    Entry{"scissors", "scissors.svg", false},
    Entry{"sidebar.left", "layout-sidebar.svg", false},
    Entry{"square.and.arrow.down", "download.svg", false},
    Entry{"star.fill", "star-fill.svg", false},
    Entry{"trash", "trash.svg", false},
    Entry{"tray", "inbox.svg", false},
    Entry{"tray.full", "inbox-fill.svg", false},
    Entry{"xmark", "x-lg.svg", false},
    Entry{"xmark.circle.fill", "x-circle-fill.svg", false},
};

// The first row with an equal name wins; an unknown name gives null.
const Entry* find(std::string_view symbol)
{
    for (const Entry& entry : entries)
        if (entry.symbol == symbol)
            return &entry;
    return nullptr;
}

// Keeps a button's symbol in the colours of its palette.
class Binding : public QObject
{
public:
    explicit Binding(QAbstractButton* button)
        : QObject(button)
        , button_(button)
    {
        // As the button's child the binding is deleted with it; filtering the button's events
        // brings its palette changes to apply().
        button->installEventFilter(this);
    }

    // Replaces the symbol and both tints, then rebuilds the icon at once.
    void set(std::string_view symbol, Tint tint, Tint checkedTint)
    {
        symbol_ = std::string(symbol);
        tint_ = std::move(tint);
        checkedTint_ = std::move(checkedTint);
        apply();
    }

    const std::string& symbol() const { return symbol_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Both a palette set on the button and an application-wide change rebuild the icon; the
        // event is never consumed.
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        const QPalette& palette = button_->palette();
        // Without a tint the symbol takes the button's ButtonText colour.
        const QColor off = tint_ ? tint_(palette) : palette.color(QPalette::ButtonText);
        QIcon result;
        // Each size is rendered at device pixel ratio 1, the pixmap() default.
        for (int size : {16, 24, 32}) {
            result.addPixmap(pixmap(symbol_, size, off), QIcon::Normal, QIcon::Off);
            // On-state pixmaps are added only when a checked tint was given.
            if (checkedTint_)
                result.addPixmap(pixmap(symbol_, size, checkedTint_(palette)), QIcon::Normal, QIcon::On);
        }
        button_->setIcon(result);
    }

    QAbstractButton* button_;
    std::string symbol_;
    Tint tint_;
    Tint checkedTint_;
};

Binding* bindingOf(const QAbstractButton* button)
{
    // bind() makes a Binding only when this search finds none, so a button bound only through
    // bind() has one at most.
    for (QObject* child : button->children())
        if (auto* binding = dynamic_cast<Binding*>(child))
            return binding;
    return nullptr;
}

QCache<QString, QPixmap>& cache()
{
    // Each insert costs 1, so at most 512 pixmaps are kept; QCache drops the least recently used
    // first.
    static QCache<QString, QPixmap> pixmaps(512);
    return pixmaps;
}

} // namespace

std::vector<std::string_view> names()
{
    std::vector<std::string_view> result;
    result.reserve(entries.size());
    for (const Entry& entry : entries)
        result.push_back(entry.symbol);
    return result;
}

QString resourcePath(std::string_view symbol)
{
    // A function-local static whose initialiser runs registerSymbolResources() exactly once, on
    // the first call, even if first calls race.
    static const bool registered = (registerSymbolResources(), true);
    Q_UNUSED(registered);
    const Entry* entry = find(symbol);
    // An unknown name gives an empty string; pixmap() relies on that to return a null pixmap.
    return entry ? QStringLiteral(":/icons/") + QString::fromLatin1(entry->file) : QString();
}

bool hasBadge(std::string_view symbol)
{
    const Entry* entry = find(symbol);
    return entry && entry->badge;
}

QPixmap pixmap(std::string_view symbol, int size, const QColor& color, qreal dpr)
{
    const QString path = resourcePath(symbol);
    // Unknown names and non-positive sizes give a null pixmap, which is never cached.
    if (path.isEmpty() || size <= 0)
        return {};
    // Example key for "bell" at 16, opaque white, ratio 2: ":/icons/bell.svg|16|ffffffff|2".
    const QString key = path + QLatin1Char('|') + QString::number(size) + QLatin1Char('|') +
                        QString::number(color.rgba(), 16) + QLatin1Char('|') + QString::number(dpr);
    if (const QPixmap* cached = cache().object(key))
        return *cached;
    // Device pixels are the logical size times the ratio, rounded: 16 at ratio 1.5 gives 24. The
    // result is never below 1.
    const int device = qMax(1, qRound(size * dpr));
    QImage image(device, device, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The painter lives in this block so that it finishes before the image becomes a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        QSvgRenderer renderer(path);
        renderer.render(&painter, QRectF(0, 0, device, device));
        // SourceIn keeps the rendered art's alpha and swaps every colour for `color`, giving a
        // one-colour silhouette.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    QPixmap result = QPixmap::fromImage(std::move(image));
    // With the ratio set, the pixmap draws at `size` logical pixels.
    result.setDevicePixelRatio(dpr);
    // The cache takes ownership of this heap copy.
    cache().insert(key, new QPixmap(result));
    return result;
}

QIcon icon(std::string_view symbol, const QColor& color)
{
    QIcon result;
    for (int size : {16, 24, 32})
        result.addPixmap(pixmap(symbol, size, color));
    return result;
}

Tint role(QPalette::ColorRole role)
{
    // The role is captured by value; the colour is read from whatever palette the tint is given.
    return [role](const QPalette& palette) { return palette.color(role); };
}

void bind(QAbstractButton* button, std::string_view symbol, Tint tint, Tint checkedTint)
{
    // A null button is ignored.
    if (!button)
        return;
    // An existing binding is reused, so binding again replaces the symbol and tints instead of
    // stacking filters.
    Binding* binding = bindingOf(button);
    if (!binding)
        binding = new Binding(button);
    binding->set(symbol, std::move(tint), std::move(checkedTint));
}

std::string boundSymbol(const QAbstractButton* button)
{
    const Binding* binding = button ? bindingOf(button) : nullptr;
    return binding ? binding->symbol() : std::string();
}

void paint(QPainter& painter, const QRectF& rect, std::string_view symbol, const QColor& primary, const QColor& secondary)
{
    // A badge symbol with a valid secondary colour draws its body in the secondary colour; every
    // other case uses primary.
    const QColor body = (hasBadge(symbol) && secondary.isValid()) ? secondary : primary;
    // The side is floored from the smaller dimension: a 24.7 × 30 rect gives 24.
    const int side = qFloor(qMin(rect.width(), rect.height()));
    // The pixmap is rendered at the target device's ratio, so it stays sharp on high-density
    // screens; with no device the ratio is 1.
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QPixmap art = pixmap(symbol, side, body, dpr);
    if (art.isNull())
        return;
    // The square is centred in `rect`. Because the pixmap carries its ratio, it covers `side`
    // logical pixels.
    const QRectF target(rect.center().x() - side / 2.0, rect.center().y() - side / 2.0, side, side);
    painter.drawPixmap(target.topLeft(), art);
    if (hasBadge(symbol)) {
        // The dot is 42% of the side, drawn in the square's top-right corner: a side of 24 gives a
        // dot of about 10 pixels.
        const qreal dot = side * 0.42;
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(primary);
        painter.drawEllipse(QRectF(target.right() - dot, target.top(), dot, dot));
        painter.restore();
    }
}

} // namespace pelimo::SymbolIcons
