#pragma once

#include <QWidget>

#include <cstdint>
#include <optional>

class QLabel;
class QPushButton;

namespace pelimo {

// "◀ 이전", the page position and "다음 ▶" under a list of sent messages; absent (no space taken)
// when there is nothing to page through. Buttons only ask for a page; the owner loads it.
class HistoryPagerBar : public QWidget {
    Q_OBJECT
public:
    explicit HistoryPagerBar(QWidget* parent = nullptr);

    void setState(std::int64_t pageIndex, std::optional<std::int64_t> pageCount, bool canGoBack, bool canGoForward);

    QPushButton* backButton() const { return back_; }
    QPushButton* forwardButton() const { return forward_; }
    QLabel* positionLabel() const { return position_; }

Q_SIGNALS:
    void previousRequested();
    void nextRequested();

private:
    QPushButton* back_;
    QLabel* position_;
    QPushButton* forward_;
};

} // namespace pelimo
