// The rows of the slot lists. Outlets only: the storyboard's prototypes build them. Main thread.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

// "ScheduleTopCell": the header, the offer's name and the store's address.
class ScheduleTopCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> lblTitle, lblLocation;
};

// "WorkshopScheduleCell": one slot.
class WorkshopScheduleCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> lblDate, lblTime, lblSlots;
    std::weak_ptr<ui::Button> btnTouch;   // over the whole row
    std::weak_ptr<ui::View> box;          // framing view
};
