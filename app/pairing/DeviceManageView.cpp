/*
 * Shows a fixed-size, window-modal dialog that lists the store's paired devices and has buttons
 * that open the issuer and joiner sheets. The constructor lays out a header, a scrolling list and
 * a button bar, and it connects the store's list and error signals to renderList, which rebuilds
 * every row from scratch. Showing the dialog starts an asynchronous load tagged with a showing
 * number, and a non-spontaneous hide bumps that number so a late result is ignored. Each sheet is
 * held in a QPointer and exists at most once at a time. Unlinking goes through a self-deleting
 * confirmation box before the store is asked.
 */
#include "app/pairing/DeviceManageView.h"

#include "app/common/Confirmation.h"
#include "app/common/LayoutItems.h"
#include "app/common/QtText.h"
#include "app/inbox/InboxPainting.h"
#include "app/model/AppModel.h"
#include "app/pairing/DevicePairIssuerSheet.h"
#include "app/pairing/DevicePairJoinerSheet.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/sheets/SheetParts.h"
#include "core/calendar/Calendar.h"
#include "core/pairing/DevicePairingFlow.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QShowEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>

namespace pelimo {

namespace {

} // namespace

// model_ is held by reference and store_ by plain pointer, so both must outlive the dialog.
DeviceManageView::DeviceManageView(AppModel& model, DevicePairingStore* store, QWidget* parent)
    : QDialog(parent)
    , model_(model)
    , store_(store)
    , list_(nullptr)
{
    setObjectName(QStringLiteral("deviceManageView"));
    setWindowTitle(localizedText("기기 관리"));
    // Window-modal: it blocks input to its parent window only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    // Square at sheetSide by sheetSide (460 by 460), so a long list scrolls inside instead of
    // growing the dialog.
    setFixedSize(sheetSide, sheetSide);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(20, 20, 20, 20);
    headerColumn->setSpacing(4);
    headerColumn->addWidget(SheetParts::label(localizedText("기기 관리"), 15, QFont::DemiBold, header));
    auto* note = SheetParts::caption(
        localizedText("같은 사람의 기기로 등록된 목록입니다. 연결은 두 기기를 같은 자리에서 함께 조작할 때만 완료됩니다."), 11.5, header);
    headerColumn->addWidget(note);
    column->addWidget(header);
    column->addWidget(SheetParts::divider(this));

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("deviceList"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto* listBody = new QWidget(scroll);
    auto* listColumn = new QVBoxLayout(listBody);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(0);
    // list_ is the only part rebuilt later. The stretch added after it keeps a short list at the
    // top rather than spread over the height.
    list_ = new QVBoxLayout;
    list_->setSpacing(0);
    listColumn->addLayout(list_);
    listColumn->addStretch(1);
    scroll->setWidget(listBody);
    column->addWidget(scroll, 1);

    column->addWidget(SheetParts::divider(this));
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(10);
    auto* add = SheetParts::prominentButton(localizedText("다른 기기 추가"), bar);
    add->setObjectName(QStringLiteral("addDeviceButton"));
    // Every bar button has autoDefault off, so focus alone never makes one of them the button that
    // Return presses.
    add->setAutoDefault(false);
    auto* join = new QPushButton(localizedText("기존 기기에 연결"), bar);
    join->setObjectName(QStringLiteral("joinButton"));
    join->setFont(InboxPainting::font(12.5));
    join->setAutoDefault(false);
    auto* close = new QPushButton(localizedText("닫기"), bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFont(InboxPainting::font(12.5));
    close->setAutoDefault(false);
    row->addWidget(add);
    row->addWidget(join);
    row->addStretch(1);
    row->addWidget(close);
    column->addWidget(bar);

    connect(add, &QPushButton::clicked, this, &DeviceManageView::openIssuer);
    connect(join, &QPushButton::clicked, this, &DeviceManageView::openJoiner);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A changed list and a changed error both rebuild the whole list, so the rows and the error
    // label match the store as it stands after either signal.
    connect(store_, &DevicePairingStore::devicesChanged, this, &DeviceManageView::renderList);
    connect(store_, &DevicePairingStore::listErrorChanged, this, &DeviceManageView::renderList);
    // The first render uses whatever the store already holds, before any load started by showing.
    renderList();
}

void DeviceManageView::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // shown_ makes repeated show events without a real hide start only one load.
    if (shown_)
        return;
    shown_ = true;
    // Each showing gets a new number, and the load carries it so a later hide or showing can
    // invalidate it.
    loadOnShow(++showing_);
}

void DeviceManageView::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // A spontaneous hide comes from the window system, for example minimizing. The dialog is still
    // open, so the running load keeps its showing, and the restore that follows finds shown_ still
    // set and does not reload.
    if (event->spontaneous())
        return;
    shown_ = false;
    ++showing_; // the load of this showing ends here
}

QCoro::Task<> DeviceManageView::loadOnShow(quint64 showing)
{
    QPointer<DeviceManageView> self(this);
    auto loading = store_->loadDevices();
    co_await loading;
    // Example: a show sets showing_ to 1 and starts this load; a hide makes it 2 and the next show
    // makes it 3 with its own load. When the first load ends, 1 differs from 3, so it stops
    // without touching the model.
    if (!self || showing != showing_)
        co_return;
    // Asked for once, after the list has loaded (or failed to).
    if (model_.deviceIssueOpenOnAppear()) {
        // The flag is cleared first, so only the first load to finish after it was set opens the
        // sheet.
        model_.setDeviceIssueOpenOnAppear(false);
        openIssuer();
    }
}

void DeviceManageView::openIssuer()
{
    // A new code is started on every call, even with the sheet already open. The open sheet
    // re-renders from the store's issuer change instead of a second sheet being made.
    store_->startIssuing();
    if (issuer_)
        return;
    issuer_ = new DevicePairIssuerSheet(store_, this);
    issuer_->setAttribute(Qt::WA_DeleteOnClose);
    // Clearing issuer_ on finished lets the next call build a fresh sheet, since this one deletes
    // itself once closed.
    connect(issuer_, &QDialog::finished, this, [this] { issuer_ = nullptr; });
    issuer_->open();
}

void DeviceManageView::openJoiner()
{
    // A request still being followed is shown as it stands; anything else starts from an empty
    // code.
    if (!store_->joinerPolling())
        store_->resetJoiner();
    // An already open joiner sheet is left as it is and only reflects the store's joiner state.
    if (joiner_)
        return;
    joiner_ = new DevicePairJoinerSheet(store_, this);
    joiner_->setAttribute(Qt::WA_DeleteOnClose);
    connect(joiner_, &QDialog::finished, this, [this] { joiner_ = nullptr; });
    joiner_->open();
}

void DeviceManageView::renderList()
{
    // Every call starts from an empty list layout, and rows are never updated in place.
    clearLayout(*list_);
    const auto& devices = store_->devices();
    // A load error sits above whatever follows, so it can appear together with the rows or with
    // the empty state.
    if (const auto& error = store_->listError()) {
        auto* text = SheetParts::label(qString(*error), 12, QFont::Normal, this);
        text->setObjectName(QStringLiteral("listError"));
        text->setWordWrap(true);
        text->setContentsMargins(20, 20, 20, 20);
        QPalette colours = text->palette();
        colours.setColor(QPalette::WindowText, SheetParts::red());
        text->setPalette(colours);
        list_->addWidget(text);
    }
    // Fewer than two devices shows the empty state instead of rows. With exactly one device,
    // nothing is listed and no unlink button exists.
    if (devices.size() < 2) {
        auto* emptyState = new QWidget(this);
        emptyState->setObjectName(QStringLiteral("emptyState"));
        auto* column = new QVBoxLayout(emptyState);
        column->setContentsMargins(20, 20, 20, 20);
        column->setSpacing(8);
        column->addWidget(SheetParts::label(localizedText("아직 연결된 기기가 없습니다."), 13, QFont::Medium, emptyState));
        column->addWidget(SheetParts::caption(localizedText("다른 기기를 연결하면 여기에 함께 표시됩니다."), 12, emptyState));
        list_->addWidget(emptyState);
        return;
    }
    // The calendar and the time are read once per render, so every registration line is phrased
    // against the same moment and changes only on the next render.
    const Calendar calendar = Calendar::system();
    const Timestamp now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    for (const PairedDevice& device : devices) {
        auto* entry = new QWidget(this);
        entry->setObjectName(QStringLiteral("deviceRow"));
        auto* entryColumn = new QVBoxLayout(entry);
        entryColumn->setContentsMargins(0, 0, 0, 0);
        entryColumn->setSpacing(0);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(20, 10, 20, 10);
        row->setSpacing(12);
        auto* symbol = SheetParts::symbol(DevicePairingFlow::platformSymbol(device.platform), 16, QColor(), entry);
        symbol->setFixedWidth(22);
        row->addWidget(symbol);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* name = SheetParts::label(shownText(DevicePairingFlow::listName(device)), 13, QFont::Medium, entry);
        name->setObjectName(QStringLiteral("deviceName"));
        texts->addWidget(name);
        auto* line = SheetParts::caption(qString(DevicePairingFlow::registrationLine(device, now, calendar)), 11.5, entry);
        line->setWordWrap(false);
        line->setObjectName(QStringLiteral("registrationLine"));
        texts->addWidget(line);
        row->addLayout(texts, 1);
        auto* unlink = SheetParts::destructiveButton(localizedText("연결 해제"), entry);
        unlink->setObjectName(QStringLiteral("unlinkButton"));
        unlink->setAutoDefault(false);
        // The device is captured by value, because the row and the list it came from can be
        // rebuilt before the click.
        connect(unlink, &QPushButton::clicked, this, [this, device] { confirmUnlink(device); });
        row->addWidget(unlink);
        entryColumn->addLayout(row);
        auto* ruleRow = new QHBoxLayout;
        ruleRow->setContentsMargins(20, 0, 0, 0);
        ruleRow->addWidget(SheetParts::divider(entry));
        entryColumn->addLayout(ruleRow);
        list_->addWidget(entry);
    }
}

void DeviceManageView::confirmUnlink(const PairedDevice& device)
{
    const Confirmation question =
        confirmation(this, QMessageBox::Warning, localizedText("연결을 해제할까요?"), localizedText("연결을 해제할까요?"),
                     qString(DevicePairingFlow::unlinkQuestion(DevicePairingFlow::listName(device))),
                     localizedText("연결 해제"), localizedText("취소"));
    QMessageBox* box = question.box;
    box->setObjectName(QStringLiteral("unlinkConfirmation"));
    QPushButton* confirm = question.act;
    confirm->setObjectName(QStringLiteral("confirmUnlink"));
    // The box deletes itself when closed, whichever button closed it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm, device](QAbstractButton* clicked) {
        // Any button other than the confirm one, such as cancel, leaves the device as it is.
        if (clicked != confirm)
            return;
        store_->unlink(device);
        Q_EMIT unlinkStarted();
    });
    box->open();
}

} // namespace pelimo
