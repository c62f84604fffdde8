/*
 * Builds the to-do screen and keeps it in step with the store and the app model. The constructor
 * lays out a header, a notice bar and a stacked content area holding the list, an empty
 * placeholder and a no-results placeholder. It wires the search field, the add buttons and the
 * list's row signals to local handlers, and the store's and model's signals to rebuild, reveal and
 * draftChanged. rebuild picks the shown page from the items and the query and feeds the sections
 * to the list model. Sheets and the delete confirmation live in QPointers, so at most one of each
 * is open, and each clears its own state when it finishes.
 */
#include "app/todo/TodoView.h"

#include "app/common/Confirmation.h"
#include "app/inbox/InboxPainting.h"
#include "app/model/AppModel.h"
#include "app/personal/ListNoticeBar.h"
#include "app/sheets/SheetParts.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/todo/TodoAddSheet.h"
#include "app/todo/TodoListView.h"
#include "app/todo/TodoStore.h"
#include "app/style/Theme.h"
#include "core/todo/TodoScreenRules.h"
#include "core/todo/TodoSections.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelimo {
namespace {

Timestamp currentTime()
{
    // Truncated to milliseconds; used both for sectioning the list and for completedAt.
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// A centred placeholder: a large symbol, a title, a description and, optionally, an action.
QWidget* placeholder(const char* symbol, QLabel*& title, QLabel*& description, QWidget* parent)
{
    // title and description are out-parameters that point at labels owned by the returned widget.
    // The layout is a QVBoxLayout that opens with a stretch and has no closing stretch; each
    // caller appends its own after any extra widgets, which keeps the block centred.
    auto* widget = new QWidget(parent);
    auto* icon = new QLabel(widget);
    Theme::follow(icon, [icon, symbol] {
        icon->setPixmap(SymbolIcons::pixmap(symbol, 44, InboxPainting::secondary(icon->palette()),
                                            icon->devicePixelRatioF()));
    });
    title = SheetParts::label(QString(), 20, QFont::Bold, widget);
    title->setAlignment(Qt::AlignHCenter);
    description = SheetParts::label(QString(), 13, QFont::Normal, widget);
    description->setAlignment(Qt::AlignHCenter);
    description->setWordWrap(true);
    // A fixed width lets the wrapped text take the lines it needs.
    description->setFixedWidth(420);
    InboxPainting::makeSecondary(description);
    auto* layout = new QVBoxLayout(widget);
    layout->addStretch(1);
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(description, 0, Qt::AlignHCenter);
    return widget;
}

} // namespace

TodoView::TodoView(AppModel& model, TodoStore& store, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , store_(store)
{
    setObjectName(QStringLiteral("todoView"));
    // The main window's title while this screen is on show.
    setWindowTitle(QStringLiteral("할 일"));

    // ---- header: title and subtitle, the search field and the add button
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    headerLayout->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    titles->addWidget(SheetParts::label(QStringLiteral("할 일"), 14, QFont::Bold, header));
    subtitle_ = SheetParts::label(QString(), 11.5, QFont::Normal, header);
    subtitle_->setObjectName(QStringLiteral("todoSubtitle"));
    InboxPainting::makeSecondary(subtitle_);
    titles->addWidget(subtitle_);
    headerLayout->addLayout(titles, 1);

    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("todoSearch"));
    search_->setPlaceholderText(QStringLiteral("할 일 검색"));
    search_->setClearButtonEnabled(true);
    search_->setFont(InboxPainting::font(12));
    search_->setFixedWidth(180);
    // The action starts with an empty icon; the Theme::follow callback sets one in the field's
    // secondary colour.
    auto* magnifier = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    Theme::follow(search_, [this, magnifier] {
        magnifier->setIcon(SymbolIcons::icon("magnifyingglass", InboxPainting::secondary(search_->palette())));
    });
    headerLayout->addWidget(search_);

    add_ = new QToolButton(header);
    add_->setObjectName(QStringLiteral("todoAdd"));
    add_->setAutoRaise(true);
    add_->setToolTip(QStringLiteral("할 일 추가"));
    add_->setAccessibleName(QStringLiteral("할 일 추가"));
    add_->setIconSize(QSize(16, 16));
    Theme::follow(add_, [this] {
        add_->setIcon(SymbolIcons::icon("plus", add_->palette().color(QPalette::ButtonText)));
    });
    headerLayout->addWidget(add_);

    auto* headerLine = new QFrame(this);
    headerLine->setFixedHeight(1);
    InboxPainting::makeSeparator(headerLine);

    // ---- a list that could not be read or not be saved
    notice_ = new ListNoticeBar(QStringLiteral("todoNotice"), this);
    // The bar only raises the request; the store does the restoring, and its noticeChanged signal
    // then triggers rebuild.
    connect(notice_, &ListNoticeBar::restoreRequested, this, [this] { store_.restorePrevious(); });

    // ---- content
    content_ = new QStackedWidget(this);
    list_ = new TodoListView(content_);
    QLabel* emptyTitle = nullptr;
    QLabel* emptyDescription = nullptr;
    // placeholder fills emptyTitle and emptyDescription through the references, so they are set
    // only after this call.
    empty_ = placeholder("checklist", emptyTitle, emptyDescription, content_);
    empty_->setObjectName(QStringLiteral("todoEmpty"));
    emptyTitle->setText(QStringLiteral("할 일이 없습니다"));
    emptyDescription->setText(QStringLiteral("\uFF0B 로 할 일을 추가하거나, 메시지에서 \"할 일로 저장\"하세요."));
    auto* emptyAdd = new QPushButton(QStringLiteral("할 일 추가"), empty_);
    emptyAdd->setObjectName(QStringLiteral("todoEmptyAdd"));
    // The colours are read from Palette once, here, rather than inside a Theme::follow callback.
    emptyAdd->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 6px;"
                                           " padding: 5px 14px; font-weight: 600; }"
                                           "QPushButton:pressed { background: %3; }")
                                .arg(Palette::accent().name(), Palette::ink().name(), Palette::accentDeep().name()));
    // The cast holds because placeholder installs a QVBoxLayout. The button goes below the
    // description, and a stretch follows it to balance the leading one.
    auto* emptyLayout = static_cast<QVBoxLayout*>(empty_->layout());
    emptyLayout->addSpacing(12);
    emptyLayout->addWidget(emptyAdd, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    QLabel* noResultsDescription = nullptr;
    noResults_ = placeholder("magnifyingglass", noResultsTitle_, noResultsDescription, content_);
    noResults_->setObjectName(QStringLiteral("todoNoResults"));
    noResultsDescription->setText(QStringLiteral("철자를 확인하거나 다른 검색어를 입력해 보세요."));
    static_cast<QVBoxLayout*>(noResults_->layout())->addStretch(1);
    // list_ is the first page and stays current until the rebuild at the end of the constructor
    // chooses one.
    content_->addWidget(list_);
    content_->addWidget(empty_);
    content_->addWidget(noResults_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(headerLine);
    layout->addWidget(notice_);
    layout->addWidget(content_, 1);

    connect(search_, &QLineEdit::textChanged, this, &TodoView::setQuery);
    connect(add_, &QToolButton::clicked, this, &TodoView::openAdd);
    connect(emptyAdd, &QPushButton::clicked, this, &TodoView::openAdd);
    connect(list_, &TodoListView::toggleRequested, this, &TodoView::toggleDone);
    connect(list_, &TodoListView::editRequested, this, &TodoView::openEdit);
    connect(list_, &TodoListView::deleteRequested, this, &TodoView::askDelete);
    connect(&store_, &TodoStore::itemsChanged, this, &TodoView::rebuild);
    // The day tick matters because today and upcoming are split against the current date.
    connect(&store_, &TodoStore::dayTickChanged, this, &TodoView::rebuild);
    connect(&store_, &TodoStore::noticeChanged, this, &TodoView::rebuild);
    // A to-do is revealed at once only while the list is on screen; otherwise rebuild or showEvent
    // takes the pending id when the list appears.
    connect(&model_, &AppModel::pendingTodoItemIdChanged, this, [this] {
        if (listShown())
            reveal(model_.pendingTodoItemId());
    });
    connect(&model_, &AppModel::pendingTodoDraftChanged, this, &TodoView::draftChanged);
    rebuild();
}

TodoView::~TodoView()
{
    // The sheet and the box are parented to window() and can outlive this view. Disconnecting them
    // keeps their finished lambdas, which capture this, from running after it is gone.
    if (sheet_)
        sheet_->disconnect(this);
    if (confirm_)
        confirm_->disconnect(this);
}

TodoAddSheet* TodoView::sheet() const
{
    return sheet_.data();
}

QMessageBox* TodoView::deleteConfirmation() const
{
    return confirm_.data();
}

QWidget* TodoView::currentContent() const
{
    return content_->currentWidget();
}

bool TodoView::listShown() const
{
    // Requiring isVisible holds reveals back while the screen is hidden, so the pending id waits
    // in the model.
    return isVisible() && content_->currentWidget() == list_;
}

void TodoView::setQuery(const QString& query)
{
    // Breaks the loop with the search field. setText below emits textChanged, which calls back
    // here with the same text and returns at once.
    if (query == query_)
        return;
    query_ = query;
    if (search_->text() != query)
        search_->setText(query);
    rebuild();
}

QLabel* TodoView::noticeLabel() const
{
    return notice_->label();
}

void TodoView::rebuild()
{
    const std::vector<Todo>& items = store_.items();
    subtitle_->setText(QString::fromStdString(TodoScreen::subtitle(items)));
    notice_->showNotice(store_.notice());

    // Read before the page switches, so a list that only now comes into view can be told apart
    // from one already showing.
    const bool wasList = listShown();
    const std::string query = query_.toStdString();
    // With no items at all, the empty placeholder wins even over a query. The early return leaves
    // the list model holding its old sections.
    if (items.empty()) {
        content_->setCurrentWidget(empty_);
        return;
    }
    std::vector<Todo> shown = TodoScreen::filtered(items, query);
    if (shown.empty()) {
        noResultsTitle_->setText(QStringLiteral("\u201C%1\u201D에 대한 결과 없음")
                                     .arg(QString::fromStdString(std::string(TodoScreen::trimmedQuery(query)))));
        content_->setCurrentWidget(noResults_);
        return;
    }
    // Sections are recomputed on every rebuild from the filtered items, the current time and the
    // system calendar.
    const TodoCalc::TodoSections sections = TodoCalc::sections(shown, currentTime(), Calendar::system());
    list_->listModel()->setSections(sections.today, sections.upcoming, sections.completed);
    content_->setCurrentWidget(list_);
    // The list coming into view takes over a to-do that waits to be revealed.
    if (!wasList && listShown())
        reveal(model_.pendingTodoItemId());
}

void TodoView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The test-automation hook applies at every appearance.
    const auto& environment = model_.environment();
    // Checked on each showEvent, so the add sheet opens every time the screen appears, not only
    // the first time.
    if (const auto open = environment.find("PELIMO_OPEN"); open != environment.end() && open->second == "todo-add")
        openAdd();
    // A draft that arrived while another sheet was open is offered again here; the check skips it
    // when its draft sheet is already up.
    if (model_.pendingTodoDraft() && sheetKind_ != SheetKind::draft)
        draftChanged();
    if (listShown())
        reveal(model_.pendingTodoItemId());
}

