/*
 * Shows a channel's members with a search field, a member count, an invitation button, and a
 * selection mode that ends in a message to the chosen members. Selection changes are not applied
 * here: toggleSelecting, toggle and selectAll send the new state through the actions, and the view
 * changes only when setSelection is called back with it. A mouse or keyboard click on a row goes
 * through MemberListView to rowClicked, which opens the release menu over a badge, toggles the
 * member while choosing, or opens a MemberPopover. Release decisions and the popover's save and
 * removal run as coroutines that check the widget still exists when they finish.
 */
#include "app/consolescreens/MembersView.h"

#include "app/common/Confirmation.h"
#include "app/common/QtText.h"
#include "app/common/ScreenFit.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/consolescreens/InvitationCard.h"
#include "app/consolescreens/MembersModel.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "app/style/Theme.h"
#include "core/console/MyChannelLogic.h"
#include "core/consolescreens/ConsoleScreenRules.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// Row clicks with their position (the release badge opens its menu, the rest of the row acts).
// From the keyboard, Return or Space on the current row acts as a click on the row, and the menu
// key (or Shift+F10) as a click on its badge.
class MemberListView : public QListView {
public:
    using QListView::QListView;
    // Set by MembersView; while it is unset, keys and clicks get the plain list view's handling.
    std::function<void(const QModelIndex&, const QPoint&)> onClick;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        // Only unmodified keys count, so Shift+Space and similar keys keep the list's default
        // handling.
        const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
        const QModelIndex index = currentIndex();
        if (activates && event->modifiers() == Qt::NoModifier && index.isValid() && onClick) {
            const QRect row = visualRect(index);
            // A point a third of the way across the row, away from the badge at its right end, so
            // rowClicked treats it as a click on the row itself.
            onClick(index, QPoint(row.left() + row.width() / 3, row.center().y()));
            return;
        }
        QListView::keyPressEvent(event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override
    {
        const QModelIndex index = currentIndex();
        if (event->reason() == QContextMenuEvent::Keyboard && index.isValid() && onClick) {
            // The badge's centre: rowClicked opens the release menu there when the row has a
            // request outside choosing mode, and otherwise treats it as a row click.
            onClick(index, MemberDelegate::badgeRect(visualRect(index)).center().toPoint());
            return;
        }
        QListView::contextMenuEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The default handling runs first; then only a left-button release over a row counts as a
        // click, at the release position.
        QListView::mouseReleaseEvent(event);
        if (event->button() != Qt::LeftButton)
            return;
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && onClick)
            onClick(index, event->position().toPoint());
    }
};

} // namespace

