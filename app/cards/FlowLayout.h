#pragma once

#include <QLayout>
#include <QList>

namespace pelimo {

// Lays its items left to right and wraps to a new row when the next one would not fit: the rows
// of choice chips. Its height depends on its width (height-for-width), so a card grows when its
// chips wrap. Items keep their natural size; one wider than the row is given the row's width and
// the height it needs there. Rows are top- and left-aligned. The row breaking is FlowRows'.
class FlowLayout : public QLayout {
public:
    FlowLayout(qreal hSpacing, qreal vSpacing, QWidget* parent = nullptr);
    ~FlowLayout() override;

    qreal hSpacing() const { return hSpacing_; }
    qreal vSpacing() const { return vSpacing_; }

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    QList<QLayoutItem*> visibleItems() const;

    qreal hSpacing_;
    qreal vSpacing_;
    QList<QLayoutItem*> items_;
};

} // namespace pelimo
