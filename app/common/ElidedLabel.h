#pragma once

#include <QLabel>

namespace pelimo {

// A one-line name (a channel, a device, a title) that never pushes its neighbours away: where it
// is narrower than its text, it draws the text cut with "…" at the end and shows the whole text as
// its tooltip. It asks for its whole text's width, takes less when the layout has no more, and
// keeps the text it was given (text() is never the shortened one). Plain text, on one line (a line
// break shows as a space).
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    ElidedLabel(const QString& text, QWidget* parent);

    // Whether the text is shown shortened at the present width.
    bool elided() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

} // namespace pelimo
