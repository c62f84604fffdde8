#include "app/dday/DDayStoreModel.h"
#include "app/dday/DDayView.h"
#include "app/feature/FeatureModule.h"
#include "app/feature/Navigator.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "app/personal/PersonalListHost.h"
#include "app/services/AppServices.h"
#include "core/ddaystore/DDayStore.h"
#include "core/notify/UNNotifier.h"

#include <QPointer>

#include <memory>

namespace pelimo {

namespace {

Timestamp systemTime()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// D-Days: the list kept in its own file in the data folder, its reminders, the D-Day screen and
// the editor for a D-Day saved from a message card.
class DDayFeature final : public FeatureModule {
public:
    void attach(FeatureContext& context) override
    {
        AppModel* model = &context.model;
        model_ = model;
        storage_ = PersonalListHost::storage(context.services, {DDayStore::defaultKeys().key, DDayStore::legacyKey});
        store_ = std::make_shared<DDayStore>(
            PersonalListServices{*storage_, PersonalListHost::cloud(), *context.services.notifier, {}, {}});
        store_->start(PersonalListHost::cloudSyncWanted(context.services.environment));
        // The first plan numbered its badges from 0; later ones start after the unread messages.
        store_->setBadgeBaseProvider([model = QPointer<AppModel>(model)] { return model ? model->badgeBase() : 0; });
        host_ = new PersonalListHost(*store_, context.services, QStringLiteral("D-Days"), model);
        ddays_ = new DDayStoreModel(store_, &systemTime, Calendar::system(), context.services.notifier.get(), model);
        ddays_->keepAlive(storage_);
        // The backup sheets read and replace the list through the store itself; the screens'
        // model follows every change of it.
        context.registry.provide(ddays_.data());
        context.registry.provide<PersonalListStore<DDay>>(store_.get());

        // The sidebar's and the tray's D-Day summary.
        InboxOverview* overview = model->overview();
        overview->setDDays(ddays_->items());
        QObject::connect(ddays_, &DDayStoreModel::itemsChanged, overview,
                         [overview, ddays = ddays_] { overview->setDDays(ddays->items()); });
        QObject::connect(ddays_, &DDayStoreModel::dayTickChanged, overview, [overview] { overview->advanceDay(); });

        context.navigator.setScreen(SidebarItem::Kind::dday, [this](QWidget* parent) {
            view_ = new DDayView(ddays_, model_, parent);
            return view_.data();
        });
        // A message card's "디데이로 저장": the D-Day screen comes up with the editor on the draft.
        context.navigator.setHandler(Navigator::Route::ddayDraft, [this] {
            if (!model_ || !model_->pendingDDayDraft())
                return;
            Q_EMIT model_->openInboxRequested();
            // The screen is made on its first selection.
            model_->feed()->setSelection(SidebarItem::dday());
            if (!view_)
                return;
            const MessageDraft draft = *model_->pendingDDayDraft();
            model_->setPendingDDayDraft(std::nullopt);
            view_->presentDraft(draft);
        });
    }

    void windowActiveChanged(bool active) override
    {
        if (active && ddays_)
            ddays_->refresh();
    }

    void dayChanged() override
    {
        if (ddays_)
            ddays_->dayChanged();
    }

private:
    QPointer<AppModel> model_;
    std::shared_ptr<KeyValueStore> storage_;
    std::shared_ptr<DDayStore> store_;
    PersonalListHost* host_ = nullptr;
    QPointer<DDayStoreModel> ddays_;
    QPointer<DDayView> view_;
};

} // namespace

std::unique_ptr<FeatureModule> makeDDayFeature()
{
    return std::make_unique<DDayFeature>();
}

} // namespace pelimo
