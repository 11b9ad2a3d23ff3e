// The booking screens' records of the store's offer list: one workshop or appointment type the
// store offers (WorkshopModel) and one of its time slots (ScheduleItem).
//
// Plain records, created empty and filled field by field; a field is absent until set, and keeps
// what the server gave, unparsed. They travel in Value arrays and are handed from screen to screen
// by reference. Main thread only.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <utility>

class ScheduleItem : public fnd::Object {
public:
    fnd::Value id;              // becomes the booking's scheduleId
    fnd::Value date;
    fnd::Value startTime;
    fnd::Value endTime;
    fnd::Value availableSlot;   // free places, shown as given

    void setId(fnd::Value v) { id = std::move(v); }
    void setDate(fnd::Value v) { date = std::move(v); }
    void setStartTime(fnd::Value v) { startTime = std::move(v); }
    void setEndTime(fnd::Value v) { endTime = std::move(v); }
    void setAvailableSlot(fnd::Value v) { availableSlot = std::move(v); }
};
using ScheduleItemRef = std::shared_ptr<ScheduleItem>;

class WorkshopModel : public fnd::Object {
public:
    fnd::Value name;
    fnd::Value categoryName;
    fnd::Value id;                                   // sent as "id" of the slot request
    fnd::Value categoryId;                           // sent as "categoryId" of the slot request
    fnd::Value details;                              // the offer's "description"
    fnd::Value mScheduleList = fnd::Value::array();  // of ScheduleItem; shared with the slot screens

    void setName(fnd::Value v) { name = std::move(v); }
    void setCategoryName(fnd::Value v) { categoryName = std::move(v); }
    void setId(fnd::Value v) { id = std::move(v); }
    void setCategoryId(fnd::Value v) { categoryId = std::move(v); }
    void setDetails(fnd::Value v) { details = std::move(v); }
    void setMScheduleList(fnd::Value v) { mScheduleList = std::move(v); }
};
using WorkshopModelRef = std::shared_ptr<WorkshopModel>;
