#pragma once

// Small pieces every console screen uses: plain-text labels in the screens' sizes, the card
// container, the empty-state block, the accent button, the coloured capsule and the toast.

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QWidget>

class QLayout;
class QVBoxLayout;

namespace pelimo {

namespace ConsoleParts {

// A label that never interprets its text as markup.
QLabel* plainLabel(const QString& text, qreal size, QFont::Weight weight = QFont::Normal, QWidget* parent = nullptr);
// A push button tinted with the accent (the prominent action of a row).
QPushButton* accentButton(const QString& text, const char* symbol, QWidget* parent = nullptr);
// Empties a layout that is rebuilt, like clearLayout, and also takes its widgets from their parent
// at once, so that a lookup by name (findChild) finds only the rebuilt ones.
void discardItems(QLayout* layout);
// Names a rebuilt row by what it stands for (a message id), so that the keyboard focus on it or on
// one of its controls can be found again in the next build of the rows (KeptFocus).
void setRowKey(QWidget* row, const QString& key);

// Keeps the keyboard focus across a rebuild of a view's rows: made before the old rows go, it
// gives the focus, when it goes out of scope, to the new control in the same place, known by the
// row keys and object names on its way up to the view. A screen that refreshes itself every few
// seconds would otherwise drop a keyboard user's place each time.
class KeptFocus {
public:
    explicit KeptFocus(QWidget* view);
    ~KeptFocus();
    KeptFocus(const KeptFocus&) = delete;
    KeptFocus& operator=(const KeptFocus&) = delete;

private:
    QWidget* view_;
    QString place_; // empty when the focus was not in the view
};

// Orange, green and red as the console's figures use them.
QColor orange();
QColor green();
QColor red();
// The public web site's host name ("pelimo.app"), as the screens print it.
QString webHost();

} // namespace ConsoleParts

// A rounded card with a 1-point outline and a soft shadow, painted (no graphics effect). The
// hero variant has an accent outline and an accent shadow.
class ChannelCard : public QWidget {
    Q_OBJECT
public:
    explicit ChannelCard(QWidget* parent = nullptr, bool hero = false);
    QVBoxLayout* content() const { return content_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* content_;
    bool hero_;
};

// A capsule with text in `color` on the same colour at 12 %.
class PillLabel : public QLabel {
    Q_OBJECT
public:
    explicit PillLabel(QWidget* parent = nullptr);
    void setPill(const QString& text, const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_;
};

// A centred symbol, title and description (the content-unavailable look).
class EmptyState : public QWidget {
    Q_OBJECT
public:
    EmptyState(const char* symbol, const QString& title, const QString& description, QWidget* parent = nullptr);
};

// The pane's transient message: a capsule near the bottom edge that lets clicks through.
class ToastLabel : public QLabel {
    Q_OBJECT
public:
    explicit ToastLabel(QWidget* parent);
    void showText(const QString& text); // empty hides it
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pelimo
