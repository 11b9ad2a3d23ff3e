/*
 * Builds the booking commands, sends them and turns each outcome into a notification. The public
 * calls fill a parameter dictionary and pass it to sendRequest with a Family and the slot flag.
 * sendRequest adds the header block, works out the failure name in advance and starts the
 * operation. A completed transfer goes through parseResponseObject, which picks the name from the
 * reply's command and status; a failed one posts the name worked out earlier. The caller's token
 * is carried by the callbacks, so both paths can hand it back.
 */
#include "booking/WebRequestHandler.h"

#include "services/InStoreGlobals.h"
#include "services/Utils.h"

#include "platform/foundation/NotificationCenter.h"

#include <array>
#include <string_view>

namespace {

struct ReplyRow {
    std::string_view cmd;
    std::string_view stem;           // "NOTIFICATION_" + stem + "_SUCCESS" / "_FAILED"
    std::string_view scheduleStem;   // used instead when the request asked for slots; empty: same
};

// The spelling of commands and stems has to match the notification constants in the header,
// because the names are put together from these texts at run time and a mismatch would reach no
// observer.
constexpr std::array<ReplyRow, 6> kReplies{{
    {"getScheduledWorkshops", "WORKSHOP", "WORKSHOP_LIST"},
    {"getScheduledApointments", "APOINTMENT", "APOINTMENT_LIST"},
    {"registerWorkshop", "WORKSHOP_REGISTRATION", {}},
    {"registerApointment", "APOINTMENT_REGISTRATION", {}},
    {"cancelWorkshop", "WORKSHOP_CANCEL", {}},
    {"cancelApointment", "APOINTMENT_CANCEL", {}},
}};

std::string notificationName(std::string_view stem, bool success) {
    std::string name = "NOTIFICATION_";
    name += stem;
    name += success ? "_SUCCESS" : "_FAILED";
    return name;
}

// Only absence leaves the key out; any other value is set as it is. The dictionary is filled
// through a const reference, so set changes the contents the caller's handle refers to, and the
// callers rely on that.
void setIfPresent(const fnd::Value& params, const char* key, const fnd::Value& value) {
    if (!value.isAbsent()) params.set(key, value);
}

}  // namespace

WebRequestHandler& WebRequestHandler::getManager() {
    // Because it is never deleted, the completion callback in sendRequest can capture a bare this.
    static WebRequestHandler* manager = new WebRequestHandler();   // lives to the process end
    return *manager;
}

// "getScheduledWorkshops" with the schedule flag and no success gives
// "NOTIFICATION_WORKSHOP_LIST_FAILED"; without the flag it gives "NOTIFICATION_WORKSHOP_FAILED".
// For "cancelWorkshop" the flag changes nothing, as its row has no schedule stem.
std::string WebRequestHandler::notificationFor(const std::string& cmd, bool isScheduleList, bool success) {
    for (const ReplyRow& row : kReplies) {
        if (row.cmd != cmd) continue;
        return notificationName(isScheduleList && !row.scheduleStem.empty() ? row.scheduleStem : row.stem, success);
    }
    return {};
}

fnd::Value WebRequestHandler::getParams(const std::string& cmdType) const {
    Utils& utils = Utils::sharedUtilsManager();
    fnd::Value params = fnd::Value::dictionary();
    params.set("cmd", cmdType);
    // With no store chosen the key is left out rather than sent empty.
    if (!gInStoreStoreId.empty()) params.set("storeId", gInStoreStoreId);
    params.set("ostype", utils.osName());
    params.set("appversion", utils.appVersion());
    params.set("jtkversion", utils.jtkVersion().value_or(""));   // the six fields always go out
    params.set("mdn", utils.mdn());
    return params;
}

fnd::Value WebRequestHandler::getSchedulesParam(const fnd::Value& offerId, const fnd::Value& categoryId,
                                                const std::string& cmdType) const {
    fnd::Value params = getParams(cmdType);
    setIfPresent(params, "id", offerId);
    setIfPresent(params, "categoryId", categoryId);
    // The command is the same one that fetches the offer list; this field marks the request as one
    // for slots. The reply side learns the difference from the flag getSchedules passes to
    // sendRequest.
    params.set("scheduleListOnly", "true");
    return params;
}

WebRequestHandler::OperationRef WebRequestHandler::getWrokshopAppointments(const std::string& cmdType,
                                                                          const fnd::Value& requestToken) {
    return sendRequest(getParams(cmdType), Family::List, false, cmdType, requestToken);
}

WebRequestHandler::OperationRef WebRequestHandler::getSchedules(const fnd::Value& offerId,
                                                               const fnd::Value& categoryId,
                                                               const std::string& cmdType,
                                                               const fnd::Value& requestToken) {
    return sendRequest(getSchedulesParam(offerId, categoryId, cmdType), Family::List, true, cmdType, requestToken);
}

