#pragma once

// moc cannot read the C++20 standard headers these pull in; it needs only the names.
#ifndef Q_MOC_RUN
#include "core/calendar/Calendar.h"
#include "core/todo/Todo.h"
#endif

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVariantAnimation;

namespace pelimo {

// One line of the to-do list: a section header ("오늘", "예정", "완료") or a to-do row.
struct TodoListEntry {
    QString header; // empty for a row
    std::optional<Todo> todo;
};

class TodoListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The three sections in order, a header before each that is not empty.
    void setSections(const std::vector<Todo>& today, const std::vector<Todo>& upcoming, const std::vector<Todo>& completed);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    const TodoListEntry& entry(int row) const { return entries_.at(static_cast<std::size_t>(row)); }
    // What a screen reader reads for a to-do's row; the view gives the one its rows are drawn with
    // (the dates depend on its clock and calendar). Without it a row reads its title.
    void setDescriber(std::function<QString(const Todo&)> describe) { describe_ = std::move(describe); }
    // The row of the to-do whose upper-case id text is `id`; -1 when it is not listed.
    int rowOf(const std::string& id) const;

private:
    std::vector<TodoListEntry> entries_;
    std::function<QString(const Todo&)> describe_;
};

// Draws the list's entries: a header as small upper-case secondary text; a to-do as a card (the
// completion symbol, the title with "!" for an open important to-do, the notes, and the due
// date, reminder mark and source, or for a completed one only "<date> 완료"), faded to 0.62 when
// completed and ringed in the accent colour while highlighted.
class TodoRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int listPadding = 16;
    static constexpr int rowSpacing = 8;

    explicit TodoRowDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the completion button of a row drawn in `cardRect` lies.
    static QRect checkRect(const QRect& cardRect);
    // The card inside an item's rectangle.
    static QRect cardRect(const QRect& itemRect, bool firstRow, bool lastRow);

    // The ring of the highlighted to-do (upper-case id text) and its strength, 0 to 1.
    void setHighlight(const std::optional<std::string>& id, qreal strength);
    // What the rows compute "overdue" and the dates with; set before each redraw.
    void setNow(Timestamp now, const Calendar& calendar);

    // The texts of a row, as drawn (for tests).
    struct RowTexts {
        bool important = false;
        QString title;
        QString notes;
        QString due;
        bool dueOverdue = false;
        bool bell = false;
        QString source;
        QString completed;
    };
    RowTexts texts(const Todo& todo) const;
    // Everything the row shows, as one text: its state, "중요", the title, the notes, the due date
    // (said to be past when it is), the reminder mark, the source, or when it was completed.
    QString accessibleText(const Todo& todo) const;

private:
    struct Metrics;
    int cardHeight(const Todo& todo, int width) const;

    std::optional<std::string> highlightedId_;
    qreal highlightStrength_ = 0;
    Timestamp now_{};
    Calendar calendar_ = Calendar::system();
};

// The scrolling list of the to-do screen. A click on a row's circle (or Space) completes or reopens
// it, a double click (or Return) asks to edit it, Delete removes it, and its context menu offers
// 완료/완료 취소, 편집 and 삭제.
class TodoListView : public QListView {
    Q_OBJECT
public:
    explicit TodoListView(QWidget* parent = nullptr);

    TodoListModel* listModel() const { return model_; }
    TodoRowDelegate* rowDelegate() const { return delegate_; }

    // Rings the to-do (animated over 0.3 s); none takes the ring away.
    void setHighlightedId(const std::optional<std::string>& id);
    const std::optional<std::string>& highlightedId() const { return highlightedId_; }
    // Scrolls so that the to-do's row is centred; false when it is not listed.
    bool scrollToTodo(const std::string& id);
    // The rectangle of the to-do's card in the viewport; empty when it is not listed.
    QRect cardRectOf(const std::string& id) const;

Q_SIGNALS:
    void toggleRequested(const pelimo::Todo& todo);
    void editRequested(const pelimo::Todo& todo);
    void deleteRequested(const pelimo::Todo& todo);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    const Todo* todoAt(const QPoint& point, QRect* card = nullptr) const;
    const Todo* currentTodo() const;

    TodoListModel* model_;
    TodoRowDelegate* delegate_;
    QVariantAnimation* ring_;
    std::optional<std::string> highlightedId_;
    std::optional<std::string> ringedId_;
    std::optional<std::string> keptCurrentId_;
    std::optional<std::string> pressedCheck_;
};

} // namespace pelimo
