#pragma once

#include <string>

namespace ostrel::e2e {

// Moves this process, and every process it starts afterwards, into a network
// namespace of its own with only a loopback interface, so that the fixed port
// the launcher talks to is ours alone while another test run uses the same
// machine. Must run while the process has a single thread (first thing in
// main). Root gets the namespace directly; other users through a user namespace
// that maps them onto themselves. Returns an empty string on success, otherwise
// why the shared network stays in use.
std::string EnterPrivateNetwork();

}  // namespace ostrel::e2e
