/*
 * Builds the exception's what() text: the message, then the traceback on the next line if there is
 * one.
 */
#include "engine/script/ScriptError.h"

namespace engine::script {
namespace {
std::string Describe(const std::string& message, const std::string& traceback) {
  return traceback.empty() ? message : message + "\n" + traceback;
}
}  // namespace

// The base is built first, so Describe reads both strings before they are moved from.
ScriptError::ScriptError(std::string message, std::string traceback)
    : std::runtime_error(Describe(message, traceback)),
      message_(std::move(message)),
      traceback_(std::move(traceback)) {}

}  // namespace engine::script
