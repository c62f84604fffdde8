#pragma once

#include "core/model/ConsoleAccount.h"

#include <QDialog>
#include <QImage>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace pelimo {

class AvatarImages;

// The invitation card: the channel's avatar and name, the QR code of its share link, the
// subscription code and three steps, 640 × 800 on white, always in light colours.
namespace InvitationCard {

inline constexpr int width = 640;
inline constexpr int height = 800;

// Draws the card into a painter whose device is at least 640 × 800 logical pixels.
void paint(QPainter& painter, const ConsoleAppDetail& channel, AvatarImages* avatars);

// The card at scale 2: a 1,280 × 1,600 image with a device pixel ratio of 2.
QImage render(const ConsoleAppDetail& channel, AvatarImages* avatars);

// The card as PNG bytes; none when it cannot be encoded.
std::optional<QByteArray> renderPNG(const ConsoleAppDetail& channel, AvatarImages* avatars);

// The QR code of a share link at scale 8, made once per link; a null image when it cannot be made.
QImage qrFor(const QString& shareLink);

} // namespace InvitationCard

// The sheet that previews the card and copies it as an image or saves it as a PNG file.
class InvitationSheet : public QDialog {
    Q_OBJECT
public:
    // Asks where to save (empty: cancelled); by default a save dialog for PNG files.
    using SaveChooser = std::function<QString(QWidget* parent, const QString& suggestedName)>;

    InvitationSheet(ConsoleAppDetail channel, AvatarImages* avatars, QWidget* parent = nullptr);

    void setSaveChooser(SaveChooser chooser) { chooser_ = std::move(chooser); }

    void copyImage();
    void saveImage();

    QLabel* errorLabel() const { return error_; }
    QPushButton* copyButton() const { return copy_; }
    QLabel* preview() const { return preview_; }

private:
    void refreshPreview();
    void showError(const QString& text);

    ConsoleAppDetail channel_;
    AvatarImages* avatars_;
    SaveChooser chooser_;
    QLabel* preview_;
    QLabel* error_;
    QPushButton* copy_;
    int copyGeneration_ = 0;
};

} // namespace pelimo
