// Storyboard "Main", scene "TestScreen": the QA environment screen.
#include "app/TestViewController.h"

#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"

namespace {

ui::StoryboardRegistrar testScene("Main", "TestScreen",
                                  {[](ui::NibLoader& loader) { return loader.make<TestViewController>(); },
                                   nullptr,
                                   {}});

}  // namespace
