// Demo pages of what a page keeps and asks for beyond one showing: cookies that
// must outlast the launcher (or not), a form that asks before it is left, and a
// page that reports how far it has been scrolled.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ostrel::localapp {

namespace routes {
inline constexpr std::string_view kCookiesDemo = "/demo/cookies";
inline constexpr std::string_view kCookiesSet = "/demo/cookies/set";
inline constexpr std::string_view kLeavePageDemo = "/demo/leave-page";
inline constexpr std::string_view kScrollDemo = "/demo/scroll";
}  // namespace routes

// The cookies /demo/cookies/set sets: one that lasts ten days, one for the session.
inline constexpr std::string_view kLastingCookie = "ostrel-lasting";
inline constexpr std::string_view kSessionCookie = "ostrel-session";

// Set-Cookie values for both cookies.
std::vector<std::string> DemoCookieHeaders();
// The names of the demo cookies a Cookie header carries, in the header's order.
std::vector<std::string> DemoCookiesIn(std::string_view cookieHeader);
// The page that lists the demo cookies its request carried.
std::string RenderCookiesPage(const std::vector<std::string>& names);

std::string RenderLeavePage();
std::string RenderScrollPage();

}  // namespace ostrel::localapp
