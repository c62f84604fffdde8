#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace pelimo {

// The one error of JSON decoding. It names what went wrong and where: the path of the failing
// value from the document's root, with object keys as they appear in the document and array
// elements by index ("messages[2].created_at"). Any such error fails the whole document, so no
// partly decoded record ever escapes.
class DecodingError : public std::runtime_error
{
public:
    enum class Kind {
        typeMismatch,  // the value has another JSON type than the field needs
        valueNotFound, // a required field is null
        keyNotFound,   // a required field's key is missing
        dataCorrupted, // right type, unusable content (bad date, unknown enumeration text, number out of range, malformed JSON)
    };

    DecodingError(Kind kind, std::string description);

    Kind kind() const noexcept { return m_kind; }
    // The text of the failure alone, e.g. "Invalid ISO8601 date: 2024-01-01".
    const std::string &description() const noexcept { return m_description; }
    // Where the failing value sits; empty at the document's root.
    const std::string &path() const noexcept { return m_path; }
    // The description followed by the path, for logs.
    const char *what() const noexcept override { return m_what.c_str(); }

    // Used by the decoder while the error travels outwards through objects and arrays.
    void prependKey(std::string_view key);
    void prependIndex(std::size_t index);

private:
    void refreshWhat();

    Kind m_kind;
    std::string m_description;
    std::string m_path;
    std::string m_what;
};

} // namespace pelimo
