#pragma once

#include <QDialog>

class QHBoxLayout;
class QLineEdit;
class QVBoxLayout;

namespace pelimo {

class DevicePairingStore;

// "기존 기기에 연결": this device enters the six-character code another device of the person shows,
// and follows that device's decision as the store reports it. The field keeps only what a code can
// hold (upper-cased ASCII letters and digits, at most six).
//
// Closing the sheet while the request is still undecided does not drop it: the store follows it in
// the background and announces the outcome (the other device could otherwise still approve it
// unseen). Closing it in any other phase returns the joiner side to `entering`.
class DevicePairJoinerSheet : public QDialog {
    Q_OBJECT
public:
    static constexpr int sheetWidth = 380;

    DevicePairJoinerSheet(DevicePairingStore* store, QWidget* parent);

    QLineEdit* codeField() const { return field_; }

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void render();
    void submit();
    void leave();

    DevicePairingStore* store_;
    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
    QLineEdit* field_ = nullptr;
    QString code_;
    bool left_ = false;
};

} // namespace pelimo