void TodoView::openAdd()
{
    // Only one sheet at a time; requests made while one is open are dropped.
    if (sheet_)
        return;
    presentSheet(SheetKind::add, std::nullopt, std::nullopt);
}

void TodoView::openEdit(const Todo& todo)
{
    if (sheet_)
        return;
    presentSheet(SheetKind::edit, std::nullopt, todo);
}

void TodoView::draftChanged()
{
    const auto& draft = model_.pendingTodoDraft();
    if (!draft)
        return;
    // The plain add sheet gives way to the draft.
    if (sheet_ && sheetKind_ == SheetKind::add)
        closeSheet();
    if (sheet_)
        return;
    presentSheet(SheetKind::draft, *draft, std::nullopt);
}

void TodoView::presentSheet(SheetKind kind, std::optional<MessageDraft> draft, std::optional<Todo> editing)
{
    auto* sheet = new TodoAddSheet(store_, std::move(draft), std::move(editing), window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet_ = sheet;
    sheetKind_ = kind;
    // The sheet_ == sheet test keeps a finished older sheet from clearing the pointer of a newer
    // one.
    connect(sheet, &QDialog::finished, this, [this, sheet, kind] {
        if (sheet_ == sheet) {
            sheet_ = nullptr;
            sheetKind_.reset();
        }
        // The draft is used up whether it was saved or not.
        if (kind == SheetKind::draft)
            model_.setPendingTodoDraft(std::nullopt);
    });
    // open() returns at once; the outcome arrives only through finished.
    sheet->open();
}

void TodoView::closeSheet()
{
    if (sheet_)
        sheet_->reject();
}

void TodoView::askDelete(const Todo& todo)
{
    // One confirmation at a time. pendingDelete_ keeps a copy of the to-do for the finished
    // handler.
    if (confirm_)
        return;
    pendingDelete_ = todo;
    // The title may come from a message: the confirmation shows it as plain text.
    const Confirmation question = confirmation(
        window(), QMessageBox::Warning, QStringLiteral("할 일 삭제"),
        QStringLiteral("\u2018%1\u2019 할 일을 삭제할까요?").arg(QString::fromStdString(todo.title)), QStringLiteral("삭제"));
    QMessageBox* box = question.box;
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* remove = question.act;
    confirm_ = box;
    connect(box, &QMessageBox::finished, this, [this, box, remove] {
        // Only the act button counts as a yes; any other button or closing the box leaves the
        // store untouched. pendingDelete_ is cleared either way.
        const bool confirmed = box->clickedButton() == remove;
        const std::optional<Todo> target = pendingDelete_;
        pendingDelete_.reset();
        if (confirmed && target)
            store_.remove(*target);
    });
    box->open();
}

void TodoView::toggleDone(const Todo& todo)
{
    // Works on a copy; the store's upsert leads to itemsChanged and a rebuild. For example,
    // completing an open to-do sets done and stamps completedAt with now, and reopening it clears
    // completedAt.
    Todo copy = todo;
    copy.done = !copy.done;
    if (copy.done)
        copy.completedAt = currentTime();
    else
        copy.completedAt.reset();
    store_.upsert(copy);
}

void TodoView::setHighlightedId(const std::optional<std::string>& id)
{
    highlightedId_ = id;
    list_->setHighlightedId(id);
}

void TodoView::reveal(const std::optional<std::string>& id)
{
    // An empty or absent id is ignored, and so is an id not in the store; in both cases the
    // model's pending id is left untouched.
    if (!id || id->empty())
        return;
    const auto& items = store_.items();
    if (std::none_of(items.begin(), items.end(), [&](const Todo& t) { return t.id.text() == *id; }))
        return;
    const std::string target = *id;
    QPointer<TodoView> self(this);
    // After the current update: the rows are laid out by then.
    QTimer::singleShot(0, this, [self, target] {
        if (!self)
            return;
        self->list_->scrollToTodo(target);
        self->setHighlightedId(target);
        // The pending id is cleared only once the scroll has run, so a reveal that was dropped
        // leaves it pending.
        self->model_.setPendingTodoItemId(std::nullopt);
    });
    // A later reveal of another to-do keeps its own highlight.
    QTimer::singleShot(highlightMs, this, [self, target] {
        // Clears the highlight only if it still belongs to this target after highlightMs (2000
        // ms).
        if (self && self->highlightedId_ == target)
            self->setHighlightedId(std::nullopt);
    });
}

} // namespace pelimo
