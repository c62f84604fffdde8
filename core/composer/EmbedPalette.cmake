# Writes the bundled emoji palette into a C++ header as a raw string (run at build time).
file(READ "${INPUT}" content)
file(WRITE "${OUTPUT}.tmp" "#pragma once\n// Generated from emoji-palette.json.\ninline constexpr char embeddedEmojiPalette[] = R\"pelimo_json(${content})pelimo_json\";\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
