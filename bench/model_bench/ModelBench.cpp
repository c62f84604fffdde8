// What one inbox page of 500 Korean messages costs to decode, encode, compare and hash — the work
// of every sync round and of every change check on the feed.

#include "core/model/InboxItem.h"

#include <benchmark/benchmark.h>

namespace {

using namespace pelimo;

// Builds one page's text: message i is an "ask" when i % 3 is 0 and "high" when i % 10 is 0, and
// thread_id groups messages in fours (i = 6 gives "msg-4"), so the page mixes these values as a
// real feed would.
std::string pageText(std::size_t count)
{
    nlohmann::json messages = nlohmann::json::array();
    for (std::size_t i = 0; i < count; ++i) {
        messages.push_back({
            {"message_id", "msg-" + std::to_string(i)},
            {"kind", i % 3 ? "notify" : "ask"},
            {"title", "내일 현장 체험학습 안내 " + std::to_string(i)},
            {"body", "학부모님 안녕하세요. 내일은 현장 체험학습이 있습니다. 도시락과 물을 챙겨 주세요. 집합 시간은 오전 8시 30분입니다."},
            {"priority", i % 10 ? "normal" : "high"},
            {"created_at", "2024-05-01T09:30:00.123Z"},
            {"read_at", nullptr},
            {"reply_state", "none"},
            {"choices", {"참석", "불참"}},
            {"application", {{"id", "app-7"}, {"name", "3학년 2반"}, {"icon", "🎒"}}},
            {"thread_id", "msg-" + std::to_string(i - i % 4)},
            {"some_future_key", {{"nested", true}}},
        });
    }
    return nlohmann::json{{"messages", messages}, {"next_cursor", "c"}, {"retention_days", 90}}.dump();
}

void decodePage(benchmark::State &state)
{
    // The text is built once, outside the timed loop, so only decoding is measured.
    const std::string text = pageText(500);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseJson<InboxPage>(text));
    // Reports throughput as bytes of JSON decoded per second, from iterations times the page's
    // size.
    state.SetBytesProcessed(std::int64_t(state.iterations() * text.size()));
}
BENCHMARK(decodePage)->Unit(benchmark::kMillisecond);

void encodePage(benchmark::State &state)
{
    // Encoding starts from a decoded page, so it writes out the same values decoding produced.
    const auto page = parseJson<InboxPage>(pageText(500));
    for (auto _ : state)
        benchmark::DoNotOptimize(writeJson(page));
}
BENCHMARK(encodePage)->Unit(benchmark::kMillisecond);

void compareEqualPages(benchmark::State &state)
{
    const auto page = parseJson<InboxPage>(pageText(500));
    // The copy is equal element for element, so the comparison never stops at a first difference
    // and walks all 500 messages.
    const auto copy = page;
    for (auto _ : state)
        benchmark::DoNotOptimize(page.messages == copy.messages);
}
BENCHMARK(compareEqualPages)->Unit(benchmark::kMicrosecond);

void hashPage(benchmark::State &state)
{
    const auto page = parseJson<InboxPage>(pageText(500));
    for (auto _ : state)
        benchmark::DoNotOptimize(hashValue(page.messages));
}
BENCHMARK(hashPage)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
