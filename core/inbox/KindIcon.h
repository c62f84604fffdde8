#pragma once

#include "core/model/InboxItem.h"

#include <string>

namespace pelimo::KindIcon {

// The colour a message's kind symbol is drawn in.
enum class Tint {
    accent,         // an open question, an urgent notice
    success,        // an answered question
    secondary,      // an ordinary notice
    secondaryFaded, // an expired question (secondary at half opacity)
};

// "checkmark.circle.fill" for an answered ask, "bubble.left.fill" for any other ask,
// "bell.badge.fill" for a high-priority notice, "bell.fill" for any other notice.
std::string symbolName(const InboxItem& item);

// The reply state decides first (expired fades, answered is green, whatever the kind); then a
// question or an urgent notice is accent; everything else secondary.
Tint tint(const InboxItem& item);

} // namespace pelimo::KindIcon