MembersView::MembersView(ConsoleActions* actions, AvatarImages* avatars, QWidget* parent)
    : QWidget(parent)
    , actions_(actions)
    , avatars_(avatars)
{
    setObjectName(QStringLiteral("membersView"));
    // Both are children of the view, so Qt deletes them with it.
    model_ = new MembersModel(this);
    delegate_ = new MemberDelegate(avatars, this);

    // ---- header: search, count, invitation, selection
    auto* header = new QWidget(this);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 12);
    headerLayout->setSpacing(8);
    search_ = new QLineEdit(header);
    search_->setObjectName(QStringLiteral("membersSearch"));
    search_->setPlaceholderText(QStringLiteral("이름·아이디 검색"));
    search_->setFont(InboxPainting::font(13));
    search_->setClearButtonEnabled(true);
    auto* magnifier = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    Theme::follow(search_, [this, magnifier] {
        magnifier->setIcon(SymbolIcons::icon("magnifyingglass", InboxPainting::secondary(search_->palette())));
    });
    headerLayout->addWidget(search_, 1);
    count_ = ConsoleParts::plainLabel(QString(), 11.5, QFont::Normal, header);
    count_->setObjectName(QStringLiteral("membersCount"));
    InboxPainting::makeSecondary(count_);
    headerLayout->addWidget(count_);
    invite_ = new QPushButton(QStringLiteral("초대장"), header);
    invite_->setObjectName(QStringLiteral("membersInvite"));
    invite_->setFont(InboxPainting::font(12));
    Theme::follow(invite_, [this] {
        invite_->setIcon(SymbolIcons::icon("envelope", invite_->palette().color(QPalette::ButtonText)));
    });
    // Stays disabled until setChannel supplies a channel, because the invitation card is drawn
    // from it.
    invite_->setEnabled(false);
    headerLayout->addWidget(invite_);
    select_ = new QPushButton(QStringLiteral("선택"), header);
    select_->setObjectName(QStringLiteral("membersSelect"));
    select_->setFont(InboxPainting::font(12));
    headerLayout->addWidget(select_);

    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    InboxPainting::makeSeparator(divider);

    error_ = ConsoleParts::plainLabel(QString(), 12, QFont::Normal, this);
    error_->setObjectName(QStringLiteral("membersError"));
    error_->setWordWrap(true);
    error_->setContentsMargins(14, 6, 14, 0);
    QPalette errorPalette = error_->palette();
    errorPalette.setColor(QPalette::WindowText, ConsoleParts::red());
    error_->setPalette(errorPalette);
    error_->hide();

    // ---- content: the list or the empty state
    content_ = new QStackedWidget(this);
    auto* list = new MemberListView(content_);
    list_ = list;
    list_->setObjectName(QStringLiteral("membersList"));
    list_->setModel(model_);
    list_->setItemDelegate(delegate_);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->verticalScrollBar()->setSingleStep(14);
    // Every click and key activation on the list ends up in rowClicked.
    list->onClick = [this](const QModelIndex& index, const QPoint& position) { rowClicked(index, position); };
    empty_ = new EmptyState("person.2", QStringLiteral("구성원이 없습니다"),
                            QStringLiteral("채널 설정의 구독 코드를 공유해 초대하세요."), content_);
    empty_->setObjectName(QStringLiteral("membersEmpty"));
    content_->addWidget(list_);
    content_->addWidget(empty_);

    // ---- selection bar
    selectionBar_ = new QWidget(this);
    selectionBar_->setObjectName(QStringLiteral("membersSelectionBar"));
    selectionBar_->setAutoFillBackground(true);
    // Its own role: the window's detail area paints with another one, which children inherit.
    selectionBar_->setBackgroundRole(QPalette::Window);
    QPalette barPalette = selectionBar_->palette();
    // Black at 217 of 255 alpha, a mostly opaque bar for the white text.
    barPalette.setColor(QPalette::Window, QColor(0, 0, 0, 217));
    barPalette.setColor(QPalette::WindowText, Qt::white);
    selectionBar_->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(selectionBar_);
    barLayout->setContentsMargins(14, 9, 14, 9);
    selectedCount_ = ConsoleParts::plainLabel(QString(), 12, QFont::Bold, selectionBar_);
    selectedCount_->setObjectName(QStringLiteral("membersSelected"));
    barLayout->addWidget(selectedCount_);
    selectAll_ = new QPushButton(QStringLiteral("전체 선택"), selectionBar_);
    selectAll_->setObjectName(QStringLiteral("membersSelectAll"));
    selectAll_->setFlat(true);
    selectAll_->setFont(InboxPainting::font(11.5));
    selectAll_->setStyleSheet(QStringLiteral("QPushButton { color: rgba(255,255,255,204); border: none; padding: 2px 6px; }"));
    barLayout->addWidget(selectAll_);
    barLayout->addStretch(1);
    send_ = ConsoleParts::accentButton(QStringLiteral("이 사람들에게 보내기"), "paperplane.fill", selectionBar_);
    send_->setObjectName(QStringLiteral("membersSend"));
    send_->setFont(InboxPainting::font(12));
    barLayout->addWidget(send_);
    selectionBar_->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(divider);
    layout->addWidget(error_);
    layout->addWidget(content_, 1);
    layout->addWidget(selectionBar_);

    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // The model filters first, so updateContent sees the new row count and can switch to the
        // empty state.
        model_->setQuery(text);
        updateContent();
    });
    connect(invite_, &QPushButton::clicked, this, &MembersView::openInvitation);
    connect(select_, &QPushButton::clicked, this, &MembersView::toggleSelecting);
    connect(selectAll_, &QPushButton::clicked, this, &MembersView::selectAll);
    connect(send_, &QPushButton::clicked, this, &MembersView::sendToSelected);
    updateContent();
}

