#pragma once

#include "core/settings/KeyValueStore.h"

#include <QString>

#include <memory>
#include <mutex>

class QSettings;

namespace pelimo {

// The user's settings in QSettings' native format for organisation and application "Pelimo"
// (~/.config/Pelimo/Pelimo.conf on Linux). Each write is flushed at once so that a crash loses
// nothing the user already changed.
//
// The INI backend keeps binary data apart from text (QByteArray) but writes numbers and flags as
// text; KeyValueStore's typed readers read those back as the numbers they were.
class QSettingsKeyValueStore final : public KeyValueStore {
public:
    QSettingsKeyValueStore();
    // A settings file of its own, in INI format (tests, a second profile).
    explicit QSettingsKeyValueStore(const QString& iniFilePath);
    ~QSettingsKeyValueStore() override;

    // The settings file.
    QString fileName() const;

    std::optional<KeyValue> value(std::string_view key) const override;
    KeyValueWrite setValue(std::string_view key, KeyValue value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

} // namespace pelimo
