/*
 * Builds and runs the settings window: a scrolling form of sections filled from the AppModel, its
 * defaults store and the optional parts (login items, pairing, avatars). build() creates the
 * widgets once. The show… methods rebuild the changing parts whenever the model signals. Each show
 * asked for by the program rereads stored values and starts a refresh of subscriptions and then of
 * notification status. Actions go back through the model: unsubscribing through the feed,
 * identifier changes through the identifier editor, whose step drives at most one alert, and
 * device management through the model's open flag, which syncDeviceManage turns into one dialog.
 */
#include "app/settings/SettingsWindow.h"

#include "app/common/Confirmation.h"
#include "app/common/LayoutItems.h"
#include "app/common/QtText.h"
#include "app/common/WindowKeys.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/Theme.h"
#include "app/model/AppModel.h"
#include "app/pairing/DeviceManageView.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/sheets/SheetParts.h"
#include "app/settings/ChannelIdentifierSheet.h"
#include "app/model/ExternalIDEditorModel.h"
#include "app/style/Palette.h"
#include "core/codes/ExternalID.h"
#include "core/device/DeviceStore.h"
#include "core/launch/StartupSettings.h"
#include "core/settings/KeyValueStore.h"
#include "platform/secrets/SecretServiceTokenStore.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <filesystem>

namespace pelimo {

namespace {

// This is the defaults key of the identifier typed in section 5. It is read at build and at each
// show, and written on every user edit.
constexpr const char* myExternalIDKey = "myExternalID";

// A channel's avatar at a fixed size; follows the picture once it has loaded.
class Avatar : public QWidget {
public:
    // Without an AvatarImages nothing is connected. With one, every imageReady, for any channel,
    // repaints this avatar, and painting then draws whatever exists for this channel.
    Avatar(SubscriptionSummary subscription, AvatarImages* images, int side, QWidget* parent)
        : QWidget(parent)
        , subscription_(std::move(subscription))
        , images_(images)
    {
        setFixedSize(side, side);
        if (images_)
            connect(images_, &AvatarImages::imageReady, this, qOverload<>(&QWidget::update));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // images_ is a QPointer, so if the AvatarImages object is destroyed the painter receives
        // null rather than a dangling pointer.
        InboxPainting::paintAvatar(painter, QRectF(rect()), subscription_.applicationName, subscription_.applicationIcon,
                                   false, images_);
    }

private:
    SubscriptionSummary subscription_;
    QPointer<AvatarImages> images_;
};

// A group of the form: a header caption, the rows on a rounded panel, and a footer caption.
struct Section {
    // box is the rounded panel and the parent for the section's row widgets.
    QWidget* box;
    // rows is the panel's layout, where callers add the section's contents.
    QVBoxLayout* rows;
};

// Appends to form, in this order: the heading, a 4-pixel gap, the panel, and then, only for a
// non-empty footer, another 4-pixel gap and the caption. It ends with 18 pixels before the next
// section.
Section addSection(QVBoxLayout* form, QWidget* parent, const QString& header, const QString& footer)
{
    auto* heading = SheetParts::label(header, 11.5, QFont::DemiBold, parent);
    InboxPainting::makeSecondary(heading);
    heading->setContentsMargins(8, 0, 0, 0);
    form->addWidget(heading);
    form->addSpacing(4);
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("settingsGroup"));
    box->setAttribute(Qt::WA_StyledBackground);
    // The panel's colours are read from the application palette each time this function runs. The
    // function is handed to Theme::follow rather than applied once.
    Theme::follow(box, [box] {
        box->setStyleSheet(QStringLiteral("QWidget#settingsGroup { background: %1; border: 1px solid %2; border-radius: 8px; }")
                               .arg(QApplication::palette().color(QPalette::Base).name(),
                                    InboxPainting::separator(QApplication::palette()).name(QColor::HexArgb)));
    });
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(12, 8, 12, 8);
    rows->setSpacing(8);
    form->addWidget(box);
    if (!footer.isEmpty()) {
        form->addSpacing(4);
        auto* note = SheetParts::caption(footer, 11.5, parent);
        note->setContentsMargins(8, 0, 8, 0);
        form->addWidget(note);
    }
    form->addSpacing(18);
    return {box, rows};
}

// Puts the title on the left and the value against the right edge, pushed there by the stretch
// between them.
QHBoxLayout* valueRow(QVBoxLayout* rows, QWidget* parent, const QString& title, QWidget* value)
{
    auto* row = new QHBoxLayout;
    row->addWidget(SheetParts::label(title, 13, QFont::Normal, parent));
    row->addStretch(1);
    row->addWidget(value);
    rows->addLayout(row);
    return row;
}

// A button drawn as a link, in the caption's size.
QPushButton* linkButton(const QString& text, qreal size, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFont(InboxPainting::font(size));
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton { color: %1; border: none; padding: 0; }").arg(Palette::accentDeep().name()));
    return button;
}

// The desktop's own settings of the programs started at login, as found on this system now.
std::optional<std::vector<std::string>> startupSettingsCommand()
{
    // The desktop is named by XDG_CURRENT_DESKTOP. The lookup turns each program name into its
    // full path found through PATH, or none when findExecutable finds nothing. The caller treats
    // no result as "no settings program here".
    return StartupSettings::command(qEnvironmentVariable("XDG_CURRENT_DESKTOP").toStdString(),
                                    [](std::string_view name) -> std::optional<std::string> {
                                        const QString path = QStandardPaths::findExecutable(qString(name));
                                        if (path.isEmpty())
                                            return std::nullopt;
                                        return path.toStdString();
                                    });
}

// Where the device's token is kept, in the user's words.
QString tokenPlace(AppModel& model)
{
    // Only the keyring-backed token store has a fallback file. When that file exists, the text
    // says "file". Any other store, a missing file, or an error while checking (exists with an
    // error_code returns false) gives the keyring text.
    if (const auto* keyring = dynamic_cast<const SecretServiceTokenStore*>(model.services().deviceTokens.get())) {
        std::error_code error;
        if (std::filesystem::exists(keyring->fallbackPath(), error))
            return localizedText("기기 식별자는 이 사용자만 읽을 수 있는 파일에 저장됩니다.");
    }
    return localizedText("기기 식별자는 키링에 저장됩니다.");
}

} // namespace

