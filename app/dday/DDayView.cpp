/*
 * Builds the D-Day screen: a header with title, subtitle, search and add button, a notice bar, and
 * a stack that shows either an empty state, a no-results notice or the D-Day list. rebuild() turns
 * the store's items, the search text and the current time into the subtitle, the page and the list
 * model; it runs on each change of the store's items, day counter or notice, on each search edit
 * and whenever the screen is shown. A D-Day that the app model marks as pending is scrolled to and
 * outlined, with a fade animation writing the outline strength into a holder the delegate reads.
 * The add/edit sheet and the delete dialog are each limited to one open at a time.
 */
#include "app/dday/DDayView.h"

#include "app/common/Confirmation.h"
#include "app/common/QtText.h"
#include "app/inbox/ToolbarSearchField.h"
#include "app/sheets/SheetParts.h"
#include "app/dday/DDayAddSheet.h"
#include "app/dday/DDayList.h"
#include "app/dday/DDayStoreModel.h"
#include "app/inbox/DetailNoticeView.h"
#include "app/inbox/InboxPainting.h"
#include "app/model/AppModel.h"
#include "app/personal/ListNoticeBar.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Palette.h"
#include "app/style/Theme.h"
#include "core/calendar/Localized.h"
#include "core/ddayscreen/DDayScreen.h"
#include "core/text/TextLines.h"

#include <QContextMenuEvent>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pelimo {

namespace {

// The state the list's delegate reads for the outline; kept next to the view.
struct HighlightHolder : QObject {
    using QObject::QObject;
    // The delegate keeps a pointer to this field, so the holder must live as long as the list; it
    // is a child of the view and the list is deleted with the view.
    DDayListDelegate::Highlight highlight;
};

HighlightHolder* holderOf(QObject* view)
{
    // The holder is found by its object name among the view's direct children, so the name set in
    // the constructor must match.
    return view->findChild<HighlightHolder*>(QStringLiteral("ddayHighlight"), Qt::FindDirectChildrenOnly);
}

// The view for no D-Days at all: symbol, title, description and "디데이 추가".
QWidget* makeEmptyState(QWidget* parent, QPushButton** addButton)
{
    auto* page = new QWidget(parent);
    page->setObjectName(QStringLiteral("ddayEmpty"));
    auto* symbol = new QLabel(page);
    Theme::follow(symbol, [symbol] {
        symbol->setPixmap(SymbolIcons::pixmap("calendar", 44, InboxPainting::secondary(symbol->palette()),
                                              symbol->devicePixelRatioF()));
    });
    auto* title = SheetParts::label(localizedText("디데이가 없습니다"), 20, QFont::Bold, page);
    title->setObjectName(QStringLiteral("emptyTitle"));
    auto* description = new QLabel(qString(DDayScreen::emptyDescription()), page);
    description->setObjectName(QStringLiteral("emptyDescription"));
    description->setTextFormat(Qt::PlainText);
    description->setWordWrap(true);
    description->setAlignment(Qt::AlignHCenter);
    // A fixed width: a centred wrapped label is given its hint's width, and the height the layout keeps
    // for it must be the height at that width, or its second line is cut off.
    description->setFixedWidth(420);
    description->setFont(InboxPainting::font(13));
    InboxPainting::makeSecondary(description);
    auto* add = new QPushButton(localizedText("디데이 추가"), page);
    add->setObjectName(QStringLiteral("emptyAdd"));
    add->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 6px;"
                                      " padding: 6px 16px; font-weight: 600; }")
                           .arg(Palette::accent().name()));
    *addButton = add;
    auto* layout = new QVBoxLayout(page);
    layout->addStretch(1);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(10);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(description, 0, Qt::AlignHCenter);
    layout->addSpacing(14);
    layout->addWidget(add, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return page;
}

} // namespace

