// The in-store backend's transport, shared by its two clients (the service layer's and the
// booking handler): the command URL, the envelope, the POST with its headers in their order, and
// the reading of a finished reply. Main thread only (the session cookie is read under its lock).
#pragma once

#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/Value.h"

#include <optional>
#include <string>

namespace backend {

inline constexpr int kCommandTimeOut = 60;
// The user-info key under which a caller's request token comes back with its notification.
inline constexpr const char* kRequestTokenKey = "requestToken";
// A token no other request of the process carries: "<owner>-<number>".
std::string newRequestToken(const char* owner);

// The server root followed by "geofencing/instore/doAction/".
std::string commandURL();
// The fixed "header" block every command carries.
fnd::Value headerBlock();
// {"request": command}, pretty-printed, as UTF-8 bytes.
fnd::Bytes envelopeBody(const fnd::Value& command);
// The POST for `url`: empties the shared URL cache, then sets the JSON headers, the method, the
// session cookie ("" while none is known) and, when there is a body, its length and the body.
net::URLRequest commandRequest(const std::optional<fnd::Bytes>& body, const std::string& url, int timeOut);
// The JSON value of a finished operation's body, decoded exactly by its charset; absent for no
// operation, no body, a body that does not decode, or one that is not JSON.
fnd::Value replyOf(const net::HTTPRequestOperation::Ref& operation);
// The user info that hands a caller's request token back with its notification; absent for none.
fnd::Value userInfoWithToken(const fnd::Value& token);

}  // namespace backend
