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
std::vector<std::string> demoCookieHeaders();
// The names of the demo cookies a Cookie header carries, in the header's order.
std::vector<std::string> demoCookiesIn(std::string_view cookieHeader);
// The page that lists the demo cookies its request carried.
std::string renderCookiesPage(const std::vector<std::string>& names);

std::string renderLeavePage();
std::string renderScrollPage();

}  // namespace ostrel::localapp
