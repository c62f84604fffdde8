#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QSvgRenderer;

namespace pelimo {

// The stock material of the avatar picker: background presets, symbol artworks (the resource
// folder "avatars"), and the routines that turn a composition or an uploaded file into a channel
// icon text ("data:image/png;base64,…" or, for uploads, "data:image/jpeg;base64,…"), always a
// 128 × 128 pixel picture. Thread-safe: the lists are made once and never change.
namespace AvatarComposer {

struct Background {
    QString key;
    QColor from; // top of the vertical gradient
    QColor to;   // bottom
    bool transparent = false;

    friend bool operator==(const Background&, const Background&) = default;
};

struct Symbol {
    QString key;   // the artwork's name: avatars/<key>.svg
    QString label; // the tooltip
};

inline constexpr int side = 128;
// The longest icon text an upload may give, prefix included.
inline constexpr qsizetype maxUploadText = 65536;
// Files larger than this are not read at all.
inline constexpr qint64 maxUploadFileBytes = 16 * 1024 * 1024;
// Files larger than this are encoded off the GUI thread.
inline constexpr qint64 backgroundUploadBytes = 1024 * 1024;

const std::vector<Background>& backgrounds();
// The preset the picker starts on ("dawn").
const Background& initialBackground();
const std::vector<Symbol>& symbols();

// The artwork of a symbol; none when it is missing or cannot be read.
std::unique_ptr<QSvgRenderer> symbolImage(const QString& key);

// The symbol on the background (inset 16 % of the side with a background, 6 % without, none when
// filling) as a PNG icon text; none when the artwork is missing.
std::optional<QString> render(const QString& key, const Background& background, bool fill);

// An uploaded picture: its centred square scaled to 128 pixels, as PNG when the text stays within
// maxUploadText, else as JPEG at quality 80 when that does; none for a file that is too large,
// not a picture, or too detailed for either.
std::optional<QString> encodeUpload(const QString& path);
// The JPEG icon text of a prepared 128-pixel canvas; none when it would be too long.
std::optional<QString> encodeJPEG(const QImage& canvas);

} // namespace AvatarComposer

} // namespace pelimo
