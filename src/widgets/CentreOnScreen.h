#pragma once

class QWidget;

namespace tracelet {

// Places a top-level window in the middle of its screen's available area. A dialog placed this
// way before it is first shown keeps the place instead of centring over its parent.
void CentreOnScreen(QWidget& window);

}  // namespace tracelet
