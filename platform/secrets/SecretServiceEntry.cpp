#include "platform/secrets/SecretServiceEntry.h"

#include "platform/secrets/SecretsLog.h"

#include <libsecret/secret.h>

#include <atomic>
#include <cstring>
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
struct GFree {
    void operator()(gpointer memory) const { g_free(memory); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;
using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, GObjectUnref>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;
using ValuePtr = std::unique_ptr<SecretValue, SecretValueUnref>;
using ItemListPtr = std::unique_ptr<GList, ItemListFree>;
using TextPtr = std::unique_ptr<gchar, GFree>;

// One try with the shared connection, and one more with a fresh one when the first met a bus
// failure.
constexpr int attemptsPerCall = 2;

const char* messageOf(const ErrorPtr& error)
{
    return error ? error->message : "unknown error";
}

// A failure of the connection rather than an answer of the Secret Service: its bus name has no
// owner (any more), the object or session it named is gone (a restarted daemon), or the bus
// itself went away. A fresh connection may succeed where this one failed.
bool isBusFailure(const ErrorPtr& error)
{
    if (!error)
        return false;
    if (error->domain == G_DBUS_ERROR || error->domain == G_IO_ERROR)
        return true;
    if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_NO_SUCH_OBJECT)
        return true;
    TextPtr remote(g_dbus_error_get_remote_error(error.get()));
    if (!remote)
        return false;
    const char* name = remote.get();
    return std::strncmp(name, "org.freedesktop.DBus.Error.", 27) == 0
        || std::strcmp(name, "org.freedesktop.Secret.Error.NoSession") == 0
        || std::strcmp(name, "org.freedesktop.Secret.Error.NoSuchObject") == 0;
}

// Drops the process's shared connection, so the next connectService() finds the daemon that owns
// the Secret Service's name now.
void dropSharedService()
{
    secret_service_disconnect();
}

bool hasOwner(SecretService* service)
{
    TextPtr owner(g_dbus_proxy_get_name_owner(G_DBUS_PROXY(service)));
    return owner != nullptr;
}

// The process's shared connection to the Secret Service, or nothing when none answers. A
// connection whose daemon has left the bus is replaced first.
ServicePtr connectService()
{
    for (int attempt = 0; attempt < attemptsPerCall; ++attempt) {
        GError* raw = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw);
        ErrorPtr error(raw);
        if (!service) {
            qCDebug(lcSecrets) << "no Secret Service answers:" << messageOf(error);
            return nullptr;
        }
        ServicePtr connected(service);
        if (hasOwner(service))
            return connected;
        connected.reset();
        dropSharedService();
    }
    qCDebug(lcSecrets) << "the Secret Service left the bus";
    return nullptr;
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

// Logged once a process: the desktop has no default keyring, or keeps it locked.
void noteNoUsableCollection(const char* why)
{
    static std::atomic<bool> noted{false};
    if (!noted.exchange(true))
        qCInfo(lcSecrets) << "the Secret Service's default collection" << why << "; tokens are not written there";
}

} // namespace

SecretServiceEntry::SecretServiceEntry(std::string service, std::string account)
    : m_service(std::move(service))
    , m_account(std::move(account))
{
}

SecretEntry::Read SecretServiceEntry::read() const
{
    AttributesPtr attributes = attributesFor(m_service, m_account);
    for (int attempt = 0; attempt < attemptsPerCall; ++attempt) {
        ServicePtr service = connectService();
        if (!service)
            return {TokenLoad::unavailable(), false};

        GError* raw = nullptr;
        // No SECRET_SEARCH_UNLOCK: a read must not prompt (see the class comment).
        const auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL | SECRET_SEARCH_LOAD_SECRETS);
        ItemListPtr items(secret_service_search_sync(service.get(), nullptr, attributes.get(), flags, nullptr, &raw));
        ErrorPtr error(raw);
        if (isBusFailure(error)) {
            qCDebug(lcSecrets) << "Secret Service search failed on the bus:" << messageOf(error);
            service.reset();
            dropSharedService();
            continue;
        }
        if (error) {
            qCWarning(lcSecrets) << "Secret Service search failed:" << messageOf(error);
            return {TokenLoad::unavailable(), true};
        }
        if (!items)
            return {TokenLoad::absent(), true};

        // Normally one item; when several collections hold one, an unlocked readable one wins,
        // and a locked one makes the answer unknown rather than absent.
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
    return {TokenLoad::unavailable(), false};
}

