/*
 * Sets the class-wide default that MyTabBarController's overrides depart from.
 */
#include "app/MyTabBarController.h"

void installNavigationControllerOrientationRules() {
    ui::NavigationController::setClassOrientationRules(false, ui::OrientationMask::Portrait);
}
