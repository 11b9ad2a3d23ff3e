// The rows of the selection lists. Outlets only: the storyboard's prototypes build them, and their
// layout answers the height a row's texts need (the content view's fitting size). Main thread.
#pragma once

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

#include <memory>

// "SelectionTopCell": the workshop list's header.
class SelectionTopCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> lblTop, lblBottom;
};

// "AppointmentSelectionTopCell": the appointment-type list's header, its texts the layout's.
class AppointmentSelectionTopCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Label> lblTop, lblBottom;
};

// "WorkshopSelectionCell": one offer of either list.
class WorkshopSelectionCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    std::weak_ptr<ui::Button> btnTouch;   // over the whole row
    std::weak_ptr<ui::Label> title, details;
    std::weak_ptr<ui::View> box;          // framing view
};