void MembersView::setMembers(std::vector<ConsoleSubscriber> members, bool truncated)
{
    // truncated_ only affects the count text, which updateContent rebuilds next.
    truncated_ = truncated;
    model_->setMembers(std::move(members));
    updateContent();
}

void MembersView::setReleaseRequests(std::vector<ReleaseRequest> requests)
{
    // No updateContent here: requests only change how rows are drawn, and the model signals that
    // itself.
    model_->setReleaseRequests(std::move(requests));
}

void MembersView::setSelection(bool selecting, std::set<std::string> selected)
{
    model_->setSelection(selecting, std::move(selected));
    updateContent();
}

void MembersView::setChannel(std::optional<ConsoleAppDetail> channel)
{
    channel_ = std::move(channel);
    invite_->setEnabled(channel_.has_value());
}

void MembersView::setErrorText(const QString& text)
{
    // An empty text hides the line, so setErrorText(QString()) clears it.
    error_->setText(text);
    error_->setVisible(!text.isEmpty());
}

void MembersView::updateContent()
{
    // Counts all members, not only the rows the search keeps.
    count_->setText(qString(ConsoleScreenRules::memberCountText(std::int64_t(model_->members().size()), truncated_)));
    // The empty state also shows when the search matches nobody, because it follows the filtered
    // row count.
    content_->setCurrentWidget(model_->rowCount() == 0 ? empty_ : static_cast<QWidget*>(list_));
    const bool selecting = model_->selecting();
    select_->setText(selecting ? QStringLiteral("완료") : QStringLiteral("선택"));
    selectionBar_->setVisible(selecting);
    selectedCount_->setText(qString(ConsoleScreenRules::selectedCountText(std::int64_t(model_->selected().size()))));
    // Sending needs at least one chosen member.
    send_->setEnabled(!model_->selected().empty());
}

void MembersView::toggleSelecting()
{
    const bool selecting = !model_->selecting();
    // The mode flips only when the actions report back through setSelection; leaving the mode also
    // asks for an empty selection, so no choice carries over to the next time.
    if (actions_ && actions_->setSelecting)
        actions_->setSelecting(selecting);
    if (!selecting && actions_ && actions_->setSelected)
        actions_->setSelected({});
}

void MembersView::toggle(const ConsoleSubscriber& member)
{
    auto selected = model_->selected();
    // erase returns how many ids it removed, so a member who is already chosen is removed, and any
    // other member is added.
    if (!selected.erase(member.subscriptionId))
        selected.insert(member.subscriptionId);
    if (actions_ && actions_->setSelected)
        actions_->setSelected(std::move(selected));
}

void MembersView::selectAll()
{
    // Replaces the selection with exactly the members the search shows.
    if (actions_ && actions_->setSelected)
        actions_->setSelected(model_->filteredIds());
}

void MembersView::sendToSelected()
{
    // The full member list is passed, not only the rows the search keeps.
    const std::vector<std::string> ids(model_->selected().begin(), model_->selected().end());
    if (actions_ && actions_->compose)
        actions_->compose(ConsoleScreenRules::selectedMembers(model_->members(), ids));
}

