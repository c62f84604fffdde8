#pragma once

#include "core/api/HttpTransport.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The bytes behind an image address, as the prefetcher and the image viewer load them. An inline
// data address is decoded here without the network. Any other address must pass
// isAllowedImageAddress; it is fetched with a plain GET that sends no credentials and accepts
// at most maxImageBytes, as an outside address (HttpRequest::outsideAddress): http or https to a
// public host at every hop, a loopback address only when it is the service's own origin on this
// computer. Nothing for a refused address, a failed exchange, an answer outside 200-299 (an error
// page is not the image) or an over-size body; never throws.
//
// `idleTimeout` bounds a stalled exchange, and imageDownloadTotalTime the whole of it, so a host
// that trickles bytes cannot hold the caller; the prefetcher bounds the whole download on top.
inline constexpr std::chrono::seconds imageDownloadTotalTime{20};

std::optional<std::string> fetchImageData(HttpTransport& transport, std::string_view address,
                                          std::chrono::seconds idleTimeout);

} // namespace pelimo
