#pragma once

#include <string>
#include <string_view>

namespace pelimo {

// The service's JSON uses snake_case keys, our records camelCase field names. Both conversions
// are stateless and only touch ASCII letters; other bytes stay where they are.

// A JSON key as the decoder matches it against field names: "message_id" -> "messageId",
// "_private_key_" -> "_privateKey_". A key that is empty, only "_", or one piece between its
// outer underscores ("messageId", "id") passes unchanged.
std::string convertFromSnakeCase(std::string_view key);

// A field name as the encoder writes it: "messageId" -> "message_id", "myURLValue" ->
// "my_url_value". Names without upper-case letters ("subscribe_code") pass unchanged.
std::string convertToSnakeCase(std::string_view name);

} // namespace pelimo
