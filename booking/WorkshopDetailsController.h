// One workshop's name and description, pushed by the workshop list; its button asks for the
// workshop's time slots and, when they arrive, pushes the schedule. Storyboard "InStoreWorkshops",
// identifier "WorkshopDetailsController". Main thread.
#pragma once

#include "booking/ScheduleRequester.h"
#include "booking/WorkshopModel.h"

#include "instore/InStoreBackAndCloseControllers.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <memory>
#include <string>
#include <utility>

class WorkshopDetailsController : public InStoreBackController, public ScheduleRequester {
public:
    WorkshopDetailsController();

    std::weak_ptr<ui::Label> lblTilte, lblDetails;

    // Set by the workshop list before the push.
    WorkshopModelRef selectedWorkshop;
    std::string storeLocation;
    void setSelectedWorkshop(WorkshopModelRef workshop) { selectedWorkshop = std::move(workshop); }
    void setStoreLocation(std::string location) { storeLocation = std::move(location); }

    void viewDidLoad() override;

    // The schedule button.
    void onScheduleWorkshop(ui::Button& sender);

protected:
    WorkshopModelRef scheduledItem() const override { return selectedWorkshop; }
    std::string scheduledStoreLocation() const override { return storeLocation; }
};
