// One booking as the booking screens build it: who, what, when and where, and the server's
// identifiers. A plain record, created empty by the screen that first fills it and handed on by
// reference; a field is absent until set and keeps the text as given. Main thread only.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <utility>

class RegistrationData : public fnd::Object {
public:
    fnd::Value name;
    fnd::Value categoryName;
    fnd::Value firstName;
    fnd::Value lastName;
    fnd::Value mdn;
    fnd::Value email;
    fnd::Value date;
    fnd::Value startTime;
    fnd::Value endTime;
    fnd::Value location;         // the store-address line
    fnd::Value scheduleId;       // the chosen slot's id
    fnd::Value registrationId;   // the server's id of a made registration
    fnd::Value eventMDN;         // the subscriber number sent with register and cancel

    void setName(fnd::Value v) { name = std::move(v); }
    void setCategoryName(fnd::Value v) { categoryName = std::move(v); }
    void setFirstName(fnd::Value v) { firstName = std::move(v); }
    void setLastName(fnd::Value v) { lastName = std::move(v); }
    void setMdn(fnd::Value v) { mdn = std::move(v); }
    void setEmail(fnd::Value v) { email = std::move(v); }
    void setDate(fnd::Value v) { date = std::move(v); }
    void setStartTime(fnd::Value v) { startTime = std::move(v); }
    void setEndTime(fnd::Value v) { endTime = std::move(v); }
    void setLocation(fnd::Value v) { location = std::move(v); }
    void setScheduleId(fnd::Value v) { scheduleId = std::move(v); }
    void setRegistrationId(fnd::Value v) { registrationId = std::move(v); }
    void setEventMDN(fnd::Value v) { eventMDN = std::move(v); }
};
using RegistrationDataRef = std::shared_ptr<RegistrationData>;
