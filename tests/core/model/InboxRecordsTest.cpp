/*
 * Checks in one pass that an inbox page decodes from snake_case JSON, writes thread_id back, and
 * that a copied item compares equal and hashes the same through std::hash and hashValue.
 */
#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"

#include <gtest/gtest.h>

using namespace pelimo;

TEST(Smoke, decodes)
{
    auto page = parseJson<InboxPage>(R"({"messages":[{"message_id":"m1","kind":"ask","body":"b","priority":"high",
        "created_at":"2024-01-01T00:00:00Z","application":{"id":"a","name":"n"}}],"retention_days":30})");
    ASSERT_EQ(page.messages.size(), 1u);
    // The item has no thread_id key, so threadId falls back to its message_id.
    EXPECT_EQ(page.messages[0].threadId, "m1");
    EXPECT_NE(writeJson(page.messages[0]).find("\"thread_id\":\"m1\""), std::string::npos);
    InboxItem copy = page.messages[0];
    EXPECT_TRUE(copy == page.messages[0]);
    EXPECT_EQ(std::hash<InboxItem>{}(copy), hashValue(page.messages[0]));
}
