/*
 * Keeps the server root behind a mutex; readers receive a copy, so a later change does not affect
 * text already handed out.
 */
#include "app/BuildSettings.h"

#include <mutex>
#include <utility>

namespace {

std::mutex gRootMutex;
std::string gAccountServerRoot = "https://mobile.myorvane.invalid/";

}  // namespace

std::string accountServerRoot() {
    std::lock_guard lock(gRootMutex);
    return gAccountServerRoot;
}

void setAccountServerRoot(std::string root) {
    std::lock_guard lock(gRootMutex);
    gAccountServerRoot = std::move(root);
}

std::string keepAliveURL() { return accountServerRoot() + "hybridClient/resource/keep-alive"; }
