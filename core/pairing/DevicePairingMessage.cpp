/*
 * Turns a failed request's exception into the one Korean sentence the pairing screens show. A
 * service error is looked up by its code in a fixed table, an unknown code gets the general
 * service sentence, and anything else gets the network sentence.
 */
#include "core/pairing/DevicePairingMessage.h"

#include "core/api/APIError.h"

#include <string_view>
#include <utility>

namespace pelimo::DevicePairingMessage {
namespace {

constexpr std::pair<std::string_view, std::string_view> byCode[] = {
    {"not_found", "코드가 만료되었거나 올바르지 않습니다. 새 코드를 받아 주십시오."},
    {"already_paired", "이미 연결된 기기입니다."},
    {"self_pairing", "같은 기기끼리는 연결할 수 없습니다."},
    {"identity_full", "연결 가능한 기기 수(10대)를 초과했습니다."},
    {"already_submitted", "다른 기기가 먼저 요청했습니다. 새 코드를 받아 주십시오."},
    {"not_paired", "연결된 기기가 이 기기뿐입니다."},
    {"rate_limited", "시도가 너무 잦습니다. 잠시 후 다시 시도해 주십시오."},
};
constexpr std::string_view otherServiceError = "요청을 처리하지 못했습니다. 잠시 후 다시 시도해 주십시오.";
constexpr std::string_view networkError = "네트워크에 연결할 수 없습니다. 잠시 후 다시 시도해 주십시오.";

} // namespace

std::string text(const std::exception_ptr& error)
{
    try {
        // An empty pointer rethrows nothing and falls through to the network sentence.
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError& e) {
        // A linear scan with exact, case-sensitive comparison.
        for (const auto& [code, sentence] : byCode)
            if (e.code() == code)
                return std::string(sentence);
        return std::string(otherServiceError);
    } catch (...) {
    }
    return std::string(networkError);
}

} // namespace pelimo::DevicePairingMessage
