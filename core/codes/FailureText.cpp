/*
 * Turns a failed request into the Korean sentence a screen shows. describe() rethrows the captured
 * exception and picks a text by its type. The status-based texts for redemption and subscription
 * fall back to describe() or to the generic sentence.
 */
#include "core/codes/FailureText.h"

#include "core/api/APIError.h"
#include "core/api/HttpTransport.h"
#include "core/api/Url.h"
#include "core/device/DeviceStore.h"
#include "core/model/DecodingError.h"
#include "core/text/Whitespace.h"

namespace pelimo::FailureText {
namespace {

std::string transportText(TransportError::Kind kind)
{
    switch (kind) {
    case TransportError::Kind::timedOut:
        return "서버 응답 시간이 초과되었습니다. 잠시 후 다시 시도해 주세요.";
    case TransportError::Kind::cannotConnect:
        return "서버에 연결할 수 없습니다. 네트워크 연결을 확인해 주세요.";
    case TransportError::Kind::tooLarge:
        return "서버 응답이 너무 큽니다.";
    case TransportError::Kind::refusedScheme:
        return "허용되지 않는 서버 주소입니다.";
    case TransportError::Kind::cancelled:
        return "요청이 취소되었습니다.";
    case TransportError::Kind::other:
        break;
    }
    return "네트워크 오류가 발생했습니다.";
}

} // namespace

std::string describe(const std::exception_ptr& error)
{
    try {
        // A null pointer throws nothing and ends at the generic text.
        if (error)
            std::rethrow_exception(error);
    } catch (const APIError& e) {
        // A service message that is blank after trimming leaves this handler and also falls to the
        // generic text.
        if (!trimWhitespaceAndNewlines(e.message()).empty())
            return e.message();
    } catch (const TransportError& e) {
        return transportText(e.kind());
    } catch (const DecodingError&) {
        return "서버 응답을 읽을 수 없습니다.";
    } catch (const DeviceStoreError&) {
        return keyringRefused();
    } catch (const InvalidAddressError&) {
        return "요청에 쓸 수 없는 값입니다.";
    } catch (...) {
    }
    return generic();
}

std::string redeemError(const APIError& error)
{
    // Only redemption gives 409 a text of its own; subscribeError treats 409 like any other
    // status.
    switch (error.status()) {
    case 404:
        return "유효하지 않은 코드입니다.";
    case 410:
        return "만료된 코드입니다.";
    case 409:
        return "방향이 올바르지 않습니다.";
    default:
        return generic();
    }
}

std::string subscribeError(const APIError& error)
{
    switch (error.status()) {
    case 404:
        return "유효하지 않은 코드입니다.";
    case 410:
        return "만료된 코드입니다.";
    default:
        // Other statuses go back through describe(), so the service's own message is used whenever
        // it sent a non-blank one.
        return describe(std::make_exception_ptr(error));
    }
}

std::string keyringRefused()
{
    return "키 보관함 접근이 거부되어 구독할 수 없습니다. 키 보관함 요청을 허용한 뒤 다시 시도해 주세요.";
}

std::string generic()
{
    return "오류가 발생했습니다.";
}

std::string releaseFailed()
{
    return "요청하지 못했습니다.";
}

} // namespace pelimo::FailureText
