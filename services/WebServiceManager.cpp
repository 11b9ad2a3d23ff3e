/*
 * Carries backend commands from envelope to notification. send looks the command up in a table
 * whose row decides which common fields are added, merges in the command's own fields and starts a
 * POST. A finished request goes to parseResponseObject, which picks up the session cookie, works
 * out which command the reply answers and posts its outcome; a transport failure posts a name
 * fixed at sending time. The session cookie, session id and store id are shared state that replies
 * or other commands change and later sends read.
 */
#include "services/WebServiceManager.h"

#include "services/BackendCommands.h"
#include "services/InStoreGlobals.h"
#include "services/Utils.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/net/HTTPURLResponse.h"

#include <optional>
#include <string_view>

WebServiceManager& WebServiceManager::sharedWebServiceManager() {
    // Never deleted, so the `this` held by the callbacks of running operations stays valid.
    static WebServiceManager* shared = new WebServiceManager();   // lives to the process end
    return *shared;
}

net::URLRequest WebServiceManager::initializeHttpClient(const std::optional<fnd::Bytes>& body, const std::string& URL,
                                                        int connectionTimeOut) {
    // The member is overwritten by each command; the caller works with the returned copy.
    httpClientRequest = backend::commandRequest(body, URL, connectionTimeOut);
    return httpClientRequest;
}

fnd::Value WebServiceManager::getJSONOutputForData(const fnd::Bytes& data) {
    if (data.empty()) return {};
    return fnd::json::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

void WebServiceManager::parseResponseObject(const fnd::Value& /*responseObject*/, const OperationRef& forOperation,
                                            const std::string& cmdType, const fnd::Value& objectToPass,
                                            const fnd::Value& requestToken, bool bannerLookup) {
    // The cookie counts only when its first part names the session, even on a failure status.
    if (auto response = forOperation ? forOperation->response() : nullptr) {
        // "JSESSIONID=abc; Path=/" passes, since its first part is "JSESSIONID=abc", and the whole
        // header value is stored. A header that names the session only in a later part leaves the
        // current cookie alone. This runs before the early returns below, so a reply nobody is
        // told about can still renew the cookie.
        std::string setCookie = response->valueForHTTPHeaderField("Set-Cookie");
        std::vector<std::string> parts = fnd::text::split(setCookie, ";");
        if (!parts.empty() && fnd::text::contains(parts[0], "JSESSIONID")) gInStoreSessionCookie.set(setCookie);
    }

    fnd::Value response = backend::replyOf(forOperation)["response"];
    fnd::Value status = response["statuscode"];
    fnd::Value named = response["cmd"];
    // Only the text "200" is success; a missing status or the number 200 counts as failure.
    const bool success = status.isString() && status.str() == "200";

    std::string command = cmdType;
    if (named.isString()) command = named.str();
    else if (!named.isAbsent()) return;   // not a command name: nobody is told

    std::optional<std::string> name = backend::replyNotification(command, success, bannerLookup);
    if (!name) return;

    // A failure reply is passed on too, so observers can read its contents.
    fnd::Value object = response;
    if (success && command == "getDWItems") {
        // The reply does not travel alone here: observers also get the beacon types the request
        // was made for.
        object = fnd::Value::dictionary(
            {{"responseDictionary", response}, {"apiCall", "appServer"}, {"beaconTypes", objectToPass}});
    }
    // Done before the post, so an observer that sends its next command at once already uses the
    // new session id. An id that is neither text nor number clears the old one.
    if (success && command == "onEntry") {
        fnd::Value sessionId = response["sessionid"];
        Utils::sharedUtilsManager().setSessionId(
            sessionId.isString() || sessionId.isNumber() ? std::optional<std::string>(sessionId.stringValue())
                                                         : std::nullopt);
    }
    fnd::NotificationCenter::defaultCenter().post(*name, object, backend::userInfoWithToken(requestToken));
}

WebServiceManager::OperationRef WebServiceManager::send(const Command& command) {
    const backend::CommandRow* row = backend::commandRow(command.cmd);
    if (!row) return nullptr;   // every operation names a command of the table
    Utils& utils = Utils::sharedUtilsManager();

    fnd::Value object = fnd::Value::dictionary();
    object.set("cmd", command.cmd);
    // The row's bits choose the common fields. An unknown session id or store id is left out, not
    // sent empty.
    if (row->fields & backend::kMdn) object.set("mdn", utils.mdn());
    if (row->fields & backend::kLocalTime) object.set("localtime", command.localTime.value_or(utils.deviceCurrentTime()));
    if (row->fields & backend::kAppVersion) object.set("appversion", utils.appVersion());
    if (row->fields & backend::kJtkVersion) object.set("jtkversion", utils.jtkVersion());
    if (row->fields & backend::kSessionId) {
        if (auto sessionId = utils.sessionId()) object.set("sessionId", *sessionId);
    }
    if ((row->fields & backend::kStoreId) && !gInStoreStoreId.empty()) object.set("storeId", gInStoreStoreId);
    object.set("ostype", row->ostype == backend::OsType::Fixed ? std::string("iOS") : utils.osName());
    // Added after the common fields and before "header", so no command field can replace the
    // header block.
    object.addEntries(command.fields);
    object.set("header", backend::headerBlock());

    fnd::Bytes body = backend::envelopeBody(object);
    std::string url = backend::commandURL();
    net::URLRequest request = initializeHttpClient(body, url, backend::kCommandTimeOut);
    if (command.logsRequest) fnd::log(fnd::format("====REQUEST %@=====", url + std::string(body.begin(), body.end())));

    // A transport failure has no reply to name a command, so the notification is settled here from
    // the row, or from the banner stem for a banner lookup.
    const std::string failureName = backend::notificationName(
        command.bannerLookup ? backend::kBannerLookupStem : row->transportFailureStem, false);
    // The callbacks run after send has returned, when `command` may be gone, so they capture
    // copies of what they need. The first one can still announce a failure, when the reply's
    // status is not "200".
    auto operation = net::HTTPRequestOperation::withRequest(
        request,
        [this, cmd = command.cmd, objectToPass = command.objectToPass, token = command.requestToken,
         banner = command.bannerLookup](const OperationRef& finished) {
            parseResponseObject({}, finished, cmd, objectToPass, token, banner);
        },
        [failureName, logsTimeOut = command.logsTimeOut, token = command.requestToken](const OperationRef&,
                                                                                     const fnd::ErrorRef&) {
            if (logsTimeOut) fnd::log("=======CONNECTION TIMED OUT SERVER DOESNOT RESPOND");
            fnd::NotificationCenter::defaultCenter().post(failureName, {}, backend::userInfoWithToken(token));
        });
    operation->start();
    return operation;
}
