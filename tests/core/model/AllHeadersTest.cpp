/*
 * Compiles the model headers together and runs one call or parse per type. A header that does not
 * build, or a decoder that throws on its sample, fails here. Parses whose results go unchecked
 * still fail the test if they throw.
 */
#include "core/model/Announcement.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/DateFormatterCache.h"
#include "core/model/DevicePairing.h"
#include "core/model/ReceiverRecords.h"
#include "core/model/SubscriptionSummary.h"
#include <gtest/gtest.h>
using namespace pelimo;
TEST(Smoke2, all)
{
    // Each subscriber id is written with a "sub:" prefix inside a JSON array.
    EXPECT_EQ(writeJson(SendTarget::subs({"a", "b"})), R"(["sub:a","sub:b"])");
    EXPECT_EQ(DateFormatterCache::format(Timestamp(std::chrono::sys_days(std::chrono::year(2024)/1/1)), "MMMd", "Asia/Seoul", "ko_KR"), "1월 1일");
    auto r = parseJson<ResponseStats>(R"({"deliveries":{"queued":1,"sent":2,"failed":0,"read":1},"choices":[{"index":0,"label":"x","count":3}],"free_text_count":0})");
    // Comparing and hashing a value with itself checks that equality and hashing are defined for
    // this type and agree with each other.
    EXPECT_EQ(r, r);
    EXPECT_EQ(hashValue(r), hashValue(r));
    auto s = parseJson<DevicePairingState>(R"({"status":"x","expires_at":"2024-01-01T00:00:00Z","expires_in":5, "joiner": {"platform":"ios"}})");
    EXPECT_TRUE(s.joiner);
    parseJson<ConsoleThreadPage>(R"({"turns":[]})");
    parseJson<OperatorUnseen>(R"({"channels":[],"total":0})");
    parseJson<ConsoleAppDetail>(R"({"id":"1","name":"n","subscribe_code":"c","external_id_mode":"off"})");
    parseJson<UnreadCounts>(R"({"counts":[],"total":0})");
    parseJson<Announcement>(R"({"id":"1","kind":"sheet","title":"t","body":"b"})");
}