SettingsWindow::SettingsWindow(Parts parts, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , parts_(parts)
{
    setObjectName(QStringLiteral("settingsWindow"));
    setWindowTitle(localizedText("설정"));
    setFixedSize(windowWidth, windowHeight);
    WindowKeys::install(this);
    build();

    // Parts.model is dereferenced here and throughout without a check, so it must not be null.
    AppModel* model = parts_.model;
    connect(model->overview(), &InboxOverview::subscriptionsChanged, this, &SettingsWindow::showSubscriptions);
    connect(model, &AppModel::notifStatusChanged, this, &SettingsWindow::showNotificationStatus);
    connect(model->feed(), &InboxFeedController::unsubscribeErrorChanged, this, &SettingsWindow::showUnsubscribeError);
    connect(model, &AppModel::deviceManageOpenChanged, this, &SettingsWindow::syncDeviceManage);
    connect(&model->idEditor(), &ExternalIDEditorModel::stepChanged, this, &SettingsWindow::showIdentifierAlert);
    // An approval given elsewhere (the desktop's autostart settings) shows when the user returns.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        // The login item is reread only while the window is visible. A hidden window rereads it in
        // showEvent instead.
        if (state == Qt::ApplicationActive && isVisible())
            readLoginItem();
    });
}

SettingsWindow::~SettingsWindow() = default;

// show() alone does not bring an already open window to the front; raise() and activateWindow() do
// that.
void SettingsWindow::present()
{
    show();
    raise();
    activateWindow();
}