bool SecretServiceEntry::write(const std::string& secret)
{
    AttributesPtr attributes = attributesFor(m_service, m_account);
    ValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    const std::string label = "Pelimo (" + m_account + ")";
    for (int attempt = 0; attempt < attemptsPerCall; ++attempt) {
        ServicePtr service = connectService();
        if (!service)
            return false;

        // Looked up by its alias, never created: creating or unlocking a collection prompts.
        GError* raw = nullptr;
        CollectionPtr collection(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                                  SECRET_COLLECTION_NONE, nullptr, &raw));
        ErrorPtr error(raw);
        if (isBusFailure(error)) {
            service.reset();
            dropSharedService();
            continue;
        }
        if (error) {
            qCWarning(lcSecrets) << "cannot look up the Secret Service's default collection:" << messageOf(error);
            return false;
        }
        if (!collection) {
            noteNoUsableCollection("does not exist");
            return false;
        }
        if (secret_collection_get_locked(collection.get())) {
            noteNoUsableCollection("is locked");
            return false;
        }

        const gchar* path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection.get()));
        raw = nullptr;
        // Replaces an item with the same attributes in that collection.
        const gboolean stored = secret_service_store_sync(service.get(), nullptr, attributes.get(), path,
                                                          label.c_str(), value.get(), nullptr, &raw);
        error.reset(raw);
        if (stored)
            return true;
        if (isBusFailure(error)) {
            service.reset();
            collection.reset();
            dropSharedService();
            continue;
        }
        qCWarning(lcSecrets) << "Secret Service could not store the item for" << m_account.c_str() << ":"
                             << messageOf(error);
        return false;
    }
    return false;
}

bool SecretServiceEntry::erase()
{
    AttributesPtr attributes = attributesFor(m_service, m_account);
    for (int attempt = 0; attempt < attemptsPerCall; ++attempt) {
        ServicePtr service = connectService();
        if (!service)
            return false;

        GError* raw = nullptr;
        // FALSE without an error only means nothing matched.
        secret_service_clear_sync(service.get(), nullptr, attributes.get(), nullptr, &raw);
        ErrorPtr error(raw);
        if (isBusFailure(error)) {
            service.reset();
            dropSharedService();
            continue;
        }
        if (error) {
            qCWarning(lcSecrets) << "Secret Service could not remove the item for" << m_account.c_str() << ":"
                                 << messageOf(error);
            return false;
        }
        return true;
    }
    return false;
}

bool SecretServiceEntry::unlock()
{
    AttributesPtr attributes = attributesFor(m_service, m_account);
    ServicePtr service = connectService();
    if (!service)
        return false;

    GError* raw = nullptr;
    ItemListPtr items(secret_service_search_sync(service.get(), nullptr, attributes.get(), SECRET_SEARCH_ALL, nullptr,
                                                 &raw));
    ErrorPtr error(raw);
    if (error) {
        qCWarning(lcSecrets) << "Secret Service search failed before unlocking:" << messageOf(error);
        return false;
    }
    // The locked items; unlocking an item unlocks the collection it is in.
    GList* locked = nullptr;
    for (GList* node = items.get(); node; node = node->next) {
        if (secret_item_get_locked(static_cast<SecretItem*>(node->data)))
            locked = g_list_append(locked, node->data);
    }
    CollectionPtr collection;
    if (!items) {
        // No item yet: the token would go to the default collection.
        raw = nullptr;
        collection.reset(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                          SECRET_COLLECTION_NONE, nullptr, &raw));
        error.reset(raw);
        if (collection && secret_collection_get_locked(collection.get()))
            locked = g_list_append(locked, collection.get());
    }
    if (!locked)
        return true;

    raw = nullptr;
    GList* unlocked = nullptr;
    // Runs the prompt the Secret Service hands back and waits for the user's answer.
    const gint count = secret_service_unlock_sync(service.get(), locked, nullptr, &unlocked, &raw);
    error.reset(raw);
    const bool all = count == static_cast<gint>(g_list_length(locked));
    g_list_free(locked);
    g_list_free_full(unlocked, g_object_unref);
    if (error)
        qCWarning(lcSecrets) << "Secret Service could not unlock:" << messageOf(error);
    else if (!all)
        qCInfo(lcSecrets) << "the keyring stays locked (the prompt was dismissed)";
    return !error && all;
}

} // namespace pelimo
