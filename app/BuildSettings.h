// Build settings of the app shell.
//
// The account server root is the production root of the carrier's mobile server, an HTTPS URL
// ending in "/". The runnable application and the tests point it at their own (loopback) server
// before the first launch; it is read on the main thread and the web client's background queue.
#pragma once

#include <string>

// The web client's load time-out and launch-request time-out, in seconds.
inline constexpr double kTimeoutInterval = 60.0;

std::string accountServerRoot();
void setAccountServerRoot(std::string root);

// The keep-alive resource. It stays under the production root whatever the QA screen chose.
std::string keepAliveURL();