void SettingsWindow::build()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // A resizable widget takes the viewport's width, so with the horizontal bar off, the form is
    // fitted to the fixed window width.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a Tab stop of its own: Tab goes through the settings and the page scrolls to each.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* body = new QWidget(scroll);
    body->setObjectName(QStringLiteral("settingsBody"));
    auto* form = new QVBoxLayout(body);
    form->setContentsMargins(20, 20, 20, 20);
    form->setSpacing(0);
    scroll->setWidget(body);
    AppModel& model = *parts_.model;

    // 1. Start at login.
    if (parts_.loginItems) {
        // Without a login-item controller this section is not built, and autostart_ and
        // approvalRow_ stay null. readLoginItem and flipLoginItem return early in that case.
        const Section start = addSection(form, body, localizedText("시작"),
                                         localizedText("로그인하면 Pelimo가 알림 영역에서 조용히 시작해 새 메시지를 계속 받습니다. 창은 열리지 않습니다."));
        autostart_ = new QCheckBox(localizedText("로그인 시 자동 실행"), start.box);
        autostart_->setObjectName(QStringLiteral("autostartToggle"));
        autostart_->setFont(InboxPainting::font(13));
        // The handler listens to clicked, not toggled. setChecked in readLoginItem does not emit
        // clicked, so reading the state back never writes the entry again.
        connect(autostart_, &QCheckBox::clicked, this, &SettingsWindow::flipLoginItem);
        start.rows->addWidget(autostart_);

        // The entry is there but the desktop's startup settings switched it off.
        approvalRow_ = new QWidget(start.box);
        approvalRow_->setObjectName(QStringLiteral("loginItemApproval"));
        auto* approval = new QHBoxLayout(approvalRow_);
        approval->setContentsMargins(0, 0, 0, 0);
        approval->setSpacing(6);
        approval->addWidget(SheetParts::symbol("exclamationmark.triangle.fill", 12, Palette::warning(), approvalRow_));
        auto* needed = SheetParts::label(localizedText("시스템 설정에서 승인이 필요합니다"), 11.5, QFont::Normal, approvalRow_);
        QPalette amber = needed->palette();
        amber.setColor(QPalette::WindowText, Palette::warning());
        needed->setPalette(amber);
        approval->addWidget(needed);
        auto* open = linkButton(localizedText("로그인 항목 열기"), 11.5, approvalRow_);
        open->setObjectName(QStringLiteral("openLoginItems"));
        connect(open, &QPushButton::clicked, this, &SettingsWindow::openStartupSettings);
        approval->addWidget(open);
        approval->addStretch(1);
        // The row stays hidden until readLoginItem finds the needsApproval state.
        approvalRow_->hide();
        start.rows->addWidget(approvalRow_);
    }

    // 2. Theme.
    {
        const Section theme = addSection(form, body, localizedText("테마"), QString());
        auto* segments = new QWidget(theme.box);
        auto* segmentRow = new QHBoxLayout(segments);
        segmentRow->setContentsMargins(0, 0, 0, 0);
        segmentRow->setSpacing(0);
        theme_ = new QButtonGroup(this);
        theme_->setExclusive(true);
        // Each button's id is the ThemeMode's int value. Both the click handler and showTheme map
        // back through it.
        const std::pair<ThemeMode, const char*> modes[] = {
            {ThemeMode::system, "시스템"}, {ThemeMode::light, "라이트"}, {ThemeMode::dark, "어둡게"}};
        for (const auto& [mode, title] : modes) {
            auto* segment = new QPushButton(localizedText(title), segments);
            segment->setObjectName(QStringLiteral("theme-%1").arg(int(mode)));
            segment->setCheckable(true);
            segment->setFont(InboxPainting::font(12.5));
            segment->setAutoDefault(false);
            theme_->addButton(segment, int(mode));
            segmentRow->addWidget(segment);
        }
        Theme::follow(segments, [segments] {
            segments->setStyleSheet(
                QStringLiteral("QPushButton { border: 1px solid %1; padding: 4px 10px; background: transparent; }"
                               "QPushButton:checked { background: %2; color: %3; border-color: %2; }")
                    .arg(InboxPainting::separator(QApplication::palette()).name(QColor::HexArgb), Palette::accent().name(),
                         Palette::ink().name()));
        });
        valueRow(theme.rows, theme.box, localizedText("모드"), segments);
        theme.rows->addWidget(SheetParts::caption(localizedText("밝음 · 어둠 · 시스템 추종"), 11.5, theme.box));
        // idClicked comes only from the user's clicks, so the setChecked calls in showTheme never
        // write the setting.
        connect(theme_, &QButtonGroup::idClicked, this, [this](int id) {
            const auto mode = ThemeMode(id);
            // Any id other than light or dark is stored as "system". The stored string is what
            // showTheme later reads back through Theme::modeFromText, and the theme is applied at
            // once.
            const char* raw = mode == ThemeMode::light ? "light" : mode == ThemeMode::dark ? "dark" : "system";
            parts_.model->defaults().setString(Theme::settingKey, raw);
            AppModel::applyTheme(mode);
        });
    }

    // 3. Notifications.
    {
        const Section notifications = addSection(form, body, localizedText("알림"), QString());
        // This widget's layout is the QHBoxLayout made below. showNotificationStatus casts to that
        // type and refills it.
        notificationStatus_ = new QWidget(notifications.box);
        notificationStatus_->setObjectName(QStringLiteral("notificationStatus"));
        auto* statusRow = new QHBoxLayout(notificationStatus_);
        statusRow->setContentsMargins(0, 0, 0, 0);
        statusRow->setSpacing(4);
        valueRow(notifications.rows, notifications.box, localizedText("알림 권한"), notificationStatus_);
        notifications.rows->addWidget(SheetParts::caption(
            localizedText("알림을 켜면 새 메시지가 도착할 때 바로 알려드립니다. 꺼도 인박스에서 확인 가능합니다."), 11.5, notifications.box));
    }

    // 4. Data.
    {
        const Section data = addSection(form, body, localizedText("데이터"),
                                        localizedText("디데이·할 일은 이 기기에만 저장됩니다. 다른 기기와 동기화되지 않습니다."));
        auto* place = SheetParts::label(localizedText("이 기기"), 13, QFont::Normal, data.box);
        InboxPainting::makeSecondary(place);
        valueRow(data.rows, data.box, localizedText("저장 위치"), place);
    }

    // 5. The identifier channels receive: stored as typed, the model trims it where it is used.
    {
        const Section identifier = addSection(
            form, body, localizedText("채널에 전달하는 내 아이디"),
            localizedText("아이디 입력을 요구하는 채널을 구독할 때 이 값이 사용됩니다. 이메일 주소를 권장합니다. 수정해도 이미 구독한 채널에는 "
              "영향이 없습니다. 채널별 아이디는 «구독 중인 채널»에서 바꿀 수 있습니다."));
        myExternalID_ = new QLineEdit(identifier.box);
        myExternalID_->setObjectName(QStringLiteral("myExternalID"));
        myExternalID_->setPlaceholderText(QString::fromLatin1(samplePlaceholder));
        myExternalID_->setFont(InboxPainting::font(13));
        myExternalID_->setText(qString(model.defaults().string(myExternalIDKey).value_or("")));
        // The handler listens to textEdited, not textChanged, so the setText calls here and in
        // showEvent are not written back. Every keystroke is saved as typed, untrimmed.
        connect(myExternalID_, &QLineEdit::textEdited, this,
                [this](const QString& text) { parts_.model->defaults().setString(myExternalIDKey, text.toStdString()); });
        identifier.rows->addWidget(myExternalID_);
    }

    // 6. Subscribed channels.
    {
        const Section channels = addSection(
            form, body, localizedText("구독 중인 채널"),
            localizedText("메시지는 이 기기에 채널당 최근 1,000건까지 보관됩니다. 삭제한 메시지는 바로 제거되며, 서버에서는 30일 뒤 자동 삭제됩니다."));
        // The panel's layout is kept so that showSubscriptions can empty and refill it. Its parent
        // widget is the panel.
        subscriptions_ = channels.rows;
        subscriptions_->setSpacing(10);
    }

    // 7. This device.
    {
        // The footer from tokenPlace is decided once, when the window is built.
        const Section device = addSection(form, body, localizedText("기기"), tokenPlace(model));
        const auto& name = model.device()->deviceName();
        auto* hostName = SheetParts::name(name && !name->empty() ? shownText(*name) : localizedText("익명 기기"), 13, QFont::Normal, device.box);
        hostName->setObjectName(QStringLiteral("hostName"));
        InboxPainting::makeSecondary(hostName);
        valueRow(device.rows, device.box, localizedText("이 기기"), hostName);
        // Device management needs the pairing store. Without it the button is not offered, and
        // syncDeviceManage does nothing.
        if (parts_.pairing) {
            auto* manage = new QPushButton(localizedText("기기 관리…"), device.box);
            manage->setObjectName(QStringLiteral("deviceManageButton"));
            manage->setFont(InboxPainting::font(12.5));
            manage->setAutoDefault(false);
            // The button only sets the model's flag. deviceManageOpenChanged then reaches
            // syncDeviceManage, which opens the dialog, however the flag was set.
            connect(manage, &QPushButton::clicked, this, [this] { parts_.model->setDeviceManageOpen(true); });
            auto* row = new QHBoxLayout;
            row->addStretch(1);
            row->addWidget(manage);
            device.rows->addLayout(row);
        }
    }
    form->addStretch(1);

    showTheme();
    showNotificationStatus();
    showSubscriptions();
}

void SettingsWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show, such as the window system restoring a minimised window, skips the
    // rereading. Only shows asked for by the program, such as present(), refresh the window.
    if (event->spontaneous())
        return;
    AppModel& model = *parts_.model;
    readLoginItem();
    // A failure reported in the main window is not shown again here.
    model.feed()->clearUnsubscribeError();
    showTheme();
    const QString stored = qString(model.defaults().string(myExternalIDKey).value_or(""));
    // The text is set only when it differs, so an unchanged field keeps its cursor and selection.
    if (myExternalID_->text() != stored)
        myExternalID_->setText(stored);
    // The model is held as a QPointer so that the task below can tell whether it was destroyed
    // while waiting.
    QPointer<AppModel> guarded(&model);
    // The task is started here and not awaited, so showEvent returns while it waits. The
    // subscription refresh finishes before notification status is asked for. After each wait the
    // model is checked again before it is used.
    [](QPointer<AppModel> m) -> QCoro::Task<> {
        if (!m)
            co_return;
        auto refreshing = m->refreshSubscriptions();
        co_await refreshing;
        if (!m)
            co_return;
        auto status = m->refreshNotificationStatus();
        co_await status;
    }(guarded);
    // These two calls pick up a device-management flag or an identifier step that arrived while
    // the window was hidden, when both methods had returned early.
    syncDeviceManage();
    showIdentifierAlert();
}