void MembersView::rowClicked(const QModelIndex& index, const QPoint& position)
{
    const int row = index.row();
    const QRect rect = list_->visualRect(index);
    // The badge takes the click only outside choosing mode and only when the row has a release
    // request, with its area widened by 4 pixels on each side; while choosing, a click anywhere on
    // the row toggles the member.
    if (!model_->selecting() && model_->releaseRequestAt(row)
        && MemberDelegate::badgeRect(rect).adjusted(-4, -4, 4, 4).contains(position)) {
        // The menu opens at the badge's bottom-left corner, mapped from viewport coordinates to
        // the screen.
        showReleaseMenu(row, list_->viewport()->mapToGlobal(MemberDelegate::badgeRect(rect).bottomLeft().toPoint()));
        return;
    }
    if (model_->selecting())
        toggle(model_->memberAt(row));
    else
        openPopover(row);
}

void MembersView::showReleaseMenu(int row, const QPoint& globalPosition)
{
    const auto request = model_->releaseRequestAt(row);
    if (!request)
        return;
    QMenu menu(this);
    auto* approve = menu.addAction(QStringLiteral("해제 승인"));
    auto* dismiss = menu.addAction(QStringLiteral("기각"));
    // One request at a time per release request: a second click would fail after the first succeeded.
    const bool running = releasesInFlight_.contains(request->id);
    approve->setEnabled(!running);
    dismiss->setEnabled(!running);
    // exec blocks until the user picks an item or dismisses the menu; a dismissed menu returns
    // null, which matches neither action.
    QAction* chosen = menu.exec(globalPosition);
    if (chosen == approve)
        runRelease(*request, true);
    else if (chosen == dismiss)
        runRelease(*request, false);
}

void MembersView::runRelease(ReleaseRequest request, bool approve)
{
    // A request that is already running is not started again, whatever state the menu showed.
    if (!actions_ || releasesInFlight_.contains(request.id))
        return;
    // A reference to the chosen callback in actions_; passing it to the coroutine's by-value
    // parameter below copies it into the coroutine frame.
    auto& action = approve ? actions_->approveRelease : actions_->dismissRelease;
    if (!action)
        return;
    releasesInFlight_.insert(request.id);
    // The coroutine takes its state as parameters rather than captures: parameters are copied into
    // the coroutine frame, while captures would live in the lambda object, which is destroyed at
    // the end of this full expression while the task may still be suspended.
    [](QPointer<MembersView> view, std::function<QCoro::Task<ActionResult>(ReleaseRequest)> run,
       ReleaseRequest request) -> QCoro::Task<> {
        auto running = run(request);
        const ActionResult failure = co_await running;
        // The view may have been destroyed while the action ran; the QPointer is then null and
        // nothing more is touched.
        if (!view)
            co_return;
        // Cleared on success and failure alike, so the menu enables its actions again; a failure's
        // text goes to the view's error line.
        view->releasesInFlight_.erase(request.id);
        if (failure)
            view->setErrorText(QString::fromStdString(*failure));
    }(this, action, std::move(request));
}

void MembersView::openPopover(int row)
{
    if (row < 0 || row >= model_->rowCount())
        return;
    // Only one popover exists at a time: the previous one is closed, and its delete-on-close
    // attribute schedules its deletion.
    if (popover_)
        popover_->close();
    auto* popover = new MemberPopover(model_->memberAt(row), actions_, avatars_, this);
    popover_ = popover;
    // Under the row at its right end, or over it where the screen has no room below.
    const QRect rect = list_->visualRect(model_->index(row));
    // The anchor covers the row's right part: as wide as the popover, ending 8 pixels before the
    // row's right edge, and reaching 2 pixels above and below the row. ScreenFit picks a position
    // around it.
    const QRect anchor(list_->viewport()->mapToGlobal(QPoint(rect.right() - popover->width() - 8, rect.top() - 2)),
                       QSize(popover->width(), rect.height() + 4));
    popover->move(ScreenFit::popupPosition(anchor, popover->size(), ScreenFit::availableGeometry(this)));
    popover->show();
    // Typing goes straight into the name field.
    popover->nameField()->setFocus();
}

