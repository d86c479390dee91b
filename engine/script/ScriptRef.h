#pragma once
// ScriptRef: a C++ holder of one script value (a table or a function) kept alive
// in the VM's registry. Move-only; the registry slot is released exactly once: by
// Release(), by the destructor, or never if the VM closed first (then both are
// no-ops). The VM counts the slots still held and reports them when it closes.
// Main thread only.

#include <cstddef>
#include <cstdint>

struct lua_State;

namespace engine::script {

class ScriptVM;

namespace detail {
// Shared by a VM and the references into it; outlives the VM while references
// remain, so a late Release finds the VM gone instead of freed memory.
struct VmAnchor {
  lua_State* L = nullptr;  // null once the VM is closed
  ScriptVM* vm = nullptr;
  size_t liveRefs = 0;   // registry slots held by references
  uint32_t holders = 1;  // the VM itself plus every reference holding this anchor
};
void RetainAnchor(VmAnchor* anchor);
void DropAnchor(VmAnchor* anchor);
}  // namespace detail

class ScriptRef {
 public:
  ScriptRef() = default;
  ScriptRef(ScriptRef&& other) noexcept : anchor_(other.anchor_), ref_(other.ref_) {
    other.anchor_ = nullptr;
    other.ref_ = kNoRef;
  }
  ScriptRef& operator=(ScriptRef&& other) noexcept;
  ScriptRef(const ScriptRef&) = delete;
  ScriptRef& operator=(const ScriptRef&) = delete;
  ~ScriptRef() { Release(); }

  // Any value at idx of L's stack (empty for nil).
  static ScriptRef Capture(lua_State* L, int idx) { return ScriptRef(L, idx); }

  // Present, not released, and its VM still open.
  bool live() const;
  explicit operator bool() const { return live(); }
  // Gives the registry slot back. Idempotent; safe after the VM closed.
  void Release();

  // The VM this reference belongs to, or null when not live.
  ScriptVM* vm() const;
  // Pushes the value onto L's stack (nil when not live). For the binding layer.
  void Push(lua_State* L) const;
  // True when both refer to the same script value.
  bool SameAs(const ScriptRef& other) const;

 protected:
  static constexpr int kNoRef = -2;
  // Takes a registry slot for the value at idx of L's stack.
  ScriptRef(lua_State* L, int idx);

  detail::VmAnchor* anchor_ = nullptr;
  int ref_ = kNoRef;
};

}  // namespace engine::script
