#pragma once

#include <string>

namespace pelimo::FileErrorText {

// A Korean sentence saying why a file operation failed, for an errno value ("디스크 공간이
// 부족합니다."). Errors a user cannot act on read as the system's own message.
std::string describe(int error);

} // namespace pelimo::FileErrorText