WebRequestHandler::OperationRef WebRequestHandler::registerItem(const RegistrationDataRef& item,
                                                               const std::string& cmdType,
                                                               const fnd::Value& requestToken) {
    fnd::Value params = getParams(cmdType);
    // A null item still sends the command, with the common fields and no booking details.
    if (item) {
        setIfPresent(params, "scheduleId", item->scheduleId);
        setIfPresent(params, "firstName", item->firstName);
        setIfPresent(params, "lastName", item->lastName);
        setIfPresent(params, "email", item->email);
        setIfPresent(params, "date", item->date);
        setIfPresent(params, "starttime", item->startTime);
        setIfPresent(params, "endtime", item->endTime);
        setIfPresent(params, "name", item->name);
        setIfPresent(params, "categoryName", item->categoryName);
        // Separate from the common "mdn" field, which getParams takes from Utils.
        setIfPresent(params, "eventMDN", item->eventMDN);
    }
    params.set("smsNotification", "N");
    return sendRequest(params, Family::Register, false, cmdType, requestToken);
}

WebRequestHandler::OperationRef WebRequestHandler::cancelItem(const RegistrationDataRef& item,
                                                             const std::string& cmdType,
                                                             const fnd::Value& requestToken) {
    fnd::Value params = getParams(cmdType);
    if (item) {
        setIfPresent(params, "scheduleId", item->scheduleId);
        // The key sent differs from the field's name: registrationId goes out as "registrantId".
        setIfPresent(params, "registrantId", item->registrationId);
        setIfPresent(params, "eventMDN", item->eventMDN);
    }
    return sendRequest(params, Family::Cancel, false, cmdType, requestToken);
}

net::URLRequest WebRequestHandler::initializeHttpClient(const fnd::Bytes& body, const std::string& URL,
                                                        int connectionTimeOut) {
    httpClientRequest = backend::commandRequest(body, URL, connectionTimeOut);
    return httpClientRequest;
}

WebRequestHandler::OperationRef WebRequestHandler::sendRequest(const fnd::Value& params, Family family,
                                                              bool isScheduleList, const std::string& cmdType,
                                                              const fnd::Value& requestToken) {
    // Has to come before envelopeBody, which builds the body from the dictionary as it stands at
    // that call.
    params.set("header", backend::headerBlock());
    net::URLRequest request =
        initializeHttpClient(backend::envelopeBody(params), backend::commandURL(), backend::kCommandTimeOut);

    // A failed transfer is announced by the family of the command sent, never by a reply.
    const bool apointment = cmdType == (family == Family::List       ? "getScheduledApointments"
                                        : family == Family::Register ? "registerApointment"
                                                                     : "cancelApointment");
    // Together with the flag above this gives the failure name: "registerApointment" in
    // Family::Register leads to "NOTIFICATION_APOINTMENT_REGISTRATION_FAILED", and a workshop slot
    // request to "NOTIFICATION_WORKSHOP_LIST_FAILED". A command other than the family's
    // appointment command counts as a workshop one.
    const char* stem = family == Family::List       ? (isScheduleList ? "_LIST" : "")
                       : family == Family::Register ? "_REGISTRATION"
                                                    : "_CANCEL";
    const std::string failureName =
        notificationName(std::string(apointment ? "APOINTMENT" : "WORKSHOP") + stem, false);

    // Both callbacks run after this method has returned, so they hold copies of the texts and the
    // token rather than references.
    auto operation = net::HTTPRequestOperation::withRequest(
        request,
        [this, cmdType, isScheduleList, failureName, requestToken](const OperationRef& finished) {
            parseResponseObject(finished, cmdType, isScheduleList, failureName, requestToken);
        },
        [failureName, requestToken](const OperationRef&, const fnd::ErrorRef&) {
            fnd::NotificationCenter::defaultCenter().post(failureName, {}, backend::userInfoWithToken(requestToken));
        });
    // Started once both callbacks are in place. A caller may ignore the returned operation, as
    // askForSchedules does, since the outcome arrives by notification.
    operation->start();
    return operation;
}

void WebRequestHandler::parseResponseObject(const OperationRef& forOperation, const std::string& cmdType,
                                            bool isScheduleOnly, const std::string& failureName,
                                            const fnd::Value& requestToken) {
    fnd::Value response = backend::replyOf(forOperation)["response"];
    fnd::Value status = response["statuscode"];
    fnd::Value named = response["cmd"];
    // Success needs the text "200"; a numeric 200 or a missing status counts as a failure.
    const bool success = status.isString() && status.str() == "200";

    std::string command = cmdType;
    // A command named by the reply takes precedence over the one sent. A named value that is not
    // text becomes an empty string, which matches no table row, so even a reply with status "200"
    // then ends in failureName.
    if (!named.isAbsent()) command = named.isString() ? named.str() : std::string();
    std::string name = notificationFor(command, isScheduleOnly, success);
    // A reply naming no booking command answers nothing that was asked: the sender hears of it as
    // a failure rather than waiting for ever under its overlay.
    if (name.empty()) name = failureName;
    // The response goes along on failure too, which is where ScheduleRequester::requestFailed
    // finds its "statusmessage".
    fnd::NotificationCenter::defaultCenter().post(name, response, backend::userInfoWithToken(requestToken));
}
