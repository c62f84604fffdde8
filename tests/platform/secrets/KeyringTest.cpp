// The token store against a real gnome-keyring-daemon (see with-keyring.sh).
#include "platform/secrets/KeyringWatch.h"
#include "platform/secrets/SecretServiceTokenStore.h"
#include "tests/platform/secrets/TokenStoreContract.h"
#include "tests/support/TempDir.h"

#include <libsecret/secret.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pelimo::test {
namespace {

namespace fs = std::filesystem;

SecretService* service()
{
    GError* error = nullptr;
    SecretService* shared = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &error);
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
    return shared;
}

GHashTable* attributes(const char* account)
{
    GHashTable* table = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(table, const_cast<char*>("service"), const_cast<char*>("com.pelimo.mac"));
    g_hash_table_insert(table, const_cast<char*>("account"), const_cast<char*>(account));
    return table;
}

// How many items the keyring holds for the account, locked or not.
int itemCount(const char* account)
{
    GHashTable* table = attributes(account);
    GList* items = secret_service_search_sync(service(), nullptr, table, SECRET_SEARCH_ALL, nullptr, nullptr);
    g_hash_table_unref(table);
    const int count = static_cast<int>(g_list_length(items));
    g_list_free_full(items, g_object_unref);
    return count;
}

void storeRaw(const char* account, const std::string& bytes)
{
    GHashTable* table = attributes(account);
    SecretValue* value = secret_value_new(bytes.data(), static_cast<gssize>(bytes.size()), "application/octet-stream");
    GError* error = nullptr;
    secret_service_store_sync(service(), nullptr, table, SECRET_COLLECTION_DEFAULT, "raw", value, nullptr, &error);
    secret_value_unref(value);
    g_hash_table_unref(table);
    if (error) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
    }
}


GDBusConnection* sessionBus()
{
    return g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr); // the process's shared connection
}