DDayView::DDayView(DDayStoreModel* store, AppModel* model, QWidget* parent)
    : QWidget(parent)
    , store_(store)
    , model_(model)
{
    setObjectName(QStringLiteral("ddayView"));
    // The main window's title while this screen is on show.
    setWindowTitle(localizedText("디데이"));

    // Header: title and subtitle, search, "+".
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 10, 16, 10);
    headerLayout->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = SheetParts::label(localizedText("디데이"), 14, QFont::Bold, header);
    subtitle_ = SheetParts::label(QString(), 11.5, QFont::Normal, header);
    subtitle_->setObjectName(QStringLiteral("ddaySubtitle"));
    InboxPainting::makeSecondary(subtitle_);
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    headerLayout->addLayout(titles, 1);
    search_ = new ToolbarSearchField(localizedText("디데이 검색"), header);
    headerLayout->addWidget(search_);
    add_ = new QToolButton(header);
    add_->setObjectName(QStringLiteral("ddayAdd"));
    add_->setAutoRaise(true);
    add_->setToolTip(localizedText("디데이 추가"));
    add_->setIconSize(QSize(16, 16));
    Theme::follow(add_, [this] {
        add_->setIcon(QIcon(SymbolIcons::pixmap("plus", 16, palette().color(QPalette::WindowText), devicePixelRatioF())));
    });
    headerLayout->addWidget(add_);

    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    InboxPainting::makeSeparator(rule);

    // The stored list could not be read, or not be saved: said above the list.
    notice_ = new ListNoticeBar(QStringLiteral("ddayNotice"), this);
    connect(notice_, &ListNoticeBar::restoreRequested, this, [this] { store_->restorePrevious(); });

    pages_ = new QStackedWidget(this);
    QPushButton* emptyAdd = nullptr;
    empty_ = makeEmptyState(pages_, &emptyAdd);
    noResults_ = new DetailNoticeView(pages_);
    listModel_ = new DDayListModel(this);
    auto* holder = new HighlightHolder(this);
    holder->setObjectName(QStringLiteral("ddayHighlight"));
    list_ = new QListView(pages_);
    list_->setObjectName(QStringLiteral("ddayList"));
    list_->setModel(listModel_);
    // The delegate reads the outline from holder->highlight on every paint, so the fade only has
    // to change that state and repaint the viewport.
    list_->setItemDelegate(new DDayListDelegate(listModel_, &holder->highlight, list_));
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(24);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setUniformItemSizes(false);
    list_->setResizeMode(QListView::Adjust);
    // The batched layout lays rows out in steps of 100, so a long list does not hold up the first
    // paint.
    list_->setLayoutMode(QListView::Batched);
    list_->setBatchSize(100);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    list_->viewport()->setAutoFillBackground(false);
    pages_->addWidget(empty_);
    pages_->addWidget(noResults_);
    pages_->addWidget(list_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(rule);
    layout->addWidget(notice_);
    layout->addWidget(pages_, 1);

    highlightFade_ = new QVariantAnimation(this);
    highlightFade_->setDuration(300);
    highlightFade_->setEasingCurve(QEasingCurve::InOutQuad);
    // Each animation step writes the strength into the shared state and repaints the viewport,
    // because the delegate draws the outline with that strength.
    connect(highlightFade_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        holderOf(this)->highlight.strength = value.toReal();
        list_->viewport()->update();
    });
    // After a fade-out, which clears highlightedId_ first, the outlined id is also cleared; after
    // a fade-in the id stays so the outline keeps being drawn.
    connect(highlightFade_, &QVariantAnimation::finished, this, [this] {
        if (!highlightedId_)
            holderOf(this)->highlight.id.reset();
    });

    connect(search_, &ToolbarSearchField::textChanged, this, [this](const QString& text) {
        query_ = text;
        rebuild();
    });
    connect(add_, &QToolButton::clicked, this, &DDayView::presentNew);
    connect(emptyAdd, &QPushButton::clicked, this, &DDayView::presentNew);
    connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
        if (const auto dday = ddayAt(index))
            presentEdit(*dday);
    });
    connect(list_, &QListView::customContextMenuRequested, this, &DDayView::showRowMenu);
    connect(store_, &DDayStoreModel::itemsChanged, this, &DDayView::rebuild);
    connect(store_, &DDayStoreModel::dayTickChanged, this, &DDayView::rebuild);
    connect(store_, &DDayStoreModel::noticeChanged, this, &DDayView::rebuild);
    // Without an app model there are no pending D-Days, so focusPending() returns at once.
    if (model_)
        connect(model_, &AppModel::pendingDDayItemIdChanged, this, &DDayView::focusPending);
    rebuild();
}

DDayView::Page DDayView::page() const
{
    if (pages_->currentWidget() == empty_)
        return Page::empty;
    if (pages_->currentWidget() == noResults_)
        return Page::noResults;
    return Page::list;
}

