#include "core/model/KeyConversion.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

struct KeyCase
{
    const char *input;
    const char *expected;
};

TEST(KeyConversion, readsSnakeCaseKeysAsFieldNames)
{
    const KeyCase cases[] = {
        {"message_id", "messageId"},
        {"external_id_mode", "externalIdMode"},
        {"reply_seen_at", "replySeenAt"},
        {"messageId", "messageId"}, // already camel case: one piece, unchanged
        {"id", "id"},
        {"", ""},
        {"_", "_"},
        {"___", "___"},
        {"_private", "_private"},         // one piece between the underscores
        {"_message_id_", "_messageId_"},  // outer underscores stay
        {"__a__b__", "__aB__"},
        {"message__id", "messageId"},     // a run of underscores is one separator
        {"MESSAGE_ID", "messageId"},      // first piece lower-cased, later ones capitalised
        {"Message_iD", "messageId"},
        {"a_b_c", "aBC"},
        {"retention_days", "retentionDays"},
        {"version_2_name", "version2Name"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(convertFromSnakeCase(c.input), c.expected) << "key " << c.input;
}

TEST(KeyConversion, writesFieldNamesAsSnakeCase)
{
    const KeyCase cases[] = {
        {"messageId", "message_id"},
        {"externalIdMode", "external_id_mode"},
        {"expiresAt", "expires_at"},
        {"replySeenAt", "reply_seen_at"},
        {"id", "id"},
        {"", ""},
        {"subscribe_code", "subscribe_code"}, // declared in snake_case: unchanged
        {"myURLValue", "my_url_value"},       // an upper-case run is one word
        {"myURL", "my_url"},                  // also at the end
        {"URLValue", "url_value"},
        {"ABc", "a_bc"},
        {"Id", "id"},                         // the first character never starts a word
        {"value2Name", "value2_name"},        // digits stay inside their word
    };
    for (const auto &c : cases)
        EXPECT_EQ(convertToSnakeCase(c.input), c.expected) << "name " << c.input;
}

TEST(KeyConversion, serviceFieldNamesSurviveTheRoundTrip)
{
    for (const char *name : {"messageId", "externalIdMode", "applicationDescription", "freeTextCount", "isSelf",
                             "queuedDeliveries", "lastTurnAt", "actionUrl", "body"})
        EXPECT_EQ(convertFromSnakeCase(convertToSnakeCase(name)), name);
}

} // namespace
} // namespace pelimo
