#pragma once

class QWidget;

namespace pelimo {

class AppModel;
class AvatarImages;
class ConsoleHub;
class ImageLoader;

// The console pane bound to the console's channel store: the store's state drawn on every change,
// the screens' requests run as store operations, and a pending request to open one message's
// responses completed once the store holds that channel. Null without a channel store.
QWidget* makeConsoleScreens(AppModel* model, ConsoleHub* hub, AvatarImages* avatars, ImageLoader* images,
                            QWidget* parent);

} // namespace pelimo
