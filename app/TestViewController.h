// The QA environment screen: before the first load of a QA build, testers choose the account
// server environment, the prepaid or postpay start page and a test subscriber number.
// Main thread only.
#pragma once

#include "platform/ui/ViewController.h"

class TestViewController : public ui::ViewController {};
