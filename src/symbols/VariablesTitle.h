#pragma once

#include <QString>

#include <string>

namespace tracelet {

// A channel title of at most `length` characters from a variable's name: its last part
// ("current" for "motors[2].current", "speed" for "motor::speed"); when that is too long, its
// start and its index or half suffix joined by "~" ("samp~[999]"), or else its start
// ("temperatu~").
QString FitTitle(const std::string& name, int length);

}  // namespace tracelet
