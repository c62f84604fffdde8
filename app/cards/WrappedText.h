#pragma once

#include <QWidget>

#include <memory>

namespace pelimo {

// A block of plain text wrapped to the widget's width (at word boundaries, or anywhere inside a
// word wider than the line), in the widget's font and its palette's text colour, optionally
// selectable with the mouse.
//
// The text is shaped once when it is set (or the font changes); measuring at another width and
// painting only break the shaped text into lines again. A word-wrapped QLabel shapes its text
// again for each size query and for painting, which is what made a card coming on screen slow
// (colour emoji especially: every shaping decodes their glyph pictures anew). Shaped texts are
// kept for a while by text and font, so a text shown again is not shaped again.
class WrappedText : public QWidget {
    Q_OBJECT
public:
    explicit WrappedText(QWidget* parent = nullptr);
    WrappedText(const QString& text, QWidget* parent);
    ~WrappedText() override;

    void setText(const QString& text);
    const QString& text() const { return text_; }

    // Selecting with the mouse puts the selection on the window system's selection clipboard,
    // as a selectable label does.
    void setSelectable(bool selectable);
    bool isSelectable() const { return selectable_; }
    QString selectedText() const;

    // The widest line when nothing is wrapped.
    int naturalWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

    // A text shaped in a font (shared by the widgets showing it).
    struct Shaped;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Shaped& shaped() const;
    // Breaks the shaped text into lines `width` wide; returns the height of the lines.
    int breakLines(int width) const;
    int cursorAt(const QPoint& point) const;
    void invalidate();

    QString text_;
    bool selectable_ = false;
    int anchor_ = -1;
    int cursor_ = -1;
    // The shaped text, shared through a cache of recently shown texts: a card that scrolls back
    // or a recycled card handed a text shown a moment ago does not shape it again.
    mutable std::shared_ptr<Shaped> shaped_;
    // The last two widths asked for and their heights.
    mutable int measuredWidth_[2] = {-1, -1};
    mutable int measuredHeight_[2] = {0, 0};
};

} // namespace pelimo
