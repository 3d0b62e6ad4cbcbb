/*
 * Holds the registered questions in one process-wide list, asked in order of registration; an
 * empty list lets the window close.
 */
#include "vcl/gtk/CloseQuestions.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace vcl::gtk {
namespace {

// Built at first use, so static initializers elsewhere can already add questions.
std::vector<CloseQuestion>& Questions() {
  static std::vector<CloseQuestion> questions;
  return questions;
}

}  // namespace

void AddCloseQuestion(CloseQuestion question) { Questions().push_back(std::move(question)); }

bool CloseQuestionsAllow(GtkWindow* window) {
  const auto& questions = Questions();
  return std::all_of(questions.begin(), questions.end(),
                     [window](const CloseQuestion& question) { return question(window); });
}

}  // namespace vcl::gtk
