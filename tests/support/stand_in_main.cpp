// pelimo-stand-in: the stand-in service as a program, for script/run and manual trials.
//
//   pelimo-stand-in [--port N] [--seed demo|console|large] [--members N] [--demo-password TEXT]
//                   [--pairing-ttl SECONDS]
//
// "console" is the demo with members' answers the operator has not seen yet; "large" one
// channel of --members members (default 5000) with a question to all of them.
//
// Listens on 127.0.0.1 only and runs until interrupted. Requests are printed one per line
// (method, path and status); headers and bodies are not, so no token or password is shown.

#include "tests/support/StandInService.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int)
{
    stopRequested = 1;
}

int usage()
{
    std::cerr << "usage: pelimo-stand-in [--port N] [--seed demo|console|large] [--members N] [--demo-password TEXT]"
                 " [--pairing-ttl SECONDS]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    int port = 8080;
    std::string seed;
    std::string password = "demo1234";
    long pairingTtl = 0;
    int members = 5000;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i + 1 >= argc)
            return usage();
        const std::string value = argv[++i];
        if (argument == "--port") {
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || number < 0 || number > 65535)
                return usage();
            port = static_cast<int>(number);
        } else if (argument == "--seed") {
            seed = value;
        } else if (argument == "--pairing-ttl") {
            char* end = nullptr;
            pairingTtl = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || pairingTtl < 1 || pairingTtl > 86400)
                return usage();
        } else if (argument == "--members") {
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            if (*end != '\0' || number < 0 || number > 1000000)
                return usage();
            members = static_cast<int>(number);
        } else if (argument == "--demo-password") {
            password = value;
        } else {
            return usage();
        }
    }
    if (!seed.empty() && seed != "demo" && seed != "console" && seed != "large") {
        std::cerr << "pelimo-stand-in: unknown seed \"" << seed << "\" (known: demo, console, large)\n";
        return 2;
    }

    pelimo::standin::Service service;
    if (seed == "demo")
        service.seedDemo(password);
    else if (seed == "console")
        service.seedConsole(password);
    else if (seed == "large")
        service.seedLarge(members, password);
    if (pairingTtl > 0)
        service.withState([&](pelimo::standin::State& state) { state.devicePairingTtl = std::chrono::seconds(pairingTtl); });
    try {
        service.start(port);
    } catch (const std::exception& error) {
        std::cerr << "pelimo-stand-in: " << error.what() << " (port " << port << ")\n";
        return 1;
    }
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::cout << "pelimo-stand-in: listening on " << service.baseUrl() << std::endl;

    std::size_t shown = 0;
    while (stopRequested == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const auto requests = service.requests();
        for (; shown < requests.size(); ++shown)
            std::cout << requests[shown].method << " " << requests[shown].path << std::endl;
    }
    service.stop();
    return 0;
}
