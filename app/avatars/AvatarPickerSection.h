#pragma once

#include "app/avatars/AvatarComposer.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class QAbstractButton;
class QCheckBox;
class QLabel;
class QPushButton;

namespace pelimo {

class AvatarImages;
class AvatarPreview;

// The picture part of a channel's settings form: compose a stock symbol on a background, or upload
// a picture. Every result goes into the icon value the host form owns (icon(), iconChanged());
// the picker never talks to the service. Its own choices (background, symbol, fill, upload error)
// start afresh each time it is made.
class AvatarPickerSection final : public QWidget {
    Q_OBJECT
public:
    AvatarPickerSection(const QString& channelName, std::optional<QString> icon, QWidget* parent = nullptr);

    const std::optional<QString>& icon() const { return icon_; }
    void setIcon(std::optional<QString> icon);
    void setChannelName(const QString& name);

    const AvatarComposer::Background& background() const { return background_; }
    const std::optional<QString>& selectedKey() const { return selectedKey_; }
    bool fill() const { return fill_; }
    bool uploadError() const { return uploadError_; }

    // The picker's controls, as the user presses them.
    void chooseSymbol(const QString& key);
    void chooseBackground(const AvatarComposer::Background& background);
    void setFill(bool fill);
    // Opens the file dialog ("이미지 업로드…").
    void upload();
    // Encodes the picture in that file into the icon, off the GUI thread when it is large.
    QCoro::Task<> uploadFile(QString path);
    // "기본으로": no icon, no symbol marked.
    void reset();

Q_SIGNALS:
    void iconChanged();

private:
    void rerender();
    void refresh();

    std::optional<QString> icon_;
    QString channelName_;
    AvatarComposer::Background background_ = AvatarComposer::initialBackground();
    std::optional<QString> selectedKey_;
    bool fill_ = false;
    bool uploadError_ = false;
    quint64 uploads_ = 0;

    AvatarImages* images_;
    AvatarPreview* preview_;
    QCheckBox* fillBox_;
    std::vector<QAbstractButton*> swatches_;
    std::vector<QAbstractButton*> tiles_;
    QPushButton* resetButton_;
    QLabel* errorLabel_;
};

} // namespace pelimo
