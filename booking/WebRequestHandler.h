// WebRequestHandler: the booking screens' own client of the in-store backend. It sends the six
// booking commands on the backend's transport (the same path, headers and envelope as the service
// layer's client) with the booking's own common fields, and announces every outcome as one of the
// sixteen booking notifications.
//
// Main thread: operations are called on it and return the started request at once; the outcome
// arrives later on it as exactly one notification of the default centre, to every observer, whose
// object is the reply's "response" (absent after a transport failure or for a reply without one).
// A caller's request token is not sent; it comes back under kRequestTokenKey in the notification's
// user info, so a screen can tell its own reply from a late one. The session cookie is sent and
// never taken from a reply.
#pragma once

#include "booking/RegistrationData.h"

#include "services/BackendRequest.h"

#include "platform/net/HTTPRequestOperation.h"
#include "platform/net/URLRequest.h"

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

class WebRequestHandler {
public:
    using OperationRef = std::shared_ptr<net::HTTPRequestOperation>;

    static constexpr const char* kRequestTokenKey = backend::kRequestTokenKey;

    // Offer lists ("getScheduledWorkshops" / "getScheduledApointments" without "scheduleListOnly").
    static constexpr const char* kWorkshopSuccess = "NOTIFICATION_WORKSHOP_SUCCESS";
    static constexpr const char* kWorkshopFailed = "NOTIFICATION_WORKSHOP_FAILED";
    static constexpr const char* kApointmentSuccess = "NOTIFICATION_APOINTMENT_SUCCESS";
    static constexpr const char* kApointmentFailed = "NOTIFICATION_APOINTMENT_FAILED";
    // Slot lists of one offer.
    static constexpr const char* kWorkshopListSuccess = "NOTIFICATION_WORKSHOP_LIST_SUCCESS";
    static constexpr const char* kWorkshopListFailed = "NOTIFICATION_WORKSHOP_LIST_FAILED";
    static constexpr const char* kApointmentListSuccess = "NOTIFICATION_APOINTMENT_LIST_SUCCESS";
    static constexpr const char* kApointmentListFailed = "NOTIFICATION_APOINTMENT_LIST_FAILED";
    // Registrations and cancellations.
    static constexpr const char* kWorkshopRegistrationSuccess = "NOTIFICATION_WORKSHOP_REGISTRATION_SUCCESS";
    static constexpr const char* kWorkshopRegistrationFailed = "NOTIFICATION_WORKSHOP_REGISTRATION_FAILED";
    static constexpr const char* kApointmentRegistrationSuccess = "NOTIFICATION_APOINTMENT_REGISTRATION_SUCCESS";
    static constexpr const char* kApointmentRegistrationFailed = "NOTIFICATION_APOINTMENT_REGISTRATION_FAILED";
    static constexpr const char* kWorkshopCancelSuccess = "NOTIFICATION_WORKSHOP_CANCEL_SUCCESS";
    static constexpr const char* kWorkshopCancelFailed = "NOTIFICATION_WORKSHOP_CANCEL_FAILED";
    static constexpr const char* kApointmentCancelSuccess = "NOTIFICATION_APOINTMENT_CANCEL_SUCCESS";
    static constexpr const char* kApointmentCancelFailed = "NOTIFICATION_APOINTMENT_CANCEL_FAILED";

    // Created on first use.
    static WebRequestHandler& getManager();

    // The store's offer list: `cmdType` "getScheduledWorkshops" or "getScheduledApointments".
    OperationRef getWrokshopAppointments(const std::string& cmdType, const fnd::Value& requestToken = {});
    // The time slots of one offer (its id and category id; an absent one is left out).
    OperationRef getSchedules(const fnd::Value& offerId, const fnd::Value& categoryId, const std::string& cmdType,
                              const fnd::Value& requestToken = {});
    // `cmdType` "registerWorkshop" or "registerApointment".
    OperationRef registerItem(const RegistrationDataRef& item, const std::string& cmdType,
                              const fnd::Value& requestToken = {});
    // `cmdType` "cancelWorkshop" or "cancelApointment".
    OperationRef cancelItem(const RegistrationDataRef& item, const std::string& cmdType,
                            const fnd::Value& requestToken = {});

    // The notification announcing a reply that names `cmd`, by outcome; the schedule flag picks
    // the slot-list pair of the two list commands. Empty for a command outside the booking table.
    static std::string notificationFor(const std::string& cmd, bool isScheduleList, bool success);

    // The request built by the last send; each started operation holds its own copy.
    net::URLRequest httpClientRequest;

    WebRequestHandler(const WebRequestHandler&) = delete;
    WebRequestHandler& operator=(const WebRequestHandler&) = delete;

private:
    WebRequestHandler() = default;

    // Which failure a request that fails in transport posts.
    enum class Family { List, Register, Cancel };

    // The six common fields of every booking command; the header block is added at the send.
    fnd::Value getParams(const std::string& cmdType) const;
    fnd::Value getSchedulesParam(const fnd::Value& offerId, const fnd::Value& categoryId,
                                 const std::string& cmdType) const;
    OperationRef sendRequest(const fnd::Value& params, Family family, bool isScheduleList, const std::string& cmdType,
                             const fnd::Value& requestToken);
    net::URLRequest initializeHttpClient(const fnd::Bytes& body, const std::string& URL, int connectionTimeOut);
    void parseResponseObject(const OperationRef& forOperation, const std::string& cmdType, bool isScheduleOnly,
                             const std::string& failureName, const fnd::Value& requestToken);
};
