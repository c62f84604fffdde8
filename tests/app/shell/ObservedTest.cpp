/*
 * Checks the two ways a value held in Observed reaches its owner's change signal. set compares the
 * new value with the held one, signals only on a difference and returns whether it signalled. edit
 * hands the value to a callback by reference and signals afterwards whether or not it changed.
 * Each connected slot reads the value back through its owner, so the recorded lists also show that
 * the new value is stored before the signal fires.
 */
#include "app/common/Observed.h"

#include <QObject>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

class Model : public QObject {
    Q_OBJECT
public:
    const std::optional<std::string>& name() const { return name_.get(); }
    bool setName(std::optional<std::string> v) { return name_.set(std::move(v)); }
Q_SIGNALS:
    void nameChanged();

private:
    // The member is given its owner and the owner's signal, so set and edit emit nameChanged on
    // the model itself.
    pelimo::Observed<std::optional<std::string>> name_{this, &Model::nameChanged};
};

class ListModel : public QObject {
    Q_OBJECT
public:
    const std::vector<int>& items() const { return items_.get(); }
    pelimo::Observed<std::vector<int>> items_{this, &ListModel::itemsChanged};
Q_SIGNALS:
    void itemsChanged();
};

TEST(Observed, NotifiesOnlyOnARealChangeWithTheNewValueInPlace)
{
    Model model;
    std::vector<std::optional<std::string>> seen;
    QObject::connect(&model, &Model::nameChanged, [&] { seen.push_back(model.name()); });

    EXPECT_FALSE(model.setName(std::nullopt)); // none → none
    EXPECT_TRUE(model.setName("가"));
    EXPECT_FALSE(model.setName("가")); // equal value
    EXPECT_TRUE(model.setName("나"));
    EXPECT_TRUE(model.setName(std::nullopt));

    // Five calls give three signals: the two that repeat the held value, none after none and "가"
    // after "가", send nothing.
    EXPECT_EQ(seen, (std::vector<std::optional<std::string>>{"가", "나", std::nullopt}));
}

TEST(Observed, AnEditInPlaceAlwaysNotifiesWithTheEditedValue)
{
    ListModel model;
    std::vector<std::vector<int>> seen;
    QObject::connect(&model, &ListModel::itemsChanged, [&] { seen.push_back(model.items()); });

    model.items_.edit([](std::vector<int>& items) { items.push_back(1); });
    model.items_.edit([](std::vector<int>& items) { items.push_back(2); });
    model.items_.edit([](std::vector<int>&) {}); // unchanged, still notified
    EXPECT_FALSE(model.items_.set({1, 2})); // a whole equal value still does not

    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{1}, {1, 2}, {1, 2}}));
}

} // namespace

#include "ObservedTest.moc"
