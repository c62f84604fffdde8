#pragma once

// An application model on the stand-in service whose first bootstrap has run to its end: the
// device registered and the channel it joined synced.

#include "tests/app/model/ModelFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace pelimo::testing {

class BootstrappedModel : public ::testing::Test {
protected:
    // Makes the model on this fixture's service, folder, centre, keyring and settings, and waits
    // for its bootstrap. Anything the service should know at the start is added before.
    void bootstrapModel()
    {
        model = std::make_unique<AppModel>(setupFor(stand.service, folder, center, tokens, defaults));
        QSignalSpy finished(model.get(), &AppModel::bootstrapFinished);
        model->bootstrap();
        ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    }

    ServiceWithChannel stand;
    QTemporaryDir folder;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    std::unique_ptr<AppModel> model;
};

} // namespace pelimo::testing
