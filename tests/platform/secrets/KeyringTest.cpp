// The token store against a real gnome-keyring-daemon (see with-keyring.sh).
#include "platform/secrets/SecretServiceTokenStore.h"
#include "tests/platform/secrets/TokenStoreContract.h"

#include <libsecret/secret.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

namespace pelimo::test {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "pelimo-keyring-data-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() { fs::remove_all(m_path); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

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

class Keyring : public ::testing::Test {
protected:
    SecretServiceTokenStore storeFor(const std::string& account) { return {account, data.path()}; }
    TempFolder data;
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

    GList* objects = nullptr;
    SecretCollection* collection =
        secret_collection_for_alias_sync(service(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
    ASSERT_NE(collection, nullptr);
    objects = g_list_append(objects, collection);
    ASSERT_EQ(secret_service_lock_sync(service(), objects, nullptr, nullptr, nullptr), 1);
    g_list_free_full(objects, g_object_unref);

    // The token may be in there: unknown, not absent.
    EXPECT_EQ(store.load(), TokenLoad::unavailable());

    // No way to unlock without a prompt: the new token goes to the owner-only file.
    EXPECT_TRUE(store.save("after-lock"));
    struct stat info {};
    ASSERT_EQ(::stat(store.fallbackPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600);
    EXPECT_EQ(store.load(), TokenLoad::found("after-lock"));
}

} // namespace
} // namespace pelimo::test
