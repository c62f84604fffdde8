/*
 * Checks, on a dialog built for the purpose, how the form guards should treat the wheel and
 * Return. The wheel should scroll a form past fields that lack the focus. Return in a field should
 * run only that field's own action and never the dialog's default button, while Ctrl+Return does
 * press it. Qt's own input dialog should still accept on Return. The Confirmation tests expect a
 * question box whose default and escape buttons are both the button held in safe, with plain-text
 * labels, and whose exec returns true only when the action is clicked.
 */
#include "app/common/Confirmation.h"
#include "app/common/FormGuards.h"
#include "tests/support/FormProbes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::focusIn;
using testing::pressInNextModal;
using testing::turnWheel;
using testing::valuesTheWheelChanged;

// A dialog whose form is taller than its scroll area, with one field of each kind between spacers,
// a line field with an action of its own and a default button.
struct Form {
    // A line field comes first; the combo, date, spin and slider each follow a 120-pixel spacer,
    // and the checkbox comes before the last spacer. Five spacers alone make 600 pixels against a
    // 260-pixel dialog, so the scroll area can always scroll.
    Form()
    {
        auto* column = new QVBoxLayout(&dialog);
        scroll = new QScrollArea(&dialog);
        scroll->setWidgetResizable(true);
        auto* content = new QWidget;
        auto* rows = new QVBoxLayout(content);
        // Each call adds a fixed-height label to the content column, pushing whatever is added
        // next 120 pixels further down.
        const auto spacer = [&] {
            auto* gap = new QLabel(QStringLiteral("…"), content);
            gap->setFixedHeight(120);
            rows->addWidget(gap);
        };
        line = new QLineEdit(content);
        rows->addWidget(line);
        combo = new QComboBox(content);
        combo->addItems({QStringLiteral("선택 입력"), QStringLiteral("필수 입력"), QStringLiteral("받지 않음")});
        spacer();
        rows->addWidget(combo);
        // A fixed starting date lets the wheel test see any change with a plain comparison.
        date = new QDateTimeEdit(QDateTime(QDate(2026, 5, 1), QTime(9, 0)), content);
        spacer();
        rows->addWidget(date);
        spin = new QSpinBox(content);
        // Values away from both ends of the range mean a wheel turn in either direction would show
        // as a change.
        spin->setValue(5);
        spacer();
        rows->addWidget(spin);
        slider = new QSlider(Qt::Horizontal, content);
        slider->setValue(50);
        spacer();
        rows->addWidget(slider);
        check = new QCheckBox(QStringLiteral("알림"), content);
        rows->addWidget(check);
        spacer();
        scroll->setWidget(content);
        column->addWidget(scroll);
        ok = new QPushButton(QStringLiteral("보내기"), &dialog);
        // The default button is what QDialog presses on Return when no focused widget takes the
        // key.
        ok->setDefault(true);
        column->addWidget(ok);
        // The lambdas capture this, so a Form must not be copied or moved once constructed.
        QObject::connect(ok, &QPushButton::clicked, [this] { ++sends; });
        QObject::connect(line, &QLineEdit::returnPressed, [this] { ++lineActions; });
        dialog.resize(300, 260);
    }

    QDialog dialog;
    QScrollArea* scroll;
    QLineEdit* line;
    QComboBox* combo;
    QDateTimeEdit* date;
    QSpinBox* spin;
    QSlider* slider;
    QCheckBox* check;
    QPushButton* ok;
    // Presses of the default button; lineActions counts the line field's own Return action. The
    // tests read both counters to tell which one a key reached.
    int sends = 0;
    int lineActions = 0;
};

TEST(FormGuards, TheWheelScrollsTheFormPastFieldsWithoutTheFocus)
{
    Form form;
    ASSERT_TRUE(focusIn(&form.dialog, form.line));
    QScrollBar* bar = form.scroll->verticalScrollBar();
    // A positive maximum shows the form overflows; without it an unchanged scroll value would
    // prove nothing.
    ASSERT_GT(bar->maximum(), 0);

    // An empty list means no field the wheel passed over changed its value.
    EXPECT_EQ(valuesTheWheelChanged(form.dialog), std::vector<std::string>{});
    EXPECT_GT(bar->value(), 0) << "the wheel over a field scrolls the form";
    // The wheel gave none of them the focus; a click or Tab still does.
    EXPECT_EQ(QApplication::focusWidget(), form.line);
    // StrongFocus is Qt's Tab-and-click policy without the wheel bit that WheelFocus adds. That is
    // why the focus stayed in the line field above.
    for (QWidget* field : std::initializer_list<QWidget*>{form.combo, form.date, form.spin})
        EXPECT_EQ(field->focusPolicy(), Qt::StrongFocus) << field->metaObject()->className();

    // A field with the focus takes the wheel.
    form.combo->setFocus(Qt::TabFocusReason);
    // The saved position shows the next turn went to the focused combo and not to the scroll area.
    const int scrolled = bar->value();
    // A negative turn moves the combo from its first item, index 0, to index 1.
    turnWheel(form.combo, -1);
    EXPECT_EQ(form.combo->currentIndex(), 1);
    EXPECT_EQ(bar->value(), scrolled);
    form.date->setFocus(Qt::TabFocusReason);
    const QDateTime before = form.date->dateTime();
    turnWheel(form.date, 1);
    EXPECT_NE(form.date->dateTime(), before);
}

