/*
 * Checks that, once AccessibleNames::nameUnnamedControls has been applied to the application,
 * controls built the way the screens build them are read by a screen reader under the label,
 * placeholder or tooltip they show. Each NamingCase builds one control on a fresh window.
 * shownName applies the naming, lays the control out, shows the window, runs the pending events
 * and reads the name back. The table test compares that name with the expected text. A separate
 * test checks that the line edit inside a spin box gets no name of its own.
 */
#include "app/common/AccessibleNames.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// One control built the way the screens build them, on a window of its own, and the name a
// screen reader reads for it once the window is shown.
struct NamingCase {
    const char* what;
    // Receives the window, whose vertical layout already exists, so it can add extra widgets such
    // as a buddy label or a form section. It returns the control whose name is to be read.
    std::function<QWidget*(QWidget& window)> build;
    QString expected;
};

QString shownName(const NamingCase& c)
{
    // Runs before the window is built, because each case is read only after its window has been
    // shown and its events processed.
    AccessibleNames::nameUnnamedControls(*qApp);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    QWidget* control = c.build(window);
    // A control nested in another widget is already placed through its parent, as with the spin
    // box inside its form section or a tool button inside a line edit. Only a control with no
    // parent, or one parented straight to the window, is added here.
    if (!control->parentWidget() || control->parentWidget() == &window)
        layout->addWidget(control);
    window.show();
    QCoreApplication::processEvents();
    // On Linux Qt reads a combo box by its current text and finds its name through relations.
    if (qobject_cast<QComboBox*>(control))
        return control->accessibleName();
    // Every other control is read through its accessible interface's Name text, which is what a
    // screen reader gets.
    return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name);
}

TEST(AccessibleNamesTest, FieldsAndIconOnlyButtonsAreReadByWhatTheyShow)
{
    const std::vector<NamingCase> cases = {
        {"field with a buddy label, mnemonic and all",
         [](QWidget& w) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("you@example.com"));
             // The mnemonic marker is dropped from the name, so "이메일(&E)" is expected to read as
             // "이메일(E)". The buddy label is preferred over the field's placeholder.
             auto* label = new QLabel(QStringLiteral("이메일(&E)"), &w);
             label->setBuddy(field);
             w.layout()->addWidget(label);
             return field;
         },
         QStringLiteral("이메일(E)")},
        {"field named only by its placeholder",
         [](QWidget& w) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("메시지 검색"));
             return field;
         },
         QStringLiteral("메시지 검색")},
        {"password field by its placeholder, not by what is typed",
         [](QWidget& w) {
             auto* field = new QLineEdit(&w);
             field->setEchoMode(QLineEdit::Password);
             field->setPlaceholderText(QStringLiteral("비밀번호"));
             // The typed text must not become the name; the placeholder does.
             field->setText(QStringLiteral("secret"));
             return field;
         },
         QStringLiteral("비밀번호")},
        {"field in a form layout, by its row's label",
         [](QWidget& w) {
             auto* section = new QWidget(&w);
             auto* form = new QFormLayout(section);
             auto* field = new QSpinBox(section);
             // No label widget is made by hand; the expected name is the text given to the form
             // row.
             form->addRow(QStringLiteral("반복 간격"), field);
             w.layout()->addWidget(section);
             return static_cast<QWidget*>(field);
         },
         QStringLiteral("반복 간격")},
        {"text area with a placeholder",
         [](QWidget& w) {
             auto* field = new QPlainTextEdit(&w);
             field->setPlaceholderText(QStringLiteral("할 일 메모"));
             return field;
         },
         QStringLiteral("할 일 메모")},
        {"combo box with only a tooltip",
         [](QWidget& w) {
             auto* field = new QComboBox(&w);
             field->addItems({QStringLiteral("하나"), QStringLiteral("둘")});
             // A combo box has no placeholder, so the tooltip is its only source of a name.
             field->setToolTip(QStringLiteral("채널"));
             return field;
         },
         QStringLiteral("채널")},
        {"a name given by the screen stays",
         [](QWidget& w) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("검색"));
             // A name set by the screen is expected to win over the placeholder.
             field->setAccessibleName(QStringLiteral("멤버 검색"));
             return field;
         },
         QStringLiteral("멤버 검색")},
        {"icon-only button by its tooltip",
         [](QWidget& w) {
             auto* button = new QToolButton(&w);
             button->setIcon(QApplication::style()->standardIcon(QStyle::SP_TitleBarCloseButton));
             button->setToolTip(QStringLiteral("닫기"));
             return button;
         },
         QStringLiteral("닫기")},
        {"a search field's clear button",
         [](QWidget& w) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("채널 검색"));
             // With this leading action and the clear button, the line edit holds two inner tool
             // buttons. The loop below picks the one whose default action is not among the field's
             // own actions, which is the clear button. The text is set so that there is something
             // to clear.
             field->addAction(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::LeadingPosition);
             field->setClearButtonEnabled(true);
             field->setText(QStringLiteral("학급"));
             w.layout()->addWidget(field);
             for (auto* icon : field->findChildren<QToolButton*>())
                 if (!field->actions().contains(icon->defaultAction()))
                     return static_cast<QWidget*>(icon);
             return static_cast<QWidget*>(field);
         },
         QStringLiteral("지우기")},
        {"a search field's magnifier, read as its field",
         [](QWidget& w) {
             auto* field = new QLineEdit(&w);
             field->setPlaceholderText(QStringLiteral("채널 검색"));
             // The magnifier's icon is expected to read as the field itself, under the field's
             // placeholder.
             QAction* magnifier = field->addAction(QApplication::style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                                   QLineEdit::LeadingPosition);
             field->setClearButtonEnabled(true);
             w.layout()->addWidget(field);
             for (auto* icon : field->findChildren<QToolButton*>())
                 if (icon->defaultAction() == magnifier)
                     return static_cast<QWidget*>(icon);
             return static_cast<QWidget*>(field);
         },
         QStringLiteral("채널 검색")},
        {"button with text keeps its text",
         [](QWidget& w) {
             auto* button = new QPushButton(QStringLiteral("추가"), &w);
             // A button that shows text keeps that text as its name; the tooltip is not used.
             button->setToolTip(QStringLiteral("디데이 추가"));
             return button;
         },
         QStringLiteral("추가")},
    };
    for (const NamingCase& c : cases)
        EXPECT_EQ(shownName(c), c.expected) << c.what;
}

// The line edit inside a spin box is read through the spin box, not named on its own.
TEST(AccessibleNamesTest, InnerLineEditOfASpinBoxIsNotNamedOnItsOwn)
{
    AccessibleNames::nameUnnamedControls(*qApp);
    QWidget window;
    auto* layout = new QFormLayout(&window);
    auto* spin = new QSpinBox(&window);
    layout->addRow(QStringLiteral("일"), spin);
    window.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(spin->accessibleName(), QStringLiteral("일"));
    // The spin box takes the row's label while its inner line edit stays unnamed, so a screen
    // reader does not announce it twice.
    for (auto* inner : spin->findChildren<QLineEdit*>())
        EXPECT_TRUE(inner->accessibleName().isEmpty());
}

} // namespace
} // namespace pelimo
