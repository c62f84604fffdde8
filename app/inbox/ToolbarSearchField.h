#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;
class QLabel;

namespace pelimo {

// The compact search field of a detail screen's header (D-Days, to-dos): a magnifier, a 130-wide
// text field with the prompt as placeholder, and a clear button shown only while there is text.
// Every keystroke is reported at once; clearing empties the text and leaves the focus alone.
// The outline turns the accent colour while the field has the focus.
class ToolbarSearchField : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarSearchField(const QString& prompt, QWidget* parent = nullptr);

    QString text() const;
    // Sets the text without reporting it as typed.
    void setText(const QString& text);
    void clear();

    QLineEdit* lineEdit() const { return edit_; }
    QToolButton* clearButton() const { return clear_; }

Q_SIGNALS:
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateClear();
    void updateIcons();

    QLabel* magnifier_;
    QLineEdit* edit_;
    QToolButton* clear_;
};

} // namespace pelimo
