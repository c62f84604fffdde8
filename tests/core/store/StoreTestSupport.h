/*
 * Helpers shared by the store tests. They build model values from short ids and date text, make a
 * throwaway folder for database files, and run raw SQL on a LocalStore through its queue. Dates
 * given as text go through PelDate::date, so a typo in a test fails loudly instead of turning into
 * a default time.
 */
#pragma once

#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"
#include "core/store/DatabaseQueue.h"
#include "core/store/LocalStore.h"
#include "core/store/PelDate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace pelimo::storetest {

// Throws rather than returning a default, so a malformed date stops the test at once.
inline Timestamp at(const std::string& text)
{
    auto parsed = PelDate::date(text);
    if (!parsed)
        throw std::invalid_argument("bad test date " + text);
    return *parsed;
}

// Fills only the fields a stored item needs; the record tests expect the channel name "channel " +
// app and a threadId equal to the id back.
inline InboxItem item(const std::string& id, const std::string& app, const std::string& createdAt)
{
    InboxItem it;
    it.messageId = id;
    it.kind = MessageKind::notify;
    it.title = "title " + id;
    it.body = "body " + id;
    it.priority = Priority::normal;
    it.createdAt = at(createdAt);
    it.application = AppRef{app, "channel " + app, std::nullopt};
    it.threadId = id;
    return it;
}

inline SubscriptionSummary subscription(const std::string& id, const std::string& app, const std::string& createdAt)
{
    SubscriptionSummary s;
    s.applicationId = app;
    s.subscriptionId = id;
    s.applicationName = "channel " + app;
    s.subscribeCode = "CODE-" + id;
    s.createdAt = at(createdAt);
    return s;
}

inline std::vector<std::string> ids(const std::vector<InboxItem>& items)
{
    std::vector<std::string> out;
    for (const auto& it : items)
        out.push_back(it.messageId);
    return out;
}

// A fresh folder under the system's temporary directory, removed at the end of the test.
class TempDir {
public:
    TempDir()
    {
        std::random_device rd;
        // Two random numbers in the name keep concurrent test runs from sharing one folder.
        m_path = std::filesystem::temp_directory_path() / ("pelimo-store-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir()
    {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// One SQL read on a store's connection, for checks of the file format itself.
template<class T>
T queryValue(LocalStore& store, const std::string& sql)
{
    return store.queue()->read([&](Connection& c) {
        auto& stmt = c.statement(sql);
        // ResetOnExit resets the cached statement when the lambda is left, even by a throw, so the
        // next use of the same SQL starts again from the first row.
        Connection::ResetOnExit reset{stmt};
        if (!stmt.executeStep())
            throw std::runtime_error("no row for " + sql);
        // For strings a NULL reads as "<null>" so a test can compare it; any other type reads the
        // column as a 64-bit integer and converts it.
        if constexpr (std::is_same_v<T, std::string>)
            return stmt.getColumn(0).isNull() ? std::string("<null>") : stmt.getColumn(0).getString();
        else
            return T(stmt.getColumn(0).getInt64());
    });
}

inline void execute(LocalStore& store, const std::string& sql)
{
    // Goes through the queue's write path, so the script is applied like any other store write.
    store.queue()->write([&](Connection& c) { c.executeScript(sql); });
}

} // namespace pelimo::storetest
