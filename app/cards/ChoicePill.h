#pragma once

#include <QAbstractButton>

namespace pelimo {

// One choice of an ask message as a rounded chip: outlined in the accent colour, or filled with a
// checkmark when it is the given answer; dimmed when another choice was given. The text wraps
// (centred) when the chip is narrower than its text.
class ChoicePill : public QAbstractButton {
    Q_OBJECT
public:
    ChoicePill(const QString& choice, bool selected, bool mini, QWidget* parent = nullptr);

    bool isSelected() const { return selected_; }
    bool isMini() const { return mini_; }
    void setDimmed(qreal opacity);
    qreal dimmedOpacity() const { return opacity_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMargins padding() const;
    int markWidth() const;
    QSize textSize(int maxWidth) const;

    bool selected_;
    bool mini_;
    qreal opacity_ = 1.0;
};

} // namespace pelimo
