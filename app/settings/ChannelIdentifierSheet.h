#pragma once

#include "core/model/SubscriptionSummary.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;

namespace pelimo {

// The identifier one subscribed channel receives: the channel's name, a field prefilled by the
// settings window, "취소" and "확인". "확인" accepts only an identifier that is not empty and not
// longer than 128 characters once trimmed of white space (line breaks too); otherwise the sheet
// stays open and says why. The accepted identifier is trimmed().
class ChannelIdentifierSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 360;

    ChannelIdentifierSheet(const SubscriptionSummary& subscription, const QString& draft, QWidget* parent);

    QLineEdit* field() const { return field_; }
    // The identifier to send, once accepted.
    const std::string& trimmed() const { return trimmed_; }

public Q_SLOTS:
    void accept() override;

private:
    QLineEdit* field_;
    QLabel* problem_;
    std::string trimmed_;
};

} // namespace pelimo
