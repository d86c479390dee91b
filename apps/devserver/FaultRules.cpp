/*
 * Parses textual fault rules into a list and picks the fault that applies to a request path. Rules
 * are tried in the order they were added and the first live match wins, so a narrow rule must be
 * added before a wildcard that covers it. One mutex guards the list and its counters, so adding
 * and matching may happen on different threads.
 */
#include "apps/devserver/FaultRules.h"

#include <charconv>

namespace devserver {

namespace {

bool ParseInt(const std::string& text, int64_t* out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), *out);
  return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool FaultRules::Add(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& why) {
    *error = "bad fault '" + text + "': " + why;
    return false;
  };
  size_t eq = text.find('=');
  if (eq == std::string::npos || eq == 0) return fail("expected PATH=KIND");
  Rule rule;
  // Paths are matched as requested, from the root; the leading "/" may be left out.
  rule.pattern = text[0] == '/' ? text.substr(0, eq) : "/" + text.substr(0, eq);
  std::string kind = text.substr(eq + 1);
  // The count is cut off first because it stands last: "status:503#2" sets remaining to 2 and
  // leaves "status:503", which then splits into the kind and 503.
  if (size_t hash = kind.find('#'); hash != std::string::npos) {
    if (!ParseInt(kind.substr(hash + 1), &rule.remaining) || rule.remaining < 1) return fail("bad count");
    kind.resize(hash);
  }
  std::string arg;
  if (size_t colon = kind.find(':'); colon != std::string::npos) {
    arg = kind.substr(colon + 1);
    kind.resize(colon);
  }
  if (kind == "status") {
    rule.fault.kind = Fault::Kind::Status;
    if (!ParseInt(arg, &rule.fault.value) || rule.fault.value < 100 || rule.fault.value > 599)
      return fail("status needs a code");
  } else if (kind == "truncate") {
    rule.fault.kind = Fault::Kind::Truncate;
    if (!ParseInt(arg, &rule.fault.value) || rule.fault.value < 0) return fail("truncate needs a byte count");
  } else if (kind == "stall") {
    rule.fault.kind = Fault::Kind::Stall;
    if (!ParseInt(arg, &rule.fault.value) || rule.fault.value < 0) return fail("stall needs seconds");
  } else if (kind == "delay") {
    rule.fault.kind = Fault::Kind::Delay;
    if (!ParseInt(arg, &rule.fault.value) || rule.fault.value < 0) return fail("delay needs milliseconds");
  } else if (kind == "drop") {
    rule.fault.kind = Fault::Kind::Drop;
  } else if (kind == "corrupt") {
    rule.fault.kind = Fault::Kind::Corrupt;
  } else {
    return fail("unknown kind");
  }
  std::lock_guard lock(mutex_);
  rules_.push_back(std::move(rule));
  return true;
}

std::optional<Fault> FaultRules::Match(const std::string& path) {
  std::lock_guard lock(mutex_);
  for (Rule& rule : rules_) {
    // A used-up rule stays in the list but is passed over, so a later rule for the same path can
    // take effect.
    if (rule.remaining == 0) continue;
    const std::string& p = rule.pattern;
    bool match = !p.empty() && p.back() == '*' ? path.compare(0, p.size() - 1, p, 0, p.size() - 1) == 0 : path == p;
    if (!match) continue;
    // Unlimited rules hold -1 and are left alone, so they do not reach 0.
    if (rule.remaining > 0) --rule.remaining;
    return rule.fault;
  }
  return std::nullopt;
}

}  // namespace devserver