void SettingsWindow::readLoginItem()
{
    if (!parts_.loginItems || !autostart_)
        return;
    loginItem_ = parts_.loginItems->state();
    // Ticked for any state but off. An entry that exists but was switched off by the desktop shows
    // ticked, with the approval row visible.
    autostart_->setChecked(loginItem_ != LoginItemController::State::off);
    approvalRow_->setVisible(loginItem_ == LoginItemController::State::needsApproval);
}

void SettingsWindow::openStartupSettings()
{
    // The command's first element is the program and the rest are its arguments. If there is no
    // command, or startDetached cannot start it, the method falls through and switches the entry
    // on directly.
    if (const auto command = startupSettingsCommand()) {
        QStringList arguments;
        for (auto argument = command->begin() + 1; argument != command->end(); ++argument)
            arguments << qString(*argument);
        // The row goes once the user has switched the entry on there and comes back here.
        if (QProcess::startDetached(qString(command->front()), arguments))
            return;
    }
    // No such settings on this desktop (or they would not start): switch the entry on here.
    flipLoginItem(true);
}

void SettingsWindow::flipLoginItem(bool on)
{
    if (!parts_.loginItems)
        return;
    std::optional<QString> failure;
    // setEnabled reports failure by throwing. Its message is kept for the alert, and only
    // std::exception and types derived from it are caught here.
    try {
        parts_.loginItems->setEnabled(on);
    } catch (const std::exception& error) {
        failure = qString(error.what());
    }
    // The toggle shows what the entry really is now, also after a failure.
    readLoginItem();
    if (failure) {
        auto* box = new QMessageBox(QMessageBox::Warning, localizedText("자동 실행을 바꾸지 못했습니다."), localizedText("자동 실행을 바꾸지 못했습니다."),
                                    QMessageBox::NoButton, this);
        box->setObjectName(QStringLiteral("loginItemError"));
        box->setTextFormat(Qt::PlainText);
        box->setInformativeText(*failure);
        // Every label in the box, the informative one included, is set to plain text, so a message
        // containing markup characters is shown literally.
        for (QLabel* label : box->findChildren<QLabel*>())
            label->setTextFormat(Qt::PlainText);
        // With RejectRole, Escape and this button both close the box.
        box->addButton(localizedText("확인"), QMessageBox::RejectRole);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
    }
}

void SettingsWindow::showTheme()
{
    const auto stored = parts_.model->defaults().string(Theme::settingKey);
    // No stored value means system. A stored value that modeFromText does not recognise gives no
    // mode. For example, "dark" selects the dark button, while an unknown word selects none.
    const auto mode = stored ? Theme::modeFromText(*stored) : std::optional<ThemeMode>(ThemeMode::system);
    if (mode) {
        theme_->button(int(*mode))->setChecked(true);
    } else {
        // A value that is none of the three selects nothing.
        theme_->setExclusive(false);
        for (QAbstractButton* button : theme_->buttons())
            button->setChecked(false);
        theme_->setExclusive(true);
    }
}

void SettingsWindow::showNotificationStatus()
{
    // The cast holds because build gave notificationStatus_ a QHBoxLayout.
    auto* row = static_cast<QHBoxLayout*>(notificationStatus_->layout());
    // The row is emptied first, because each call rebuilds it from the current status; repeated
    // signals would otherwise stack widgets.
    clearLayout(*row);
    switch (parts_.model->notifStatus()) {
    case NotifAuthStatus::authorized: {
        row->addWidget(SheetParts::symbol("checkmark.circle.fill", 13, Palette::success(), notificationStatus_));
        auto* on = SheetParts::label(localizedText("켜짐"), 12, QFont::Bold, notificationStatus_);
        on->setObjectName(QStringLiteral("notificationOn"));
        QPalette colours = on->palette();
        colours.setColor(QPalette::WindowText, Palette::success());
        on->setPalette(colours);
        row->addWidget(on);
        break;
    }
    case NotifAuthStatus::unsupported:
    // Both unsupported and denied show the same "no server" line.
    case NotifAuthStatus::denied: {
        // Notifications here need no permission; what can be missing is a notification server.
        auto* missing = SheetParts::label(localizedText("알림 서버를 찾을 수 없습니다"), 12, QFont::Normal, notificationStatus_);
        missing->setObjectName(QStringLiteral("notificationMissing"));
        InboxPainting::makeSecondary(missing);
        row->addWidget(missing);
        break;
    }
    // While the status is not yet known, the row stays empty.
    case NotifAuthStatus::notDetermined:
        break;
    }
}

