/*
 * Forwards the D-Day screens' operations to the core store and mirrors the store's items,
 * tombstones, day counter and notice into observed fields after each operation. The store's change
 * handler also calls mirror(), so changes that start in the store show up here as well.
 */
#include "app/dday/DDayStoreModel.h"

#include "app/personal/PersonalListHost.h"
#include "core/ddayscreen/DDayScreen.h"
#include "core/ddaystore/DDayStore.h"
#include "core/notify/UNNotifier.h"

namespace pelimo {

DDayStoreModel::DDayStoreModel(std::shared_ptr<DDayStore> store, Clock clock, Calendar calendar, UNNotifier* notifier,
                               QObject* parent)
    : QObject(parent)
    , store_(std::move(store))
    , clock_(std::move(clock))
    , calendar_(std::move(calendar))
    , notifier_(notifier)
{
    // Every change of the store (its own operations, a pull, a day change) is mirrored here.
    store_->setChangeHandler([this] { mirror(); });
    mirror();
}

DDayStoreModel::~DDayStoreModel()
{
    // Removes the handler that captures this, so a store that outlives the model never calls
    // mirror() on a destroyed object.
    store_->setChangeHandler({});
}

void DDayStoreModel::mirror()
{
    // Every field is copied again on each call; the observed fields carry their own change signals
    // to the screens.
    items_.set(store_->items());
    tombstones_.set(store_->tombstones());
    dayTick_.set(store_->dayTick());
    notice_.set(PersonalListHost::notice(*store_, QStringLiteral("디데이")));
}

std::optional<DDay> DDayStoreModel::nextUpcoming() const
{
    return DDayScreen::nextUpcoming(items(), now(), calendar_);
}

void DDayStoreModel::upsert(const DDay& dday)
{
    store_->upsert(dday);
    mirror();
}

void DDayStoreModel::remove(const DDay& dday)
{
    store_->remove(dday);
    mirror();
}

void DDayStoreModel::replaceAll(std::vector<DDay> items, Tombstones tombstones)
{
    DDayEnvelope replacement;
    replacement.items = std::move(items);
    replacement.tombstones = std::move(tombstones);
    store_->replaceAll(replacement);
    mirror();
}

void DDayStoreModel::restorePrevious()
{
    store_->restorePrevious();
    mirror();
}

void DDayStoreModel::refresh()
{
    store_->refresh();
    mirror();
}

void DDayStoreModel::dayChanged()
{
    store_->dayChanged();
    mirror();
}

void DDayStoreModel::requestAuthorization()
{
    // Without a notifier nothing is asked.
    if (notifier_)
        notifier_->requestAuthorization();
}

} // namespace pelimo
