#pragma once
// What kind of panel a script-backed component stands for.

namespace LuaFramework {

enum class ViewType { ViewWindow = 0, ViewPop = 1 };

}  // namespace LuaFramework
