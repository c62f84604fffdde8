#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace pelimo::testing {

// A service that accepts connections on 127.0.0.1 and never answers (a captive portal, a stalled
// network). release() lets go of every connection it holds, so the requests waiting on them fail
// at once, and refuses new ones.
class SilentService {
public:
    SilentService()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 64);
        socklen_t length = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { hold(); });
    }
    ~SilentService() { release(); }

    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    int connections() const { return m_accepted; }

    void release()
    {
        if (m_stop.exchange(true))
            return;
        m_thread.join();
        ::close(m_listener);
    }

private:
    void hold()
    {
        std::vector<int> held;
        while (!m_stop) {
            pollfd waiting{m_listener, POLLIN, 0};
            if (::poll(&waiting, 1, 20) == 1) {
                const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (connection >= 0) {
                    held.push_back(connection);
                    ++m_accepted;
                }
            }
        }
        for (int connection : held)
            ::close(connection);
    }

    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_accepted{0};
    std::thread m_thread;
};

} // namespace pelimo::testing