DDayAddSheet* DDayView::sheet() const
{
    return sheet_.data();
}

QMessageBox* DDayView::deleteDialog() const
{
    return deleteDialog_.data();
}

QString DDayView::subtitleText() const
{
    return subtitle_->text();
}

QStringList DDayView::rowKeys() const
{
    return listModel_->keys();
}

QLabel* DDayView::noticeLabel() const
{
    return notice_->label();
}

void DDayView::rebuild()
{
    // The time is read once, so the subtitle and the list are built for the same moment.
    const Timestamp now = store_->now();
    const Calendar& calendar = store_->calendar();
    const std::vector<DDay>& items = store_->items();
    subtitle_->setText(qString(DDayScreen::subtitle(store_->nextUpcoming(), now, calendar)));
    notice_->showNotice(store_->notice());

    // The page before the rebuild is kept so a switch to the list from the empty or no-results
    // page can try to focus a pending D-Day.
    const Page before = page();
    if (items.empty()) {
        // The list model is emptied on the empty and no-results pages as well, so entries are
        // never kept for a list that is hidden.
        listModel_->setDDays({}, now, calendar);
        pages_->setCurrentWidget(empty_);
        return;
    }
    const std::string query = query_.toStdString();
    const std::vector<DDay> shown = DDayScreen::filtered(items, query);
    if (shown.empty()) {
        listModel_->setDDays({}, now, calendar);
        // The query is trimmed before it is put into the no-results title, so spaces around the
        // search text do not show up in it.
        const std::string trimmed(trimHorizontalSpace(query));
        noResults_->show(DetailPlaceholder{"magnifyingglass",
                                           localizedFormat("\u201C%@\u201D에 대한 결과 없음", trimmed),
                                           localized("검색어를 확인하거나 다른 검색어로 찾아보세요.")});
        pages_->setCurrentWidget(noResults_);
        return;
    }
    listModel_->setDDays(shown, now, calendar);
    pages_->setCurrentWidget(list_);
    // A D-Day a reminder click asked for may be on the list now.
    if (before != Page::list || (model_ && model_->pendingDDayItemId()))
        focusPending();
}

void DDayView::focusPending()
{
    // Only works while the list page is on show; otherwise the id stays pending for a later
    // rebuild or show.
    if (!model_ || !model_->pendingDDayItemId() || page() != Page::list)
        return;
    const std::string id = *model_->pendingDDayItemId();
    // The key is looked up in the same filtered list the model shows, so a D-Day hidden by the
    // search is not found and stays pending.
    const auto key = DDayScreen::focusKey(DDayScreen::filtered(store_->items(), query_.toStdString()), id,
                                          store_->now(), store_->calendar());
    if (!key)
        return; // stays pending until the list shows it
    const int row = listModel_->rowOfKey(qString(*key));
    if (row < 0)
        return;
    highlightedId_ = id;
    holderOf(this)->highlight.id = id;
    // Clearing the pending id happens only after the row is found, so an id whose D-Day is not yet
    // listed gets another try on the next rebuild.
    model_->setPendingDDayItemId(std::nullopt);
    // The scroll waits for the next event-loop turn so the batched list has laid out its rows; the
    // row is looked up again by key because a rebuild in between can move it.
    QTimer::singleShot(0, this, [this, key = qString(*key)] {
        const int current = listModel_->rowOfKey(key);
        if (current >= 0)
            list_->scrollTo(listModel_->index(current), QAbstractItemView::PositionAtCenter);
    });
    highlightFade_->stop();
    // The fade starts from the current strength, so a new focus during a fade continues from where
    // the outline is rather than jumping.
    highlightFade_->setStartValue(holderOf(this)->highlight.strength);
    highlightFade_->setEndValue(1.0);
    highlightFade_->start();
    // After highlightMs the outline fades out again, unless a later focus has put its own id into
    // highlightedId_ in the meantime.
    QTimer::singleShot(highlightMs, this, [this, id] {
        // A later focus on another D-Day keeps its own outline.
        if (highlightedId_ != id)
            return;
        highlightedId_.reset();
        highlightFade_->stop();
        highlightFade_->setStartValue(holderOf(this)->highlight.strength);
        highlightFade_->setEndValue(0.0);
        highlightFade_->start();
    });
}

