#pragma once

#include <string>
#include <string_view>

namespace pelimo {

// Text from the service (a title, a name, a note, an answer) as it is put on screen or into a
// notification. Only what is shown changes: the stored text, and what is copied, stay as
// received.
//
// Removed: the explicit direction embeddings and overrides (U+202A to U+202E), with which
// "결제<RLO>gnp.exe<PDF> 안내" would show as "결제exe.png 안내", and the C0 controls but tab and line
// feed (BEL, ESC, NUL and the like show as boxes, and NUL ends a notification's summary). Ill-formed
// UTF-8 becomes U+FFFD. Directional isolates are kept but balanced: a closing one without its
// opening is left out and openings left open are closed at the end, so the text cannot end an
// isolate around it early nor run past its own end.
std::string displayText(std::string_view text);

// displayText() for text placed inside a sentence of ours ("'%@' 아이디 해제 요청이 있습니다"):
// when it holds right-to-left letters, Arabic digits or directional marks it is wrapped in FIRST
// STRONG ISOLATE ... POP DIRECTIONAL ISOLATE, so it can neither reorder the words around it nor
// turn the sentence's direction. Other text cannot move anything in a left-to-right sentence and
// comes back as displayText() gives it.
std::string isolatedText(std::string_view text);

} // namespace pelimo
