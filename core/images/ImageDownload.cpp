/*
 * Turns an image address into bytes. An inline data address is decoded locally. Any other allowed
 * address gets one GET on the transport, bounded in time and size. A refused address, a non-2xx
 * status or any thrown exception gives nothing.
 */
#include "core/images/ImageDownload.h"

#include "core/images/ImageAddress.h"

namespace pelimo {

std::optional<std::string> fetchImageData(HttpTransport& transport, std::string_view address,
                                          std::chrono::seconds idleTimeout)
{
    if (isDataAddress(address))
        return decodeDataAddress(address);
    if (!isAllowedImageAddress(address))
        return std::nullopt;

    HttpRequest request;
    request.method = "GET";
    request.url = std::string(address);
    request.idleTimeout = idleTimeout;
    request.totalTimeout = imageDownloadTotalTime;
    request.maxResponseBytes = maxImageBytes;
    request.allowCredentials = false;
    request.outsideAddress = true;
    try {
        HttpResponse response = transport.send(request);
        // Only 2xx bodies count, because a 404 page's body would otherwise be handed on as image
        // bytes.
        if (response.status < 200 || response.status > 299)
            return std::nullopt;
        return std::move(response.body);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

} // namespace pelimo
