/*
 * Maps errno values to sentences for the user; any code without its own case gets the generic
 * system message.
 */
#include "core/files/FileErrorText.h"

#include <cerrno>
#include <system_error>

namespace pelimo::FileErrorText {

std::string describe(int error)
{
    switch (error) {
    case ENOENT: return "파일이 없습니다.";
    // EACCES and EPERM share one sentence, as ENOSPC and EDQUOT share another.
    case EACCES:
    case EPERM: return "파일에 접근할 권한이 없습니다.";
    case EISDIR: return "파일 자리에 폴더가 있습니다.";
    case ELOOP: return "파일 자리에 심볼릭 링크가 있습니다.";
    case ENOSPC:
    case EDQUOT: return "디스크 공간이 부족합니다.";
    case EROFS: return "읽기 전용 위치입니다.";
    case ENOTDIR: return "폴더가 있어야 할 자리에 파일이 있습니다.";
    case EIO: return "디스크에서 읽거나 쓰지 못했습니다.";
    default: return std::generic_category().message(error);
    }
}

} // namespace pelimo::FileErrorText