TEST(FormGuards, ReturnInAFieldDoesItsOwnActionAndNeverTheDefaultButton)
{
    Form form;
    ASSERT_TRUE(focusIn(&form.dialog, form.line));
    QTest::keyClick(form.line, Qt::Key_Return);
    QTest::keyClick(form.line, Qt::Key_Enter, Qt::KeypadModifier);
    // Return and keypad Enter each fire returnPressed once, hence two.
    EXPECT_EQ(form.lineActions, 2);
    // Neither field has a Return action of its own, yet the key must still stop short of the
    // dialog.
    for (QWidget* field : std::initializer_list<QWidget*>{form.date, form.spin}) {
        ASSERT_TRUE(focusIn(&form.dialog, field));
        QTest::keyClick(field, Qt::Key_Return);
    }
    EXPECT_EQ(form.sends, 0);
    // A visible dialog shows that Return neither accepted nor closed it.
    EXPECT_TRUE(form.dialog.isVisible());

    // An action that takes its field away (a link attached closes the link field) moves the
    // focus before the key reaches the dialog: still no default button.
    QObject::connect(form.line, &QLineEdit::returnPressed, form.line, &QWidget::hide);
    ASSERT_TRUE(focusIn(&form.dialog, form.line));
    QTest::keyClick(form.line, Qt::Key_Return);
    EXPECT_FALSE(form.line->isVisible());
    EXPECT_EQ(form.sends, 0);

    // Ctrl+Return presses it from a field, without the field's action.
    form.line->show();
    ASSERT_TRUE(focusIn(&form.dialog, form.line));
    const int actions = form.lineActions;
    QTest::keyClick(form.line, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.sends, 1);
    EXPECT_EQ(form.lineActions, actions);
    // Return away from a field is still the default button's.
    ASSERT_TRUE(focusIn(&form.dialog, form.check));
    // A checkbox is not a text field, so Return reaches the dialog and presses the default button,
    // raising sends from 1 to 2.
    QTest::keyClick(form.check, Qt::Key_Return);
    EXPECT_EQ(form.sends, 2);
    // A disabled default button is not pressed by Ctrl+Return either.
    form.ok->setEnabled(false);
    ASSERT_TRUE(focusIn(&form.dialog, form.line));
    QTest::keyClick(form.line, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(form.sends, 2);
}

TEST(FormGuards, QtsInputDialogStillTakesReturn)
{
    QInputDialog input;
    input.setTextValue(QStringLiteral("이름"));
    input.show();
    auto* field = input.findChild<QLineEdit*>();
    ASSERT_TRUE(field);
    ASSERT_TRUE(focusIn(&input, field));
    QTest::keyClick(field, Qt::Key_Return);
    // Accepted shows that Return in the input dialog's own field still accepts that dialog.
    EXPECT_EQ(input.result(), QDialog::Accepted);
}

TEST(Confirmation, ReturnAndEscapeBothTakeTheSafeAnswer)
{
    QWidget parent;
    // Each key gets a fresh box, since the previous exec has already ended its own.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        const Confirmation question =
            confirmation(&parent, QMessageBox::Warning, QStringLiteral("삭제"), QStringLiteral("<b>시험</b>을 삭제할까요?"),
                         QStringLiteral("이름은 <i>그대로</i> 보입니다."), QStringLiteral("삭제"), QStringLiteral("취소"));
        EXPECT_EQ(question.box->defaultButton(), question.safe);
        EXPECT_EQ(question.box->escapeButton(), question.safe);
        EXPECT_EQ(question.act->text(), QStringLiteral("삭제"));
        // Plain text on every label means the b and i tags in the texts appear as written rather
        // than as markup.
        for (QLabel* label : question.box->findChildren<QLabel*>())
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        // The key is queued for the modal box that exec is about to open, because exec blocks
        // until that box closes.
        pressInNextModal(key);
        EXPECT_FALSE(question.exec()) << key;
    }
}

TEST(Confirmation, AClickOnTheActionGoesAhead)
{
    QWidget parent;
    const Confirmation question = confirmation(&parent, QMessageBox::Question, QStringLiteral("예약을 취소할까요?"),
                                               QStringLiteral("예약을 취소할까요?"), QStringLiteral("예약 취소"),
                                               QStringLiteral("닫기"));
    // A zero-delay single shot runs only once exec's event loop is running, so the click reaches a
    // box that is already shown.
    QTimer::singleShot(0, question.act, [act = question.act] { act->click(); });
    EXPECT_TRUE(question.exec());
}

} // namespace
} // namespace pelimo
