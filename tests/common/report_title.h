#pragma once

#include <QString>
#include <functional>

/// The title box's text as a report reads it when the title's line is written.
inline std::function<QString()> Title(const QString& title) {
  return [title] { return title; };
}
