/*
 * Keeps one editor runner for the whole process; without one, RunEditor answers that nothing was
 * opened or saved.
 */
#include "coding/frontend/QuilEditorRunner.h"

#include <utility>

namespace plox::quil {

namespace {

EditorRunner& Runner() {
  static EditorRunner runner;
  return runner;
}

}  // namespace

TEditorResult RunEditor(const TEditorRequest& request) {
  if (!Runner()) return {};
  return Runner()(request);
}

void SetEditorRunner(EditorRunner runner) { Runner() = std::move(runner); }

}  // namespace plox::quil
