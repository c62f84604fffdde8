/*
 * Builds a decoding error's location as the error travels outward: each enclosing object or array
 * prepends its key or index, and the text returned by what() is rebuilt after every change.
 */
#include "core/model/DecodingError.h"

namespace pelimo {

DecodingError::DecodingError(Kind kind, std::string description)
    : std::runtime_error(description)
    , m_kind(kind)
    , m_description(std::move(description))
{
    refreshWhat();
}

void DecodingError::prependKey(std::string_view key)
{
    // For example, "created_at", then index 2, then "messages" gives "messages[2].created_at": no
    // dot goes before an index.
    if (m_path.empty() || m_path.front() == '[')
        m_path.insert(0, key);
    else
        m_path.insert(0, std::string(key) + '.');
    refreshWhat();
}

void DecodingError::prependIndex(std::size_t index)
{
    const std::string element = '[' + std::to_string(index) + ']';
    if (m_path.empty() || m_path.front() == '[')
        m_path.insert(0, element);
    else
        m_path.insert(0, element + '.');
    refreshWhat();
}

void DecodingError::refreshWhat()
{
    m_what = m_path.empty() ? m_description : m_description + " (at " + m_path + ")";
}

} // namespace pelimo
