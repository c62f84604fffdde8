#pragma once

#include <QPlainTextEdit>

namespace pelimo {

// The free-text answer field: plain text only, growing from one to four lines (then scrolling).
// Return (also held down) submits; Shift+Return inserts a line break.
class ReplyTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int maxVisibleLines = 4;

    explicit ReplyTextEdit(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void submitRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int heightForLines() const;
    void updateHeight();
};

} // namespace pelimo
