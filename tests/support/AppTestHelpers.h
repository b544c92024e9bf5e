#pragma once

#include <QComboBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace tracelet {

// Picks the entry showing `text` as a user does from the open list: the selection moves there
// and the box reports the pick (its activated signal).
inline void PickEntry(QComboBox& box, const QString& text) {
    const int target = box.findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    box.setCurrentIndex(target);
    emit box.activated(target);
}

// Runs `action` once a modal window opened by the caller's next step is running its loop.
inline void WhenModalIsUp(std::function<void()> action) {
    QTimer::singleShot(0, std::move(action));
}

}  // namespace tracelet