bool secretsNameOwned()
{
    GDBusConnection* bus = sessionBus();
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "NameHasOwner", g_variant_new("(s)", "org.freedesktop.secrets"), G_VARIANT_TYPE("(b)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(bus);
    gboolean owned = FALSE;
    if (reply) {
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
    }
    return owned;
}

bool waitFor(const std::function<bool()>& condition)
{
    for (int i = 0; i < 200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Stops whichever daemon owns the Secret Service's name now.
void stopKeyringDaemon()
{
    GDBusConnection* bus = sessionBus();
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
        "org.freedesktop.DBus", "GetConnectionUnixProcessID", g_variant_new("(s)", "org.freedesktop.secrets"),
        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
    g_object_unref(bus);
    ASSERT_NE(reply, nullptr);
    guint32 pid = 0;
    g_variant_get(reply, "(u)", &pid);
    g_variant_unref(reply);
    ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
    ASSERT_TRUE(waitFor([] { return !secretsNameOwned(); }));
}

// Starts a daemon of this test's own, unlocking the login keyring with the test password when
// `unlock` (as a desktop login does); returns its process id.
GPid startKeyringDaemon(bool unlock)
{
    const char* withUnlock[] = {"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets", nullptr};
    const char* plain[] = {"gnome-keyring-daemon", "--foreground", "--components=secrets", nullptr};
    GPid pid = 0;
    gint input = -1;
    GError* error = nullptr;
    const gboolean started = g_spawn_async_with_pipes(nullptr, const_cast<gchar**>(unlock ? withUnlock : plain),
        nullptr, static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, &pid,
        &input, nullptr, nullptr, &error);
    if (!started) {
        ADD_FAILURE() << error->message;
        g_error_free(error);
        return 0;
    }
    if (unlock) {
        const char password[] = "pelimo-test-password";
        EXPECT_EQ(::write(input, password, std::strlen(password)), static_cast<ssize_t>(std::strlen(password)));
    }
    ::close(input);
    EXPECT_TRUE(waitFor(secretsNameOwned));
    return pid;
}

// Counts the calls this process makes that would put a keyring dialog in front of the user:
// unlocking, creating a collection, or showing a prompt.
class PromptWatch {
public:
    PromptWatch()
        : m_bus(sessionBus())
    {
        m_filter = g_dbus_connection_add_filter(m_bus, &PromptWatch::filter, this, nullptr);
    }
    ~PromptWatch()
    {
        g_dbus_connection_remove_filter(m_bus, m_filter);
        g_object_unref(m_bus);
    }
    int prompts() const { return m_prompts; }

private:
    static GDBusMessage* filter(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self)
    {
        if (!incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
            const char* member = g_dbus_message_get_member(message);
            const char* interface = g_dbus_message_get_interface(message);
            const bool prompting = (member && (std::strcmp(member, "Unlock") == 0
                                               || std::strcmp(member, "CreateCollection") == 0))
                || (interface && std::strcmp(interface, "org.freedesktop.Secret.Prompt") == 0);
            if (prompting)
                ++static_cast<PromptWatch*>(self)->m_prompts;
        }
        return message;
    }

    GDBusConnection* m_bus;
    guint m_filter = 0;
    std::atomic<int> m_prompts{0};
};

// The default collection's object path.
std::string defaultCollectionPath()
{
    SecretCollection* collection =
        secret_collection_for_alias_sync(service(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    if (!collection)
        return {};
    std::string path = g_dbus_proxy_get_object_path(G_DBUS_PROXY(collection));
    g_object_unref(collection);
    return path;
}

// Locks the collection that holds the tokens, as the screen locker or a keyring manager does.
void lockDefaultCollection()
{
    GList* objects = nullptr;
    SecretCollection* collection =
        secret_collection_for_alias_sync(service(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    objects = g_list_append(objects, collection);
    ASSERT_EQ(secret_service_lock_sync(service(), objects, nullptr, nullptr, nullptr), 1);
    g_list_free_full(objects, g_object_unref);
}

// What the user's typing the keyring password into the keyring's own dialog (or a keyring
// manager) comes to: gnome-keyring's private interface unlocks the collection with the
// password, without a prompt of ours.
void unlockWithPassword(const std::string& collectionPath, const char* password)
{
    GDBusConnection* bus = sessionBus();
    GError* error = nullptr;
    GVariant* opened = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.freedesktop.Secret.Service", "OpenSession", g_variant_new("(sv)", "plain", g_variant_new_string("")),
        G_VARIANT_TYPE("(vo)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, &error);
    ASSERT_NE(opened, nullptr) << (error ? error->message : "");
    GVariant* output = nullptr;
    const gchar* session = nullptr;
    g_variant_get(opened, "(v&o)", &output, &session);
    GVariant* secret = g_variant_new("(o@ay@ays)", session,
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, "", 0, 1),
        g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, password, std::strlen(password), 1), "text/plain");
    GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.secrets", "/org/freedesktop/secrets",
        "org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface", "UnlockWithMasterPassword",
        g_variant_new("(o@(oayays))", collectionPath.c_str(), secret), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
        &error);
    EXPECT_NE(reply, nullptr) << (error ? error->message : "");
    if (error)
        g_error_free(error);
    if (reply)
        g_variant_unref(reply);
    g_variant_unref(output);
    g_variant_unref(opened);
    g_object_unref(bus);
}

// Runs the Qt event loop until `condition` holds or `timeoutMs` pass.
bool spinUntil(const std::function<bool()>& condition, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class Keyring : public ::testing::Test {
protected:
    SecretServiceTokenStore storeFor(const std::string& account) { return {account, data.path()}; }
    TempDir data;
};

TEST_F(Keyring, RoundTripsWithoutAFile)
{
    auto store = storeFor("device_token");
    expectRoundTrips(store);
    EXPECT_TRUE(store.save("kept"));
    EXPECT_FALSE(fs::exists(store.fallbackPath()));
    EXPECT_EQ(itemCount("device_token"), 1);
    store.clear();
}

TEST_F(Keyring, SavingTwiceKeepsOneItemWithTheSecondToken)
{
    auto store = storeFor("device_token");
    ASSERT_TRUE(store.save("one"));
    ASSERT_TRUE(store.save("two"));
    EXPECT_EQ(itemCount("device_token"), 1);
    // A second store value for the same account addresses the same item.
    EXPECT_EQ(storeFor("device_token").load(), TokenLoad::found("two"));
    store.clear();
    EXPECT_EQ(itemCount("device_token"), 0);
}

TEST_F(Keyring, AccountsAreIndependentItems)
{
    auto device = storeFor("device_token");
    auto console = storeFor("console_session");
    ASSERT_TRUE(device.save("device"));
    ASSERT_TRUE(console.save("session"));
    device.clear();
    EXPECT_EQ(device.load(), TokenLoad::absent());
    EXPECT_EQ(console.load(), TokenLoad::found("session"));
    console.clear();
}

TEST_F(Keyring, ItemThatIsNotTextReadsAsAbsent)
{
    storeRaw("device_token", std::string("\xc3\x28\xff", 3));
    EXPECT_EQ(storeFor("device_token").load(), TokenLoad::absent());
    storeFor("device_token").clear();
}

TEST_F(Keyring, FallbackFileMovesIntoTheKeyring)
{
    const fs::path file = data.path() / "device_token.token";
    std::ofstream(file) << "from-a-run-without-keyring";
    ::chmod(file.c_str(), 0600);

    auto store = storeFor("device_token");
    EXPECT_EQ(store.load(), TokenLoad::found("from-a-run-without-keyring"));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(itemCount("device_token"), 1);
    EXPECT_EQ(storeFor("device_token").load(), TokenLoad::found("from-a-run-without-keyring"));
    store.clear();
}

// Runs last, in its own process (see CMakeLists.txt): once locked, the test keyring cannot be
// unlocked again without a prompt.
TEST_F(Keyring, LockedCollection)
{
    auto store = storeFor("device_token");
    ASSERT_TRUE(store.save("before-lock"));
    ASSERT_NO_FATAL_FAILURE(lockDefaultCollection());

    // The token may be in there: unknown, not absent.
    EXPECT_EQ(store.load(), TokenLoad::unavailable());

    // No way to unlock without a prompt: the new token goes to the owner-only file, and nothing
    // asks the user for the keyring password.
    PromptWatch watch;
    EXPECT_TRUE(store.save("after-lock"));
    EXPECT_EQ(watch.prompts(), 0);
    struct stat info {};
    ASSERT_EQ(::stat(store.fallbackPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600);
    EXPECT_EQ(store.load(), TokenLoad::found("after-lock"));
}

// Runs in its own process (see CMakeLists.txt): it locks the test keyring. With automatic login
// the collection holding the token stays locked: reading gives "unavailable" without a prompt;
// "잠금 해제" is the one call that asks for the keyring's prompt; and the keyring announces on the
// bus when the collection is unlocked, after which the token reads again.
TEST_F(Keyring, LockedCollectionUnlocks)
{
    int argc = 1;
    char name[] = "platform_secrets_keyring_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);

    auto store = storeFor("device_token");
    ASSERT_TRUE(store.save("kept-while-locked"));
    KeyringWatch watch;
    ASSERT_TRUE(watch.isListening());
    std::atomic<int> changes{0};
    QObject::connect(&watch, &KeyringWatch::changed, [&] { ++changes; });

    PromptWatch prompts;
    lockDefaultCollection();
    EXPECT_TRUE(spinUntil([&] { return changes > 0; })) << "locking was not announced";
    EXPECT_EQ(store.load(), TokenLoad::unavailable());
    EXPECT_EQ(prompts.prompts(), 0) << "reading a locked keyring must not prompt";

    // The user pressed "잠금 해제": the keyring is asked to unlock and to show its prompt. No
    // prompter can show a dialog here, so the prompt ends unanswered and the keyring stays locked.
    auto answer = std::async(std::launch::async, [&] { return store.unlock(); });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_FALSE(answer.get());
    EXPECT_GE(prompts.prompts(), 1);
    EXPECT_EQ(store.load(), TokenLoad::unavailable());

    // The password typed into the keyring's dialog: the unlock is announced, the token reads.
    const std::string collection = defaultCollectionPath();
    ASSERT_FALSE(collection.empty());
    changes = 0;
    unlockWithPassword(collection, "pelimo-test-password");
    EXPECT_TRUE(spinUntil([&] { return changes > 0; })) << "unlocking was not announced";
    EXPECT_EQ(store.load(), TokenLoad::found("kept-while-locked"));
    store.clear();
}

// Runs in its own process (see CMakeLists.txt): it stops and starts keyring daemons. A daemon that
// restarts has a new bus name and forgets the sessions; the store finds the new one by itself, and
// while none with the token answers, an installation with an identity gets no "absent".
TEST_F(Keyring, RestartedDaemon)
{
    SecretServiceTokenStore store("device_token", data.path(), [] { return true; });
    ASSERT_TRUE(store.save("survives"));
    ASSERT_EQ(store.load(), TokenLoad::found("survives"));

    stopKeyringDaemon();
    // Whatever answers now (nothing, or a daemon started by the bus with the keyring locked),
    // the token is not "absent".
    EXPECT_EQ(store.load(), TokenLoad::unavailable());
    if (secretsNameOwned())
        stopKeyringDaemon();

    const GPid daemon = startKeyringDaemon(true);
    EXPECT_EQ(store.load(), TokenLoad::found("survives"));
    EXPECT_FALSE(fs::exists(store.fallbackPath()));
    store.clear();
    ::kill(daemon, SIGTERM);
}

// Runs in its own process: a desktop without a login keyring. Storing a token there would make
// gnome-keyring ask the user to create one; the token goes to the file instead, without a dialog.
TEST_F(Keyring, NoDefaultCollection)
{
    stopKeyringDaemon();
    fs::remove_all(fs::path(g_get_user_data_dir()) / "keyrings");
    const GPid daemon = startKeyringDaemon(false);

    PromptWatch watch;
    SecretServiceTokenStore store("device_token", data.path());
    EXPECT_EQ(store.load(), TokenLoad::absent());
    EXPECT_TRUE(store.save("no-collection"));
    EXPECT_TRUE(fs::exists(store.fallbackPath()));
    EXPECT_EQ(store.load(), TokenLoad::found("no-collection"));
    // A later run does not try the keyring again with a prompt either.
    SecretServiceTokenStore nextRun("device_token", data.path());
    EXPECT_EQ(nextRun.load(), TokenLoad::found("no-collection"));
    EXPECT_EQ(watch.prompts(), 0);
    EXPECT_EQ(itemCount("device_token"), 0);
    ::kill(daemon, SIGTERM);
}

} // namespace
} // namespace pelimo::test
