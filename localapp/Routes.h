/*
 * Names the paths once, for registering handlers and for building redirects to them. The server
 * registers each for GET, and kImport and kFormDemo for POST as well.
 */
#pragma once

#include <string_view>

#include "OstrelConstants.h"

// Paths the stand-in answers; the launcher's tests rely on them staying put.
namespace ostrel::localapp::routes {

inline constexpr std::string_view kStart = "/";
// Clearing the folder redirects here with "?removed=" appended, so the path must not carry a query
// itself.
inline constexpr std::string_view kImport = kImportPath;
inline constexpr std::string_view kLocalFileDemo = "/demo/local-file";
inline constexpr std::string_view kCallDemo = "/demo/call";
inline constexpr std::string_view kIframeDemo = "/demo/iframe";
inline constexpr std::string_view kFramesetDemo = "/demo/frameset";
inline constexpr std::string_view kFrameContent = "/demo/frame-content";
inline constexpr std::string_view kFormDemo = "/demo/form";
inline constexpr std::string_view kTallDemo = "/demo/tall";
inline constexpr std::string_view kDeadLinkDemo = "/demo/dead-link";
inline constexpr std::string_view kCloseDemo = "/demo/close";
inline constexpr std::string_view kDragDemo = "/demo/drag";
// The server escapes the dot before matching, so it stands for itself.
inline constexpr std::string_view kPlainTextDemo = "/demo/plain.txt";
inline constexpr std::string_view kFirstPaintBeacon = "/beacon/first-paint";
inline constexpr std::string_view kBeaconsApi = "/api/beacons";
// The page script in PageLayout.cpp spells this path out, so change both together.
inline constexpr std::string_view kShownBeacon = "/beacon/shown";
inline constexpr std::string_view kLastFormApi = "/api/last-form";

}  // namespace ostrel::localapp::routes
