/*
 * Hashes a screen consistently with its equality: only the ids a kind uses are mixed in, so equal
 * screens always get equal hashes.
 */
#include "core/console/ConsoleScreen.h"

namespace pelimo {

std::size_t hashValue(const ConsoleScreen& screen)
{
    std::size_t h = static_cast<std::size_t>(screen.kind);
    // Multiplying before each xor makes the order of the ids matter.
    const auto mix = [&h](const std::string& text) { h = h * 1000003u ^ std::hash<std::string>{}(text); };
    if (screen.kind == ConsoleScreen::Kind::response || screen.kind == ConsoleScreen::Kind::thread)
        mix(screen.messageId);
    if (screen.kind == ConsoleScreen::Kind::thread)
        mix(screen.subscriptionId);
    return h;
}

} // namespace pelimo
