#pragma once
// Declares a class's engine type name: the name the component registry, the
// scene files, the logs and the scripts know it by.

#include <string_view>

#define ENGINE_TYPE(Name)                                                 \
 public:                                                                  \
  static constexpr std::string_view StaticTypeName() { return #Name; }    \
  std::string_view TypeName() const override { return StaticTypeName(); } \
                                                                          \
 private:
