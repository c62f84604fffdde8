/*
 * Implements the typed readers and move() on top of the three virtual primitives, so a backend
 * supplies only value, setValue and remove. Each reader fetches the raw variant once and
 * dispatches on its alternative through the Overloaded visitor, converting between flags, numbers
 * and text. move() chains several primitive calls and decides success from what it reads back.
 */
#include "core/settings/KeyValueStore.h"

#include "core/text/AsciiCase.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cmath>
#include <limits>

namespace pelimo {

namespace {

// Merges the lambdas into one callable, so std::visit picks the overload that matches the stored
// alternative.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::optional<std::int64_t> parseWholeNumber(std::string_view text)
{
    // std::from_chars rejects a leading plus, so it is stripped first; "+" alone leaves empty text
    // and fails.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    std::int64_t result = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, result);
    // Trailing text ("12abc"), whitespace, or a number outside the int64 range all give none.
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    return result;
}

std::int64_t truncateToInteger(double v)
{
    if (std::isnan(v))
        return 0;
    constexpr auto lo = static_cast<double>(std::numeric_limits<std::int64_t>::min());
    // This bound rounds up to 2^63, which no int64 holds, so values at or above it clamp, infinity
    // included. In-range values truncate toward zero, e.g. -2.9 gives -2.
    constexpr auto hi = static_cast<double>(std::numeric_limits<std::int64_t>::max());
    if (v <= lo)
        return std::numeric_limits<std::int64_t>::min();
    if (v >= hi)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

std::string realToText(double v)
{
    char buffer[64];
    // Gives the shortest text that reads back as the same double, e.g. 0.5 gives "0.5".
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    return ec == std::errc{} ? std::string(buffer, ptr) : std::string();
}

} // namespace

std::int64_t KeyValueStore::integer(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored)
        return 0;
    return std::visit(Overloaded{
                          [](bool b) -> std::int64_t { return b ? 1 : 0; },
                          [](std::int64_t i) -> std::int64_t { return i; },
                          [](double d) -> std::int64_t { return truncateToInteger(d); },
                          [](const std::string& s) -> std::int64_t { return parseWholeNumber(s).value_or(0); },
                          [](const KeyValueData&) -> std::int64_t { return 0; },
                      },
                      *stored);
}

bool KeyValueStore::boolean(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored)
        return false;
    return std::visit(Overloaded{
                          [](bool b) { return b; },
                          [](std::int64_t i) { return i != 0; },
                          [](double d) { return d != 0.0; },
                          [](const std::string& s) {
                              const auto t = asciiLowercased(s);
                              // So "TRUE" is true, while "2" and "on" are false.
                              return t == "true" || t == "yes" || t == "1";
                          },
                          [](const KeyValueData&) { return false; },
                      },
                      *stored);
}

std::optional<std::string> KeyValueStore::string(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    return std::visit(Overloaded{
                          [](bool b) -> std::optional<std::string> { return b ? "1" : "0"; },
                          [](std::int64_t i) -> std::optional<std::string> { return std::to_string(i); },
                          [](double d) -> std::optional<std::string> { return realToText(d); },
                          [](const std::string& s) -> std::optional<std::string> { return s; },
                          [](const KeyValueData&) -> std::optional<std::string> { return std::nullopt; },
                      },
                      *stored);
}

std::optional<std::string> KeyValueStore::data(std::string_view key) const
{
    const auto stored = value(key);
    if (!stored)
        return std::nullopt;
    if (const auto* d = std::get_if<KeyValueData>(&*stored))
        return d->bytes;
    return std::nullopt;
}

std::optional<std::string> KeyValueStore::readProblem(std::string_view) const
{
    return std::nullopt;
}

KeyValueWrite KeyValueStore::move(std::string_view from, std::string_view to)
{
    // A source with a read problem fails with that sentence before anything is read or written;
    // the base readProblem never reports one.
    if (const auto problem = readProblem(from))
        return KeyValueWrite::failed(*problem);
    const std::optional<KeyValue> moved = value(from);
    if (!moved)
        return {};
    const std::optional<KeyValue> there = value(to);
    // An equal value already at the destination counts as an earlier copy and is not written
    // again.
    if (there && *there != *moved)
        return KeyValueWrite::failed("옮길 자리에 다른 내용이 있습니다.");
    if (!there) {
        if (KeyValueWrite written = setValue(to, *moved); !written.stored())
            return written;
        // Reading the value back confirms the write before the source is removed.
        if (value(to) != moved)
            return KeyValueWrite::failed("옮긴 내용을 다시 읽지 못했습니다.");
    }
    // Removal comes last, so any failure above leaves the source in place.
    remove(from);
    return {};
}

} // namespace pelimo
