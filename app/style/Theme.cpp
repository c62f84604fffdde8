/*
 * Builds the fixed light and dark palettes, applies the chosen mode to the application, and
 * re-runs widget callbacks when palettes change. A Follower is a child of its widget. It runs its
 * function when it is built and on each PaletteChange of that widget. ApplicationPaletteWatch is a
 * single object that is never deleted. It filters the application object and runs every registered
 * follower on ApplicationPaletteChange. Followers register when built and unregister in their
 * destructor, so the watch's list holds only live followers.
 */
#include "app/style/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace pelimo::Theme {

namespace {

// A control that cannot be used reads so: setColor() sets every colour group, so the disabled
// group's texts are dimmed here after the others.
void dimDisabledTexts(QPalette& p, const QColor& dimmed)
{
    // Only these three text roles get the disabled colour; every other role keeps the colour set
    // for all groups.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
}

QPalette lightPalette()
{
    // Roles not set here, such as Light, Dark and Mid in the light palette, keep the
    // default-constructed palette's colours.
    QPalette p;
    p.setColor(QPalette::Window, QColor(0xf5, 0xf5, 0xf4));
    p.setColor(QPalette::WindowText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xf0, 0xf0, 0xf0));
    p.setColor(QPalette::Text, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Button, QColor(0xfb, 0xfb, 0xfb));
    p.setColor(QPalette::ButtonText, QColor(0x1d, 0x1d, 0x1f));
    p.setColor(QPalette::Midlight, QColor(0xec, 0xec, 0xec));
    p.setColor(QPalette::Highlight, QColor(0xff, 0x80, 0x59));
    p.setColor(QPalette::HighlightedText, QColor(0x29, 0x12, 0x0a));
    p.setColor(QPalette::PlaceholderText, QColor(0x1d, 0x1d, 0x1f, 0x80));
    p.setColor(QPalette::ToolTipBase, Qt::white);
    p.setColor(QPalette::ToolTipText, QColor(0x1d, 0x1d, 0x1f));
    dimDisabledTexts(p, QColor(0xa1, 0xa1, 0xa6));
    return p;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x20));
    p.setColor(QPalette::WindowText, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::Base, QColor(0x2a, 0x2a, 0x2d));
    p.setColor(QPalette::AlternateBase, QColor(0x32, 0x32, 0x35));
    p.setColor(QPalette::Text, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    p.setColor(QPalette::ButtonText, QColor(0xf2, 0xf2, 0xf4));
    p.setColor(QPalette::Midlight, QColor(0x46, 0x46, 0x4a));
    p.setColor(QPalette::Light, QColor(0x50, 0x50, 0x54));
    p.setColor(QPalette::Dark, QColor(0x14, 0x14, 0x16));
    p.setColor(QPalette::Mid, QColor(0x2c, 0x2c, 0x2f));
    p.setColor(QPalette::Highlight, QColor(0xff, 0x80, 0x59));
    p.setColor(QPalette::HighlightedText, QColor(0x29, 0x12, 0x0a));
    p.setColor(QPalette::PlaceholderText, QColor(0xf2, 0xf2, 0xf4, 0x80));
    p.setColor(QPalette::ToolTipBase, QColor(0x2a, 0x2a, 0x2d));
    p.setColor(QPalette::ToolTipText, QColor(0xf2, 0xf2, 0xf4));
    dimDisabledTexts(p, QColor(0x76, 0x76, 0x7b));
    return p;
}

class Follower;

// A widget with a style sheet of its own is not told of a new application palette (its style sheet
// fixes its palette), so followers also hear of it from the application object, through one filter
// for them all.
class ApplicationPaletteWatch : public QObject
{
public:
    static ApplicationPaletteWatch& instance()
    {
        // Made once on first use and never deleted, so followers destroyed late can still
        // unregister.
        static auto* watch = new ApplicationPaletteWatch;
        return *watch;
    }

    void add(Follower* follower)
    {
        // The filter goes on the application object when a follower arrives at an empty list and
        // an application exists.
        if (followers_.empty() && QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
        followers_.push_back(follower);
    }
    // std::erase removes every occurrence of the follower.
    void remove(Follower* follower) { std::erase(followers_, follower); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<Follower*> followers_;
};

class Follower : public QObject
{
public:
    Follower(QWidget* widget, std::function<void()> apply)
        : QObject(widget)
        , apply_(std::move(apply))
    {
        widget->installEventFilter(this);
        ApplicationPaletteWatch::instance().add(this);
        // Running at once gives the widget the current palette's colours without waiting for a
        // change.
        run();
    }
    ~Follower() override { ApplicationPaletteWatch::instance().remove(this); }

    void run()
    {
        // Re-entrancy guard: a palette change that apply_ itself makes arrives during apply_ and
        // is ignored.
        if (running_)
            return;
        running_ = true;
        apply_();
        running_ = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only the widget's own palette changes come here; application-wide changes arrive through
        // the watch.
        if (event->type() == QEvent::PaletteChange)
            run();
        return false;
    }

private:
    std::function<void()> apply_;
    bool running_ = false;
};

bool ApplicationPaletteWatch::eventFilter(QObject* watched, QEvent* event)
{
    // Only the application object's palette change counts; events the filter sees on other objects
    // pass through.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        // A copy: a follower's function may make or delete widgets that follow.
        const std::vector<Follower*> followers = followers_;
        for (Follower* follower : followers) {
            // A follower deleted by an earlier follower's function is no longer in the live list
            // and is skipped, so its stale pointer is never used.
            if (std::find(followers_.begin(), followers_.end(), follower) != followers_.end())
                follower->run();
        }
    }
    return false;
}

} // namespace

void follow(QWidget* widget, std::function<void()> apply)
{
    // A null widget or an empty function does nothing. The follower is owned by the widget and
    // dies with it.
    if (widget && apply)
        new Follower(widget, std::move(apply));
}

std::optional<ThemeMode> modeFromText(std::string_view text)
{
    // Matching is exact and case-sensitive: "Dark" gives nullopt.
    if (text == "system")
        return ThemeMode::system;
    if (text == "light")
        return ThemeMode::light;
    if (text == "dark")
        return ThemeMode::dark;
    return std::nullopt;
}

void apply(ThemeMode mode)
{
    // Each branch ends in QApplication::setPalette. The application object receives this as
    // ApplicationPaletteChange, which the watch passes to every follower.
    switch (mode) {
    case ThemeMode::system:
        QApplication::setPalette(QApplication::style()->standardPalette());
        break;
    case ThemeMode::light:
        QApplication::setPalette(lightPalette());
        break;
    case ThemeMode::dark:
        QApplication::setPalette(darkPalette());
        break;
    }
}

} // namespace pelimo::Theme
