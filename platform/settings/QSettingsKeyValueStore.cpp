/*
 * Adapts QSettings to KeyValueStore. Values are converted to and from QVariant, every access holds
 * mutex_, and each write or removal is followed by sync(), so it reaches the file at once. Each
 * accessor turns away an empty key.
 */
#include "platform/settings/QSettingsKeyValueStore.h"

#include <QByteArray>
#include <QSettings>
#include <QVariant>

namespace pelimo {

namespace {

QString toQtKey(std::string_view key)
{
    return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()));
}

// Each KeyValue alternative maps to one QVariant type; binary data becomes a QByteArray, so the
// backend keeps it apart from text.
QVariant toVariant(const KeyValue& value)
{
    struct Visitor {
        QVariant operator()(bool b) const { return QVariant(b); }
        QVariant operator()(std::int64_t i) const { return QVariant(static_cast<qlonglong>(i)); }
        QVariant operator()(double d) const { return QVariant(d); }
        QVariant operator()(const std::string& s) const { return QVariant(QString::fromStdString(s)); }
        QVariant operator()(const KeyValueData& d) const
        {
            return QVariant(QByteArray(d.bytes.data(), static_cast<qsizetype>(d.bytes.size())));
        }
    };
    return std::visit(Visitor{}, value);
}

std::optional<KeyValue> fromVariant(const QVariant& v)
{
    // Maps the types QSettings may hand back. Signed integers of any width become int64 through
    // toLongLong, and unsigned ones go through toULongLong.
    switch (v.typeId()) {
    case QMetaType::Bool:
        return KeyValue{v.toBool()};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return KeyValue{static_cast<std::int64_t>(v.toLongLong())};
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        return KeyValue{static_cast<std::int64_t>(v.toULongLong())};
    case QMetaType::Float:
    case QMetaType::Double:
        return KeyValue{v.toDouble()};
    case QMetaType::QString:
        return KeyValue{v.toString().toStdString()};
    case QMetaType::QByteArray: {
        const QByteArray bytes = v.toByteArray();
        return KeyValue{KeyValueData{std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))}};
    }
    case QMetaType::QStringList: // what the INI reader makes of a text with a comma
        return KeyValue{v.toStringList().join(QLatin1Char(',')).toStdString()};
    default:
        return std::nullopt; // a kind this store never writes
    }
}

} // namespace

// The default store uses the platform's native format in the user scope, with the same name for
// the organisation and the application.
QSettingsKeyValueStore::QSettingsKeyValueStore()
    : settings_(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                            QStringLiteral("Pelimo"), QStringLiteral("Pelimo")))
{
}

QSettingsKeyValueStore::QSettingsKeyValueStore(const QString& iniFilePath)
    : settings_(std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat))
{
}

QSettingsKeyValueStore::~QSettingsKeyValueStore() = default;

QString QSettingsKeyValueStore::fileName() const
{
    std::lock_guard lock(mutex_);
    return settings_->fileName();
}

std::optional<KeyValue> QSettingsKeyValueStore::value(std::string_view key) const
{
    if (key.empty())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    const QVariant v = settings_->value(toQtKey(key));
    // An invalid variant means the key is absent.
    if (!v.isValid())
        return std::nullopt;
    return fromVariant(v);
}

KeyValueWrite QSettingsKeyValueStore::setValue(std::string_view key, KeyValue value)
{
    // An empty key is reported as a successful write, although nothing is stored.
    if (key.empty())
        return {};
    std::lock_guard lock(mutex_);
    settings_->setValue(toQtKey(key), toVariant(value));
    settings_->sync();
    // Only AccessError is reported as a failure; any other status after the sync counts as
    // success.
    if (settings_->status() == QSettings::AccessError)
        return KeyValueWrite::failed("설정 파일에 쓰지 못했습니다.");
    return {};
}

void QSettingsKeyValueStore::remove(std::string_view key)
{
    if (key.empty())
        return; // QSettings would remove every key
    std::lock_guard lock(mutex_);
    settings_->remove(toQtKey(key));
    // Removal reports nothing, so a failed sync here goes unseen.
    settings_->sync();
}

} // namespace pelimo
