#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace pelimo {

// What a message card remembers of the user's doing: the text being typed, the note after the
// last reply and whether the thread is unfolded. It belongs to the conversation (the thread id),
// not to a widget, so it survives feed reloads and a card scrolled out of view and back.
struct CardViewState {
    QString replyText;
    std::optional<QString> replyNote;
    bool threadExpanded = false;
};

// The view states of the cards of one feed, by thread id. A reply that finishes after its card
// widget is gone still lands in the state, and the next widget for that thread shows it.
class CardViewStates {
public:
    std::shared_ptr<CardViewState> stateFor(const std::string& threadId)
    {
        auto& slot = states_[threadId];
        if (!slot)
            slot = std::make_shared<CardViewState>();
        return slot;
    }
    // Forgets every state (another channel was selected).
    void clear() { states_.clear(); }

private:
    std::unordered_map<std::string, std::shared_ptr<CardViewState>> states_;
};

} // namespace pelimo