std::optional<DDay> DDayView::ddayAt(const QModelIndex& index) const
{
    if (!index.isValid())
        return std::nullopt;
    const DDayListEntry& entry = listModel_->entry(index.row());
    // The card and the rows each carry a D-Day and can be edited or deleted; section headers
    // cannot.
    if (entry.kind == DDayListEntry::Kind::header)
        return std::nullopt;
    return entry.dday;
}

void DDayView::showRowMenu(const QPoint& position)
{
    const auto dday = ddayAt(list_->indexAt(position));
    if (!dday)
        return;
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor ink = palette().color(QPalette::WindowText);
    QAction* edit = menu->addAction(QIcon(SymbolIcons::pixmap("pencil", 14, ink, devicePixelRatioF())), localizedText("편집"));
    QAction* remove = menu->addAction(QIcon(SymbolIcons::pixmap("trash", 14, ink, devicePixelRatioF())), localizedText("삭제"));
    // The menu actions hold copies of the D-Day, so they still work if the list is rebuilt while
    // the menu is open.
    connect(edit, &QAction::triggered, this, [this, dday = *dday] { presentEdit(dday); });
    connect(remove, &QAction::triggered, this, [this, dday = *dday] { confirmDelete(dday); });
    menu->popup(list_->viewport()->mapToGlobal(position));
}

void DDayView::openSheet(DDayAddSheet* sheet)
{
    sheet_ = sheet;
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // A draft that arrived while an edit sheet was open is opened only once that sheet has
    // finished, on the next event-loop turn.
    connect(sheet, &QDialog::finished, this, [this] {
        if (auto draft = std::exchange(waitingDraft_, std::nullopt))
            QTimer::singleShot(0, this, [this, draft = std::move(*draft)] { presentDraft(draft); });
    });
    sheet->open();
}

void DDayView::presentNew()
{
    // Only one sheet at a time: a second add or edit request while a sheet is open is ignored.
    if (sheet_)
        return;
    openSheet(new DDayAddSheet(store_, std::nullopt, std::nullopt, this));
}

void DDayView::presentEdit(const DDay& dday)
{
    if (sheet_)
        return;
    openSheet(new DDayAddSheet(store_, std::nullopt, dday, this));
}

void DDayView::presentDraft(const MessageDraft& draft)
{
    if (sheet_) {
        // An edit in progress is not interrupted: the draft waits in waitingDraft_, and a later
        // draft that arrives while it waits replaces it.
        if (sheet_->mode() == DDayAddSheet::Mode::edit) {
            waitingDraft_ = draft;
            return;
        }
        // The new-D-Day sheet (or an older draft) gives way to the draft.
        DDayAddSheet* previous = sheet_;
        sheet_ = nullptr;
        // The old sheet is disconnected before it is rejected, so its finished handler does not
        // open a waiting draft alongside the new sheet.
        previous->disconnect(this);
        previous->reject();
    }
    openSheet(new DDayAddSheet(store_, draft, std::nullopt, this));
}

void DDayView::confirmDelete(const DDay& dday)
{
    // Only one delete question at a time; deleteDialog_ is checked because the window-modal box
    // still lets this method run again.
    if (deleteDialog_)
        return;
    const Confirmation question = confirmation(this, QMessageBox::Warning, localizedText("디데이 삭제"),
                                               qString(DDayScreen::deleteQuestion(dday.title)), localizedText("삭제"),
                                               localizedText("취소"));
    QMessageBox* box = question.box;
    box->setObjectName(QStringLiteral("ddayDelete"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    QPushButton* remove = question.act;
    remove->setObjectName(QStringLiteral("confirmDelete"));
    question.safe->setObjectName(QStringLiteral("cancelDelete"));
    connect(box, &QMessageBox::buttonClicked, this, [this, remove, dday](QAbstractButton* clicked) {
        // Only the delete button removes the D-Day; the store's itemsChanged signal then rebuilds
        // the list.
        if (clicked == remove)
            store_->remove(dday);
    });
    deleteDialog_ = box;
    box->open();
}

void DDayView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Dates and labels are relative to today; the list was built when it last changed.
    rebuild();
    // Runs even when rebuild() did not change the page, so a D-Day that was asked for while the
    // screen was hidden is found once it is shown.
    focusPending();
}

} // namespace pelimo
