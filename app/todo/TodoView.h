#pragma once

#include "core/cards/CardText.h"
#include "core/todo/Todo.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace pelimo {

class ListNoticeBar;

class AppModel;
class TodoAddSheet;
class TodoListView;
class TodoStore;

// The to-do screen in the main window's detail area: the header ("할 일" and how many are open),
// the search field and the add button; the list in the sections 오늘, 예정 and 완료, or a
// placeholder when there is nothing or nothing matches. It takes over the model's two requests:
// a to-do to reveal (a clicked reminder) and a draft from a message card ("할 일로 저장").
//
// It keeps no data of its own: every to-do comes from the store, every change goes through the
// store or the add and edit sheet.
class TodoView : public QWidget {
    Q_OBJECT
public:
    static constexpr int highlightMs = 2000;

    TodoView(AppModel& model, TodoStore& store, QWidget* parent = nullptr);
    ~TodoView() override;

    // The view state.
    const QString& query() const { return query_; }
    void setQuery(const QString& query);
    const std::optional<std::string>& highlightedId() const { return highlightedId_; }

    // The actions of the toolbar and the rows.
    void openAdd();
    void openEdit(const Todo& todo);
    void askDelete(const Todo& todo);
    void toggleDone(const Todo& todo);
    // Brings the to-do with this id text into view and highlights it for two seconds; clears the
    // model's pending id. A to-do no longer in the store is ignored (and the id stays pending).
    void reveal(const std::optional<std::string>& id);

    // The parts, for tests and screenshots.
    QLabel* subtitleLabel() const { return subtitle_; }
    QLineEdit* searchField() const { return search_; }
    QToolButton* addButton() const { return add_; }
    QLabel* noticeLabel() const;
    ListNoticeBar* noticeBar() const { return notice_; }
    TodoListView* list() const { return list_; }
    QWidget* emptyPlaceholder() const { return empty_; }
    QWidget* searchPlaceholder() const { return noResults_; }
    QLabel* searchPlaceholderTitle() const { return noResultsTitle_; }
    QWidget* currentContent() const;
    TodoAddSheet* sheet() const;
    QMessageBox* deleteConfirmation() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class SheetKind { add, edit, draft };

    void rebuild();
    bool listShown() const;
    void draftChanged();
    void presentSheet(SheetKind kind, std::optional<MessageDraft> draft, std::optional<Todo> editing);
    void closeSheet();
    void setHighlightedId(const std::optional<std::string>& id);

    AppModel& model_;
    TodoStore& store_;
    QString query_;
    std::optional<std::string> highlightedId_;
    std::optional<SheetKind> sheetKind_;
    std::optional<Todo> pendingDelete_;

    QLabel* subtitle_ = nullptr;
    QLineEdit* search_ = nullptr;
    QToolButton* add_ = nullptr;
    ListNoticeBar* notice_ = nullptr;
    QStackedWidget* content_ = nullptr;
    TodoListView* list_ = nullptr;
    QWidget* empty_ = nullptr;
    QWidget* noResults_ = nullptr;
    QLabel* noResultsTitle_ = nullptr;
    QPointer<TodoAddSheet> sheet_;
    QPointer<QMessageBox> confirm_;
};

} // namespace pelimo
