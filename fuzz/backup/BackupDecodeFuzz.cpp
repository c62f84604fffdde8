// libFuzzer target for the backup decoder: any bytes must either decode or fail with
// BackupCodec::DecodeError, and whatever decodes must survive a write and a second read.

#include "core/backup/BackupCodec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace pelimo;
    BackupFile file;
    try {
        file = BackupCodec::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const BackupCodec::DecodeError&) {
        return 0;
    }
    // A document that read must write and read again: what a reader accepted, the writer can
    // always put back. Date-times may lose their sub-second part, so compare record counts.
    const BackupFile again = BackupCodec::decode(BackupCodec::encode(file));
    for (auto kind : BackupSectionKinds::allCases)
        if (again.countSection(kind) != file.countSection(kind))
            std::abort();
    return 0;
}
