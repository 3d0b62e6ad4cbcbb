#include "vcl/gtk/CloseQuestions.h"

#include <utility>
#include <vector>

namespace vcl::gtk {
namespace {

std::vector<CloseQuestion>& Questions() {
  static std::vector<CloseQuestion> questions;
  return questions;
}

}  // namespace

void AddCloseQuestion(CloseQuestion question) { Questions().push_back(std::move(question)); }

bool CloseQuestionsAllow(GtkWindow* window) {
  for (const CloseQuestion& question : Questions())
    if (!question(window)) return false;
  return true;
}

}  // namespace vcl::gtk
