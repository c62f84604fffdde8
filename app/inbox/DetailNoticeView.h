#pragma once

#include "core/inbox/DetailNotice.h"

#include <QWidget>

#include <optional>

class QLabel;

namespace pelimo {

// The empty detail area: a large symbol, a title and a description, centred, no buttons. The
// description wraps within 420 pixels and is as tall as its lines.
class DetailNoticeView : public QWidget {
    Q_OBJECT
public:
    explicit DetailNoticeView(QWidget* parent = nullptr);

    void show(const DetailPlaceholder& placeholder);
    const DetailPlaceholder& placeholder() const { return placeholder_; }
    QString titleText() const;
    QString descriptionText() const;
    QLabel* descriptionLabel() const { return description_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    DetailPlaceholder placeholder_;
    QLabel* symbol_;
    QLabel* title_;
    QLabel* description_;
};

} // namespace pelimo