void MembersView::openInvitation()
{
    if (!channel_)
        return;
    // Parented to the top-level window and deleted when closed; open() shows it window-modal and
    // returns at once, and invitation_ points at the latest sheet.
    auto* sheet = new InvitationSheet(*channel_, avatars_, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    invitation_ = sheet;
    sheet->open();
}

// ---- member popover

MemberPopover::MemberPopover(ConsoleSubscriber member, ConsoleActions* actions, AvatarImages* avatars, QWidget* parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint)
    , member_(std::move(member))
    , actions_(actions)
{
    // The Popup flag makes a click outside close it, and delete-on-close means each opening builds
    // a new popover; with a translucent background, paintEvent draws its own rounded panel.
    setObjectName(QStringLiteral("memberPopover"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedWidth(280);
    // The default confirmation is a warning box; it can be replaced, and while it is unset the
    // remove button does nothing.
    confirmRemoval = [](QWidget* parent) {
        return confirmation(parent, QMessageBox::Warning, QStringLiteral("이 구성원을 내보낼까요?"),
                            QStringLiteral("이 구성원을 내보낼까요?"),
                            QStringLiteral("구성원에게 해제 사실이 알림으로 전달되고, 이후에는 알림을 받지 않습니다."),
                            QStringLiteral("내보내기"), QStringLiteral("취소"))
            .exec();
    };

    const QString shown = shownText(MyChannelLogic::memberDisplayName(member_));
    auto* avatar = new QLabel(this);
    avatar->setFixedSize(30, 30);
    {
        // The pixmap matches the screen's pixel density so the 30-pixel avatar stays sharp; it is
        // painted once, when the popover is built.
        QPixmap pixmap(QSize(30, 30) * devicePixelRatioF());
        pixmap.setDevicePixelRatio(devicePixelRatioF());
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        InboxPainting::paintAvatar(painter, QRectF(0, 0, 30, 30), shown.toStdString(), std::nullopt, true, avatars);
        painter.end();
        avatar->setPixmap(pixmap);
    }
    auto* name = ConsoleParts::plainLabel(shown, 13, QFont::Bold, this);
    name->setObjectName(QStringLiteral("popoverName"));
    auto* line = ConsoleParts::plainLabel(QString::fromStdString(ConsoleScreenRules::popoverHeaderLine(member_)), 10.5,
                                          QFont::Normal, this);
    line->setObjectName(QStringLiteral("popoverLine"));
    InboxPainting::makeSecondary(line);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    names->addWidget(name);
    names->addWidget(line);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(avatar);
    header->addLayout(names, 1);

    // An unset name or note starts as an empty field.
    name_ = new QLineEdit(QString::fromStdString(member_.ownerDisplayName.value_or(std::string())), this);
    name_->setObjectName(QStringLiteral("popoverNameField"));
    name_->setPlaceholderText(QStringLiteral("이름 (예: 홍길동 어머니)"));
    note_ = new QLineEdit(QString::fromStdString(member_.ownerNote.value_or(std::string())), this);
    note_->setObjectName(QStringLiteral("popoverNoteField"));
    note_->setPlaceholderText(QStringLiteral("메모 (예: 회비 담당)"));
    for (auto* field : {name_, note_})
        field->setFont(InboxPainting::font(12.5));

    error_ = ConsoleParts::plainLabel(QString(), 11.5, QFont::Normal, this);
    error_->setObjectName(QStringLiteral("popoverError"));
    error_->setWordWrap(true);
    QPalette errorPalette = error_->palette();
    errorPalette.setColor(QPalette::WindowText, ConsoleParts::red());
    error_->setPalette(errorPalette);
    error_->hide();

    message_ = ConsoleParts::accentButton(QStringLiteral("메시지 보내기"), "paperplane.fill", this);
    message_->setObjectName(QStringLiteral("popoverMessage"));
    remove_ = new QPushButton(QStringLiteral("내보내기"), this);
    remove_->setObjectName(QStringLiteral("popoverRemove"));
    QPalette removePalette = remove_->palette();
    removePalette.setColor(QPalette::ButtonText, ConsoleParts::red());
    remove_->setPalette(removePalette);
    save_ = new QPushButton(QStringLiteral("저장"), this);
    save_->setObjectName(QStringLiteral("popoverSave"));
    for (auto* button : {message_, remove_, save_}) {
        button->setFont(InboxPainting::font(11.5));
        button->setAutoDefault(false);
    }
    // The three fit the popover's width only without the style's minimum button width.
    for (auto* button : {remove_, save_})
        button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; }"));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(message_);
    buttons->addWidget(remove_);
    buttons->addStretch(1);
    buttons->addWidget(save_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    layout->addLayout(header);
    layout->addWidget(name_);
    layout->addWidget(note_);
    layout->addWidget(error_);
    layout->addLayout(buttons);

    connect(name_, &QLineEdit::textChanged, this, &MemberPopover::updateButtons);
    connect(note_, &QLineEdit::textChanged, this, &MemberPopover::updateButtons);
    // Return in the name field saves only when the save button is enabled, so it follows the same
    // rules.
    connect(name_, &QLineEdit::returnPressed, this, [this] {
        if (save_->isEnabled())
            save();
    });
    connect(save_, &QPushButton::clicked, this, &MemberPopover::save);
    connect(message_, &QPushButton::clicked, this, &MemberPopover::messageMember);
    connect(remove_, &QPushButton::clicked, this, [this] {
        // Removal needs the confirmation to answer true.
        if (confirmRemoval && confirmRemoval(this))
            remove();
    });
    updateButtons();
    // Sizes the popover to its content before openPopover reads its size for placement.
    adjustSize();
}

void MemberPopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(palette().color(QPalette::Window));
    painter.setPen(QPen(InboxPainting::separator(palette()), 1));
    // The half-pixel inset keeps the 1-pixel outline inside the widget; corners outside the
    // rounded rectangle stay transparent.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}

void MemberPopover::updateButtons()
{
    // Save also needs memberSaveEnabled to accept the typed name and note for this member.
    save_->setEnabled(!busy_ && ConsoleScreenRules::memberSaveEnabled(member_, name_->text().toStdString(),
                                                                      note_->text().toStdString()));
    remove_->setEnabled(!busy_);
    message_->setEnabled(!busy_);
}

void MemberPopover::setBusy(bool busy)
{
    busy_ = busy;
    updateButtons();
}

void MemberPopover::save()
{
    // While a request runs, a second save or removal is ignored; without an update action there is
    // nothing to run.
    if (busy_ || !actions_ || !actions_->updateMember)
        return;
    setBusy(true);
    error_->hide();
    settle(actions_->updateMember(member_, name_->text().toStdString(), note_->text().toStdString()));
}

void MemberPopover::remove()
{
    if (busy_ || !actions_ || !actions_->removeMember)
        return;
    setBusy(true);
    error_->hide();
    settle(actions_->removeMember(member_));
}

void MemberPopover::settle(QCoro::Task<ActionResult> running)
{
    // Same pattern as in runRelease: state is passed as parameters, and the QPointer is checked
    // after the await because the popover may have been closed and deleted meanwhile.
    [](QPointer<MemberPopover> popover, QCoro::Task<ActionResult> running) -> QCoro::Task<> {
        const ActionResult failure = co_await running;
        if (!popover)
            co_return;
        popover->setBusy(false);
        if (failure) {
            // Kept open with what was typed, so nothing is lost.
            popover->error_->setText(QString::fromStdString(*failure));
            popover->error_->show();
            // Resized to make room for the error line.
            popover->adjustSize();
            co_return;
        }
        popover->close();
    }(this, std::move(running));
}

void MemberPopover::messageMember()
{
    // Copied before close(), which schedules the popover's deletion, so the compose call reads
    // nothing from the popover.
    const ConsoleSubscriber member = member_;
    ConsoleActions* actions = actions_;
    close();
    if (actions && actions->compose)
        actions->compose(std::vector<ConsoleSubscriber>{member});
}

} // namespace pelimo
