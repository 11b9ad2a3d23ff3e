// The rows of the booked lists. Outlets only: the storyboard's prototypes build them, and the
// prototype of a checked-in row differs from an in-progress one in what its location title,
// check status and check image show. Main thread.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

// "TopCell": the count header.
class AppointmentTopCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> appointmentCount;
};

// A booked item.
class AppointmentCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> name, date, time, locationTitle, location, checkStatus;
    std::weak_ptr<ui::ImageView> checkImg;
    std::weak_ptr<ui::View> box;         // framing view
    std::weak_ptr<ui::Button> btnTouch;  // over the whole row
};

// The workshops' last row.
class WorkshopViewOtherCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Button> btn;
};

// The appointments' last row.
class MakeAnotherApptCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Button> btnMakeAnotherAppt;
    std::weak_ptr<ui::View> box;
};
