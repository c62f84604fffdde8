#pragma once

#include "core/update/AppRelease.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace pelimo {

class UpdateChecker;

// A one-line bar across the top of the main window while the update checker announces a release:
// the version, the first line of its notes, "다운로드" (opens the download page; the bar stays;
// left out when the page's address cannot be opened) and a close button that dismisses this build
// for good. Hidden while nothing is announced.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    explicit UpdateBanner(UpdateChecker* updates, QWidget* parent = nullptr);

    QString headlineText() const;
    QString notesText() const;
    QPushButton* downloadButton() const { return download_; }
    QToolButton* closeButton() const { return close_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void elideNotes();

    QString fullNotes_;

    UpdateChecker* updates_;
    QLabel* icon_;
    QLabel* headline_;
    QLabel* notes_;
    QPushButton* download_;
    QToolButton* close_;
};

} // namespace pelimo
