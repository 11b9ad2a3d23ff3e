/*
 * Forwards loading to the platform's controller, giving subclasses a base call to make.
 */
#include "instore/InStoreRotationController.h"

void InStoreRotationController::viewDidLoad() { ui::ViewController::viewDidLoad(); }
