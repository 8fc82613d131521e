/*
 * Runs SampleForm and the dialogs in real Qt windows and acts on them with simulated keys and
 * clicks. Since ShowModal and Execute block until their window ends, a test first hands its
 * actions to InNextWindow and only then opens the window. The actions have to end that window
 * themselves, by a button, a key or close. Results are then read from both sides: the Qt widgets
 * and the form's own controls and Events.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

#include <fstream>

#include "platform/forms/Dialogs.h"
#include "platform/forms/FileControls.h"
#include "platform/rtl/Thread.h"
#include "tests/platform/forms/SampleForm.h"
#include "tests/support/QtUser.h"

namespace vcl {
namespace {

using namespace test;
using testing::ElementsAre;

class QtDisplay : public QtTest {
 protected:
  static void ClickLine(QListWidget& list, int line, bool twice = false) {
    // The line is scrolled into view first, because its rectangle is in viewport coordinates and a
    // click outside the viewport would miss it.
    list.scrollToItem(list.item(line));
    const QPoint place = list.visualItemRect(list.item(line)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, place);
    // A plain click comes before the double click, as it does with a real mouse.
    if (twice) QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, place);
  }

  SampleForm form;
};

TEST_F(QtDisplay, PassesKeysToTheControlsInTabOrderAndEnterToTheDefaultButton) {
  InNextWindow([&](QWidget& window) {
    Type("x");
    Press(Qt::Key_Tab);
    Type("key");
    EXPECT_EQ(Find<QLineEdit>(window, "Secret").displayText(), "***");
    Press(Qt::Key_Tab);
    Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    // Reaching the list by Tab alone must not select a line; the next Down does.
    EXPECT_EQ(form.Sizes.GetItemIndex(), -1);
    Press(Qt::Key_Down);
    Press(Qt::Key_Tab);
    Press(Qt::Key_Space);
    // Return is pressed on the check box, which leaves it to the default button Ok.
    Press(Qt::Key_Return);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_THAT(form.Events, ElementsAre("change", "exit", "enter", "colour", "size", "urgent", "close"));
  EXPECT_EQ(form.Name.GetText() + form.Secret.GetText(), "xkey");
  EXPECT_TRUE(form.Urgent.GetChecked());
}

TEST_F(QtDisplay, LeavesAnEditBeforeEnterClosesTheForm) {
  // Name still has the focus here, so its exit has to be fired before the form closes, or a
  // handler that checks the input would come too late.
  InNextWindow([](QWidget&) { Press(Qt::Key_Return); });
  form.ShowModal();
  EXPECT_THAT(form.Events, ElementsAre("exit", "close"));
}

TEST_F(QtDisplay, HasAcceleratorsClicksAndEscape) {
  form.Cancel.OnClick = [&](TObject*) { form.Events.emplace_back("cancel"); };
  InNextWindow([&](QWidget& window) {
    // Alt+S belongs to the label, which passes the focus on to its FocusControl, Secret.
    Press(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(form.GetActiveControl(), &form.Secret);
    Press(Qt::Key_A, Qt::AltModifier);
    // The accelerator's click may arrive after Press has returned. Events cannot be empty here,
    // since moving to Secret has already logged "exit" and "enter".
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.Events.back() == "aside"; }, 60'000));
    ClickLine(Find<QListWidget>(window), 2);
    Click(Find(window, "Link"));
    Press(Qt::Key_Escape);
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_THAT(form.Events, ElementsAre("exit", "enter", "aside", "size", "link", "cancel", "close"));
  EXPECT_EQ(form.Sizes.GetItemIndex(), 2);
}

TEST_F(QtDisplay, KeepsTheHighlightOnTheSelectedLineOfAList) {
  InNextWindow([&](QWidget& window) {
    auto& list = Find<QListWidget>(window, "Sizes");
    ClickLine(list, 1);
    const QRect line = list.visualItemRect(list.item(1));
    const QRect last = list.visualItemRect(list.item(list.count() - 1));
    // There must be free space under the last line, or the first click below would not land beside
    // the lines.
    ASSERT_LT(last.bottom() + 5, list.viewport()->height());
    const std::pair<QPoint, Qt::KeyboardModifiers> clearing[] = {
        {QPoint(last.center().x(), last.bottom() + 5), {}},  // below the last line
        {line.center(), Qt::ControlModifier},                // on the selected line, which toggles it
    };
    for (const auto& [place, modifiers] : clearing) {
      QTest::mouseClick(list.viewport(), Qt::LeftButton, modifiers, place);
      // Qt would clear the selection on either click, while the form's list has to keep its line.
      EXPECT_THAT(list.selectedItems(), ElementsAre(list.item(1)));
    }
    window.close();
  });
  form.ShowModal();
  EXPECT_EQ(form.Sizes.GetItemIndex(), 1);
  // Only the first click changed the selection, so the two clearing clicks add no further "size".
  EXPECT_EQ(std::ranges::count(form.Events, "size"), 1);
}

TEST_F(QtDisplay, FollowsWhatCodeChangesWithoutEchoingIt) {
  // The changes are made while the window is open, so each one has to reach a widget that already
  // exists.
  InNextWindow([&](QWidget& window) {
    const int height = window.height();
    form.SetCaption("Größe");
    form.SetHeight(form.GetHeight() + 40);
    form.Secret.SetText("four");
    form.Colour.SetItemIndex(1);
    // Add returns the index of the new line, which is selected at once, so the widget needs the
    // line before the selection.
    form.Sizes.SetItemIndex(form.Sizes.GetItems().Add("XL"));
    form.Urgent.SetChecked(true);
    form.Aside.SetVisible(false);
    form.Colour.SetEnabled(false);
    form.RemoveComponent(form.Link);
    auto& added = form.Create<TEdit>();
    added.SetName("Added");
    // The new edit gets its place in the open window through its parent; only after that can it
    // take the focus.
    added.SetParent(&form.Buttons);
    added.SetFocus();

    EXPECT_EQ(window.windowTitle(), "Größe");
    EXPECT_GT(window.height(), height);
    // QRect::bottom is top + height - 1, so a panel that touches the lower edge ends at the
    // window's height - 1.
    EXPECT_NEAR(Find(window, "Buttons").geometry().bottom(), window.height() - 1, 1);
    EXPECT_EQ(Find<QLineEdit>(window, "Secret").text(), "four");
    EXPECT_EQ(Find<QComboBox>(window).currentText(), "green");
    EXPECT_EQ(Find<QListWidget>(window).currentItem()->text(), "XL");
    EXPECT_TRUE(Find<QCheckBox>(window).isChecked());
    EXPECT_FALSE(Find(window, "Aside").isVisible() || Find(window, "Link").isVisible());
    EXPECT_FALSE(Find(window, "Colour").isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), &Find(window, "Added"));
    window.close();
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  // The "exit" comes from SetFocus, which takes the focus from Name. No "colour", "size" or
  // "urgent" appears, so the widgets did not report the changes back as user input.
  EXPECT_THAT(form.Events, ElementsAre("exit", "close"));
}

TEST_F(QtDisplay, LetsTheUserResizeASizeableForm) {
  form.SetBorderStyle(bsSizeable);
  InNextWindow([&](QWidget& window) {
    // Resizing the native window stands for the user dragging its border. The new size arrives as
    // an event, hence the wait; the aligned panel then grows from 200 to about 400.
    window.windowHandle()->resize(window.size() * 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return form.GetClientHeight() != 240; }, 60'000));
    EXPECT_NEAR(form.Buttons.GetWidth(), 400, 1);
    window.close();
  });
  form.ShowModal();
}

TEST_F(QtDisplay, ShowsAHandlersExceptionInAMessageBoxAndKeepsTheFormOpen) {
  form.Ok.OnClick = [](TObject*) { throw Exception("<b>Refused</b>"); };
  QString shown;
  InNextWindow([&](QWidget& window) {
    // This has to be arranged before the click, because the message box runs its own loop inside
    // Click.
    InNextWindow([&](QWidget& box) {
      shown = dynamic_cast<QMessageBox&>(box).text();
      // As plain text the tags are shown literally instead of making the word bold.
      EXPECT_EQ(dynamic_cast<QMessageBox&>(box).textFormat(), Qt::PlainText);
      Press(Qt::Key_Return);
    });
    Click(Find(window, "Ok"));
    // Ok carries ModalResult mrOk, but the exception from its handler keeps the form from closing.
    EXPECT_TRUE(window.isVisible());
    Click(Find(window, "Cancel"));
  });
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(shown, "<b>Refused</b>");
}

TEST_F(QtDisplay, OpensAFolderOnADoubleClickOrEnterAndAcceptsTheOpenOneOnEnter) {
  std::filesystem::create_directories("data/inner");
  auto& folders = form.Create<TDirectoryListBox>();
  folders.SetName("Folders");
  folders.SetWidth(200);
  folders.SetHeight(100);
  folders.SetParent(&form);
  InNextWindow([&](QWidget& window) {
    auto& list = Find<QListWidget>(window, "Folders");
    // "data" is the only subfolder and thus the last line. Opening it puts "inner" in that place.
    ClickLine(list, list.count() - 1, true);
    EXPECT_EQ(list.item(list.count() - 1)->text().trimmed(), "inner");
    Press(Qt::Key_Down);
    // With "inner" highlighted but not yet open, Return opens it and must not reach the default
    // button.
    Press(Qt::Key_Return);
    ASSERT_TRUE(window.isVisible());
    // Now the highlighted folder is the open one, so Return goes on to Ok and closes the form.
    Press(Qt::Key_Return);
  });
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(folders.GetDirectory(), PathOf("data/inner"));
}

TEST_F(QtDisplay, PutsEveryKindOfDialogInFrontOfTheFormThatOpensIt) {
  const std::function<void(TObject*)> openers[] = {
      [](TObject*) { TOpenDialog().Execute(); },
      [](TObject*) { SampleForm().ShowModal(); },
      [](TObject*) { throw Exception("Refused"); },
  };
  // A form that stays on top would hide a dialog that is not tied to it, which makes this the
  // hardest case for the order of windows.
  form.SetFormStyle(fsStayOnTop);
  InNextWindow([&](QWidget& window) {
    for (const auto& open : openers) {
      // It starts as null for each opener, so the comparison fails if no dialog came up.
      const QWindow* behind = nullptr;
      InNextWindow([&](QWidget& dialog) {
        // The transient parent is the window that the window system keeps this dialog in front of.
        behind = dialog.windowHandle()->transientParent();
        dialog.close();
      });
      form.Aside.OnClick = open;
      Click(Find(window, "Aside"));
      EXPECT_EQ(behind, window.windowHandle());
    }
    window.close();
  });
  form.ShowModal();
}

TEST_F(QtDisplay, ChoosesAFile) {
  std::ofstream("shop.db").put('x');
  TOpenDialog dialog;
  dialog.SetFilter("Databases (*.db)|*.db|All Files (*.*)|*.*");
  dialog.SetOptions({ofNoChangeDir, ofFileMustExist});
  dialog.SetFileName(PathOf("old.db"));
  InNextWindow([](QWidget& window) {
    // The pattern *.* has to become *, since in Qt's wildcards the dot is literal and would leave
    // out names without one.
    EXPECT_THAT(dynamic_cast<QFileDialog&>(window).nameFilters(),
                ElementsAre("Databases (*.db)", "All Files (*)"));
    auto& name = Find<QLineEdit>(window, "fileNameEdit");
    EXPECT_EQ(name.text(), "old.db");
    // The bare name is resolved in the folder that the dialog took from old.db, and the result is
    // a full path.
    name.setText("shop.db");
    QTest::keyClick(&name, Qt::Key_Return);
  });
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.GetFileName(), PathOf("shop.db"));
}

TEST_F(QtDisplay, RunsWhatAWorkerThreadHandsOver) {
  // The thread starts at the end of its own constructor, when Form is already bound, and the
  // destructor waits for it, so that Execute never runs on a partly destroyed object.
  struct Closer : TThread {
    explicit Closer(TForm& form) : Form(form) { Start(); }
    ~Closer() override { WaitFor(); }
    void Execute() override {
      // A worker must not touch the form itself, so it hands this step to the main thread, which
      // carries it out while ShowModal runs its loop.
      Synchronize([&form = Form] { form.SetModalResult(mrOk); });
    }
    TForm& Form;
  };
  const Closer closer(form);
  EXPECT_EQ(form.ShowModal(), mrOk);
}

}  // namespace
}  // namespace vcl