void SettingsWindow::showSubscriptions()
{
    // The whole list is rebuilt on every subscriptionsChanged. An empty list shows a single "none"
    // label.
    clearLayout(*subscriptions_);
    QWidget* box = subscriptions_->parentWidget();
    const auto& list = parts_.model->overview()->subscriptions();
    if (list.empty()) {
        auto* none = SheetParts::label(localizedText("아직 구독한 채널이 없습니다."), 13, QFont::Normal, box);
        none->setObjectName(QStringLiteral("noSubscriptions"));
        InboxPainting::makeSecondary(none);
        subscriptions_->addWidget(none);
        return;
    }
    for (const SubscriptionSummary& subscription : list) {
        auto* entry = new QWidget(box);
        entry->setObjectName(QStringLiteral("subscriptionRow"));
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(10);
        row->addWidget(new Avatar(subscription, parts_.avatars, 26, entry), 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(1);
        // Names, descriptions and identifiers of any length: cut with "…" so that "해지" stays in sight.
        auto* name = SheetParts::name(shownText(subscription.applicationName), 13, QFont::Normal, entry);
        name->setObjectName(QStringLiteral("channelName"));
        texts->addWidget(name);
        if (subscription.applicationDescription) {
            auto* description = SheetParts::name(qString(*subscription.applicationDescription), 11, QFont::Normal, entry);
            InboxPainting::makeSecondary(description);
            texts->addWidget(description);
        }
        auto* idLine = new QHBoxLayout;
        idLine->setSpacing(6);
        auto* idTitle = SheetParts::label(localizedText("내 아이디"), 11, QFont::Normal, entry);
        InboxPainting::makeSecondary(idTitle);
        idLine->addWidget(idTitle);
        QString value;
        // A non-empty identifier is shown as it is. Otherwise the row tells only whether the
        // channel is bound. For example, an empty identifier with externalBound true shows "연결됨",
        // and with false shows "없음".
        if (subscription.externalId && !subscription.externalId->empty())
            value = qString(*subscription.externalId);
        else
            value = subscription.externalBound ? localizedText("연결됨") : localizedText("없음");
        auto* idValue = SheetParts::name(value, 11, QFont::Normal, entry);
        idValue->setObjectName(QStringLiteral("externalIdValue"));
        InboxPainting::makeSecondary(idValue);
        idLine->addWidget(idValue);
        // The link says "변경" for a bound channel and "연결" for an unbound one, and both open the
        // same sheet.
        auto* edit = linkButton(subscription.externalBound ? localizedText("변경") : localizedText("연결"), 11, entry);
        edit->setObjectName(QStringLiteral("identifierButton"));
        // The lambda captures a copy of the summary, so the sheet receives the values this row was
        // built from even after the list changes.
        connect(edit, &QPushButton::clicked, this, [this, subscription] { openIdentifierSheet(subscription); });
        idLine->addWidget(edit);
        idLine->addStretch(1);
        texts->addLayout(idLine);
        row->addLayout(texts, 1);
        auto* unsubscribe = SheetParts::destructiveButton(localizedText("해지"), entry);
        unsubscribe->setObjectName(QStringLiteral("unsubscribeButton"));
        unsubscribe->setAutoDefault(false);
        connect(unsubscribe, &QPushButton::clicked, this, [this, subscription] { confirmUnsubscribe(subscription); });
        row->addWidget(unsubscribe, 0, Qt::AlignVCenter);
        subscriptions_->addWidget(entry);
    }
}

void SettingsWindow::confirmUnsubscribe(const SubscriptionSummary& subscription)
{
    const Confirmation question =
        confirmation(this, QMessageBox::Question, localizedText("구독을 해지할까요?"), localizedText("구독을 해지할까요?"),
                     isolatedShownText(subscription.applicationName) + localizedText("의 알림을 더 이상 받지 않습니다."),
                     localizedText("해지"), localizedText("취소"));
    QMessageBox* box = question.box;
    box->setObjectName(QStringLiteral("unsubscribeConfirmation"));
    QPushButton* confirm = question.act;
    confirm->setObjectName(QStringLiteral("confirmUnsubscribe"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The model is told only when the confirming button is clicked. Any other button, or Escape,
    // does nothing.
    connect(box, &QMessageBox::buttonClicked, this, [this, confirm, subscription](QAbstractButton* clicked) {
        if (clicked == confirm)
            parts_.model->feed()->unsubscribe(subscription);
    });
    box->open();
}

void SettingsWindow::showUnsubscribeError()
{
    const auto& error = parts_.model->feed()->unsubscribeError();
    // At most one alert is shown at a time, and only while this window is visible. An error that
    // arrives while the window is hidden is cleared at the next show instead.
    if (!error || !isVisible() || unsubscribeAlertShown_)
        return;
    unsubscribeAlertShown_ = true;
    auto* box = new QMessageBox(QMessageBox::Warning, localizedText("구독을 취소하지 못했습니다."), localizedText("구독을 취소하지 못했습니다."),
                                QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("unsubscribeError"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(qString(*error));
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box->addButton(localizedText("확인"), QMessageBox::RejectRole);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Closing resets the flag and clears the feed's error. The resulting unsubscribeErrorChanged
    // comes back here, finds no error and returns.
    connect(box, &QMessageBox::finished, this, [this] {
        unsubscribeAlertShown_ = false;
        parts_.model->feed()->clearUnsubscribeError();
    });
    box->open();
}

ChannelIdentifierSheet* SettingsWindow::identifierSheet() const
{
    return qobject_cast<ChannelIdentifierSheet*>(identifierSheet_.data());
}

QMessageBox* SettingsWindow::identifierAlert() const
{
    return identifierAlert_;
}

void SettingsWindow::openIdentifierSheet(const SubscriptionSummary& subscription)
{
    // Only one sheet can be open at a time; a further click while one is open does nothing.
    if (identifierSheet_)
        return;
    // The channel's own identifier when it has one (even an empty one), else the default as stored.
    const std::string draft = subscription.externalId
                                  ? *subscription.externalId
                                  : parts_.model->defaults().string(ExternalID::defaultKey).value_or("");
    // The draft is shown untrimmed; the sheet trims only what it accepts.
    auto* sheet = new ChannelIdentifierSheet(subscription, qString(draft), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    identifierSheet_ = sheet;
    // finished comes for both accept and reject, so the pointer is cleared before WA_DeleteOnClose
    // deletes the sheet.
    connect(sheet, &QDialog::finished, this, [this] { identifierSheet_ = nullptr; });
    // The ids are copied out now, so the accepted handler does not depend on the summary.
    const BindTarget target{subscription.subscriptionId, subscription.subscribeCode};
    connect(sheet, &QDialog::accepted, this, [this, sheet, target] {
        QPointer<AppModel> model(parts_.model);
        // sheet->trimmed() is read in the accepted handler, after ChannelIdentifierSheet::accept
        // has stored it.
        [](QPointer<AppModel> m, BindTarget bind, std::string id) -> QCoro::Task<> {
            auto submitting = m->idEditor().submit(std::move(bind), std::move(id));
            co_await submitting;
            // Subscriptions are refreshed only when the step ends at done. A duplicate, error or
            // blocked step reaches showIdentifierAlert through stepChanged instead.
            if (m && m->idEditor().step().kind == ExternalIDStep::Kind::done) {
                auto refreshing = m->refreshSubscriptions();
                co_await refreshing;
            }
        }(model, target, sheet->trimmed());
    });
    sheet->open();
}

void SettingsWindow::showIdentifierAlert()
{
    using Kind = ExternalIDStep::Kind;
    ExternalIDEditorModel& editor = parts_.model->idEditor();
    const ExternalIDStep& step = editor.step();
    // This method runs on every step change and on each show. It first removes any current alert,
    // so at most one is open and it matches the latest step.
    if (identifierAlert_) {
        // Replaced by the alert of the new step (or by none); closing it does not act.
        identifierAlert_->disconnect(this);
        identifierAlert_->close();
        identifierAlert_ = nullptr;
    }
    // The failed-release note belongs only to the blocked step; any other step clears it.
    if (step.kind != Kind::blockedRequired)
        releaseFailed_ = false;
    // Only three steps get an alert, and only on a visible window. On a hidden window the step
    // waits for showEvent.
    if (!isVisible() || (step.kind != Kind::confirmDuplicate && step.kind != Kind::error && step.kind != Kind::blockedRequired))
        return;

    auto* box = new QMessageBox(QMessageBox::Warning, localizedText("내 아이디"), QString(), QMessageBox::NoButton, this);
    box->setObjectName(QStringLiteral("identifierAlert"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    QPushButton* act = nullptr;
    QPushButton* dismiss = nullptr;
    switch (step.kind) {
    case Kind::confirmDuplicate:
        box->setText(localizedText("이미 등록된 아이디입니다"));
        box->setInformativeText(localizedText("본인의 다른 기기라면 계속하세요."));
        act = box->addButton(localizedText("계속"), QMessageBox::AcceptRole);
        dismiss = box->addButton(localizedText("취소"), QMessageBox::RejectRole);
        break;
    case Kind::error:
        box->setText(localizedText("내 아이디"));
        // The service's words, shown as they are (as plain text).
        box->setInformativeText(step.message && !step.message->empty() ? qString(*step.message) : localizedText("오류가 발생했습니다."));
        dismiss = box->addButton(localizedText("확인"), QMessageBox::RejectRole);
        break;
    default: {
        box->setText(localizedText("이미 등록된 아이디입니다"));
        // releaseSent decides the content. Once sent, the box shows the waiting note and no action
        // button. Before that, it shows the guidance and a "해제 요청" button.
        QString message = step.releaseSent ? localizedText("요청을 보냈습니다. 승인되면 자동으로 연결됩니다.")
                                           : localizedText("이전 기기에서 구독을 해지하거나, 운영자에게 해제를 요청하십시오.");
        // The failure note is added only after a request has failed and while nothing has been
        // sent.
        if (releaseFailed_ && !step.releaseSent)
            message += QStringLiteral("\n\n") + localizedText("해제 요청을 보내지 못했습니다. 연결을 확인한 뒤 다시 시도해 주십시오.");
        box->setInformativeText(message);
        if (!step.releaseSent)
            act = box->addButton(localizedText("해제 요청"), QMessageBox::AcceptRole);
        dismiss = box->addButton(localizedText("확인"), QMessageBox::RejectRole);
        break;
    }
    }
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    if (act)
        act->setObjectName(QStringLiteral("identifierAct"));
    dismiss->setObjectName(QStringLiteral("identifierDismiss"));
    // Return, like Escape, takes the answer that changes nothing.
    box->setDefaultButton(dismiss);
    // Every branch of the switch sets dismiss, so it is never null here, while act stays null for
    // the error step.
    box->setEscapeButton(dismiss);
    // The kind is copied, because the step reference may show a later step by the time a button is
    // clicked.
    const Kind kind = step.kind;
    connect(box, &QMessageBox::buttonClicked, this, [this, act, kind](QAbstractButton* clicked) {
        // The pointer is cleared at the click, because the box then closes and deletes itself.
        identifierAlert_ = nullptr;
        QPointer<AppModel> model(parts_.model);
        // Any button but the action cancels the editor. For the error step act is null, so its
        // only button always cancels.
        if (clicked != act) {
            model->idEditor().cancel();
            return;
        }
        if (kind == Kind::confirmDuplicate) {
            [](QPointer<AppModel> m) -> QCoro::Task<> {
                auto confirming = m->idEditor().confirmDuplicate();
                co_await confirming;
                if (m && m->idEditor().step().kind == ExternalIDStep::Kind::done) {
                    auto refreshing = m->refreshSubscriptions();
                    co_await refreshing;
                }
            }(model);
            return;
        }
        // The release request: the alert comes back with its answer, or with why it failed.
        QPointer<SettingsWindow> self(this);
        // The window is guarded as well as the model, since the task writes releaseFailed_ and
        // calls showIdentifierAlert on it after the wait.
        [](QPointer<AppModel> m, QPointer<SettingsWindow> window) -> QCoro::Task<> {
            auto releasing = m->idEditor().requestRelease();
            co_await releasing;
            if (!m || !window)
                co_return;
            const ExternalIDStep& now = m->idEditor().step();
            // Still blocked with nothing sent means the request failed. The flag is set before the
            // alert is rebuilt, so the new alert includes the failure note.
            if (now.kind == ExternalIDStep::Kind::blockedRequired && !now.releaseSent) {
                window->releaseFailed_ = true;
                window->showIdentifierAlert();
            }
        }(model, self);
    });
    identifierAlert_ = box;
    box->open();
}

void SettingsWindow::syncDeviceManage()
{
    AppModel& model = *parts_.model;
    // The dialog opens only with the flag set, a pairing store present and the window visible.
    // Otherwise the flag waits, for example for showEvent.
    if (!model.deviceManageOpen() || !parts_.pairing || !isVisible())
        return;
    // At most one dialog is open at a time.
    if (deviceManage_)
        return;
    deviceManage_ = new DeviceManageView(model, parts_.pairing, this);
    deviceManage_->setAttribute(Qt::WA_DeleteOnClose);
    // Closing clears the flag. The resulting deviceManageOpenChanged comes back here and stops at
    // the first check.
    connect(deviceManage_, &QDialog::finished, this, [this] {
        deviceManage_ = nullptr;
        parts_.model->setDeviceManageOpen(false);
    });
    deviceManage_->open();
}

} // namespace pelimo
