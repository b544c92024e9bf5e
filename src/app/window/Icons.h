#pragma once

#include <QIcon>
#include <QPixmap>

namespace tracelet {

// The pictures of the toolbar and menu entries, drawn at run time in one style: dark outlines,
// one accent colour per kind of action. Each icon carries its own greyed disabled variant.
enum class IconKind {
    Open,
    Save,
    Resume,
    Pause,
    Move,
    Stretch,
    ZoomIn,
    ZoomOut,
    ZoomInX,
    ZoomOutX,
    ZoomInY,
    ZoomOutY,
    ZoomFit,
    ZoomAll,
    UnZoom,
    ReZoom,
    Select,
    ZoomBox,
    Cursor,
    Settings,
    Terminal,
    Calculator,
    Editor,
    Help,
    Exit,
};

QIcon MakeIcon(IconKind kind);

// The program's emblem: a small scope screen with a trace, for the about window and the title bar.
QPixmap MakeEmblem(int width, int height);

}  // namespace tracelet
