// The data-meter gateway: its root and the JSON POSTs the application and the usage widget send it.
//
// The root is a build setting, an HTTPS base URL ending in "/"; the application and the tests
// point it at their own server before the first request. It may be read and set from any thread.
#pragma once

#include "platform/net/URLRequest.h"

#include "platform/foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

std::string dataMeterGatewayRoot();
void setDataMeterGatewayRoot(std::string root);

// The address of a gateway path ("KJPGateway/WidgetUtils/deliveryReceipt"): root and path are
// percent-escaped as UTF-8 and the path is resolved relative to the root. None when they do not
// make a URL.
std::optional<std::string> dataMeterGatewayURL(std::string_view path);

// A POST to a gateway path with "Content-Type: application/json" and `body` written as
// pretty-printed JSON; a time-out of 0 leaves the session's own. None when the address cannot be
// made or the body cannot be written; `bodyError` then holds the writer's error, if that was why.
std::optional<net::URLRequest> dataMeterGatewayRequest(std::string_view path, const fnd::Value& body,
                                                       double timeoutSeconds = 0,
                                                       fnd::ErrorRef* bodyError = nullptr);
