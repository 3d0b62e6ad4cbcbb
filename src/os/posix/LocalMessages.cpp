/*
 * Hands messages posted within this process to the function last set; with none set, a post
 * returns FALSE and is dropped.
 */
#include "os/LocalMessages.h"

#include <utility>

namespace os {
namespace {

std::function<void(const MSG&)>& Poster() {
  static std::function<void(const MSG&)> poster;
  return poster;
}

}  // namespace

void SetLocalMessagePoster(std::function<void(const MSG&)> poster) { Poster() = std::move(poster); }

BOOL PostLocalMessage(const MSG& message) {
  if (!Poster()) return FALSE;
  Poster()(message);
  return TRUE;
}

}  // namespace os
