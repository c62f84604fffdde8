#include "platform/secrets/SecretServiceEntry.h"

#include "platform/secrets/SecretsLog.h"

#include <libsecret/secret.h>

#include <memory>

namespace pelimo {
namespace {

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct HashTableUnref {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
struct SecretValueUnref {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
struct ItemListFree {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;

const char* messageOf(const ErrorPtr& error)
{
    return error ? error->message : "unknown error";
}

// The process's shared connection to the Secret Service, or nothing when none answers.
ServicePtr connectService()
{
    GError* raw = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
    ErrorPtr error(raw);
    if (!service) {
        qCDebug(lcSecrets) << "no Secret Service answers:" << messageOf(error);
        return nullptr;
    }
    return ServicePtr(service);
}

AttributesPtr attributesFor(const std::string& service, const std::string& account)
{
    // The table borrows the strings; they outlive every call that uses it.
    AttributesPtr table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account.c_str()));
    return table;
}

// What one found item holds: its text, nothing readable (not text, no secret), or locked.
TokenLoad loadFrom(SecretItem* item)
{
    if (secret_item_get_locked(item))
        return TokenLoad::unavailable();
    ValuePtr value(secret_item_get_secret(item));
    if (!value)
        return TokenLoad::absent();
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    if (!bytes || !g_utf8_validate(bytes, static_cast<gssize>(length), nullptr))
        return TokenLoad::absent();
    return TokenLoad::found(std::string(bytes, length));
}

} // namespace

SecretServiceEntry::SecretServiceEntry(std::string service, std::string account)
    : m_service(std::move(service))
    , m_account(std::move(account))
{
}

SecretEntry::Read SecretServiceEntry::read() const
{
    ServicePtr service = connectService();
    if (!service)
        return {TokenLoad::absent(), false};

    AttributesPtr attributes = attributesFor(m_service, m_account);
    GError* raw = nullptr;
    // No SECRET_SEARCH_UNLOCK: a read must not prompt (see the class comment).
    const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
    ItemListPtr items(secret_service_search_sync(service.get(), nullptr, attributes.get(), flags, nullptr, &raw));
    ErrorPtr error(raw);
    if (error) {
        qCWarning(lcSecrets) << "Secret Service search failed:" << messageOf(error);
        return {TokenLoad::unavailable(), true};
    }
    if (!items)
        return {TokenLoad::absent(), true};

    // Normally one item; when several collections hold one, an unlocked readable one wins, and a
    // locked one makes the answer unknown rather than absent.
    TokenLoad result = TokenLoad::absent();
    for (GList* node = items.get(); node; node = node->next) {
        TokenLoad load = loadFrom(static_cast<SecretItem*>(node->data));
        if (load.isFound())
            return {load, true};
        if (load.kind() == TokenLoad::Kind::unavailable)
            result = load;
    }
    return {result, true};
}

bool SecretServiceEntry::write(const std::string& secret)
{
    ServicePtr service = connectService();
    if (!service)
        return false;

    AttributesPtr attributes = attributesFor(m_service, m_account);
    ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const std::string label = "Pelimo (" + m_account + ")";
    GError* raw = nullptr;
    // Replaces an item with the same attributes in the default collection.
    const gboolean stored = secret_service_store_sync(service.get(), nullptr, attributes.get(),
        SECRET_COLLECTION_DEFAULT, label.c_str(), value.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (!stored) {
        qCWarning(lcSecrets) << "Secret Service could not store the item for" << m_account.c_str() << ":"
                             << messageOf(error);
        return false;
    }
    return true;
}

bool SecretServiceEntry::erase()
{
    ServicePtr service = connectService();
    if (!service)
        return false;

    AttributesPtr attributes = attributesFor(m_service, m_account);
    GError* raw = nullptr;
    // FALSE without an error only means nothing matched.
    secret_service_clear_sync(service.get(), nullptr, attributes.get(), nullptr, &raw);
    ErrorPtr error(raw);
    if (error) {
        qCWarning(lcSecrets) << "Secret Service could not remove the item for" << m_account.c_str() << ":"
                             << messageOf(error);
        return false;
    }
    return true;
}

} // namespace pelimo
