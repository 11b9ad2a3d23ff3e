// Where the runnable application finds the carrier's servers: a settings file of "key = value"
// lines and the command line. Every root must be https, or http to a loopback host.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tool {

struct ServerRoots {
    std::string account;    // the account web server
    std::string instore;    // the in-store backend
    std::string gateway;    // the data-meter gateway
};

// The root as it will be used (a trailing "/" added), or nothing with `error` set when it is not
// an https URL or an http URL of a loopback host.
std::optional<std::string> checkedRoot(const std::string& text, std::string& error);

// Reads "account", "instore" and "gateway" from a settings file into `roots`; blank lines and
// lines starting with "#" are skipped. False with `error` naming the line when a line is bad.
bool readSettingsFile(const std::string& path, ServerRoots& roots, std::string& error);

// Points the application's build settings at the roots.
void applyServerRoots(const ServerRoots& roots);

}  // namespace tool
