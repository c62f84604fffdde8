#pragma once

#include "core/api/HttpTransport.h"

#include <functional>
#include <mutex>
#include <vector>

namespace pelimo::test {

// Answers every request with a function of it and records what was sent.
class FakeTransport final : public HttpTransport
{
public:
    using Answer = std::function<HttpResponse(const HttpRequest &)>;

    explicit FakeTransport(Answer answer) : m_answer(std::move(answer)) {}

    HttpResponse send(const HttpRequest &request) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_requests.push_back(request);
        }
        return m_answer(request);
    }

    std::vector<HttpRequest> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    Answer m_answer;
    mutable std::mutex m_mutex;
    std::vector<HttpRequest> m_requests;
};

inline HttpResponse answer(int status, std::string body)
{
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

} // namespace pelimo::test
