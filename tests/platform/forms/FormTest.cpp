/*
 * Tests a form's logic through SampleForm, without real windows: streaming, layout, events, focus,
 * modal showing and the Screen lists. Most checks read the Events log, whose exact order and
 * length also prove that nothing else fired. Showing a form needs a ScriptedDisplay, whose
 * expected user action runs while ShowModal is in progress.
 */
#include "platform/forms/DataModule.h"
#include "platform/forms/Screen.h"
#include "platform/rtl/FormFile.h"
#include "tests/platform/forms/SampleForm.h"
#include "tests/support/ScriptedDisplay.h"

namespace vcl {
namespace {

using test::SampleForm;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(Form, NestsItsControlsThroughAFormFileAndBack) {
  SampleForm form;
  TForm copy(WriteComponent(form));
  auto& secret = copy.Named<TEdit>("Secret");
  EXPECT_EQ(secret.GetParent(), &copy.Named<TGroupBox>("Group"));
  EXPECT_EQ(secret.GetOwner(), &copy);
  EXPECT_EQ(WriteComponent(copy), WriteComponent(form));
  // A component of another type than the one asked for counts as not found.
  EXPECT_RAISES(copy.Named<TButton>("Secret"), EComponentError, "Secret not found");
  EXPECT_THROW(form.Group.SetParent(&form.Group), EInvalidOperation);
}

TEST(Form, KeepsAnAlignedPanelAtItsLowerEdge) {
  SampleForm form;
  form.SetHeight(form.GetHeight() + 50);
  EXPECT_EQ(form.Buttons.GetTop(), 240 + 50 - 30);
  EXPECT_EQ(form.Buttons.GetWidth(), 200);
}

TEST(Form, FiresOnlyAnEditsChangeForWhatCodeSets) {
  SampleForm form;
  form.Name.SetText("a");
  form.Name.SetText("a");
  form.Colour.SetItemIndex(1);
  form.Sizes.SetItemIndex(2);
  form.Urgent.SetChecked(true);
  // Replacing the lines drops the selection, yet does not fire the list's click.
  form.Sizes.GetItems().SetText("S\nM");
  EXPECT_THAT(form.Events, ElementsAre("change"));
  EXPECT_EQ(form.Sizes.GetItemIndex(), -1);
}

TEST(Form, GivesAGestureTheFocusFirstAndIgnoresOneOnAnUnusableControl) {
  SampleForm form;
  form.Name.Type("a");
  form.Sizes.Select(1);
  // Selecting the line that is already selected adds no second "size".
  form.Sizes.Select(1);
  form.Urgent.Click();
  // Disabling the group makes the controls inside it unusable too, so neither "b" nor the click on
  // Aside leaves an event.
  form.Group.SetEnabled(false);
  form.Name.Type("b");
  form.Aside.Click();
  EXPECT_THAT(form.Events, ElementsAre("change", "exit", "size", "urgent"));
  EXPECT_TRUE(form.Urgent.GetChecked());
  EXPECT_EQ(form.GetActiveControl(), &form.Urgent);
}

TEST(Form, MovesTheFocusAlongTheUsableTabStops) {
  SampleForm form;
  form.Colour.SetVisible(false);
  // The search passes over Aside, which is no tab stop, and the hidden Colour.
  form.SelectNext(&form.Secret);
  EXPECT_EQ(form.GetActiveControl(), &form.Sizes);
  form.Sizes.SetEnabled(false);
  EXPECT_EQ(form.GetActiveControl(), &form.Urgent);
  // Cancel is the last tab stop, so the search wraps round to the first.
  form.SelectNext(&form.Cancel);
  EXPECT_EQ(form.GetActiveControl(), &form.Name);
  // The returned owner is dropped, which destroys the edit, so form.Name must not be used after
  // this.
  form.RemoveComponent(form.Name);
  EXPECT_EQ(form.GetActiveControl(), nullptr);
}

TEST(Form, ClosesOnceHoweverItsShowingEnds) {
  SampleForm form;
  EXPECT_RAISES(form.ShowModal(), EInvalidOperation, "no display is installed");

  test::ScriptedDisplay display;
  const auto show = [&](const std::function<void(TForm&)>& user) {
    display.ExpectForm(user);
    return form.ShowModal();
  };
  EXPECT_EQ(show([&](TForm&) { form.Ok.Click(); }), mrOk);
  EXPECT_EQ(show([](TForm&) {}), mrCancel);
  EXPECT_RAISES(show([](TForm& shown) { shown.ShowModal(); }), EInvalidOperation, "already being shown");
  EXPECT_EQ(form.GetModalResult(), mrCancel);
  // The attempt without a display logs nothing. "exit" comes from the first showing, where Ok
  // takes the focus from Name; each of the three showings then adds one "close", even the one that
  // ends by an exception.
  EXPECT_THAT(form.Events, ElementsAre("exit", "close", "close", "close"));
}

TEST(Screen, ListsFormsAndDataModulesWhileTheyLive) {
  {
    TForm form;
    TDataModule first;
    const auto second = ReadComponent("object Shop: TDataModule end");
    // A form whose reading fails must not stay in the list.
    EXPECT_THROW(TForm("object Damaged: TForm Nonsense = 1 end"), EReadError);
    EXPECT_THAT(Screen().GetForms(), ElementsAre(&form));
    EXPECT_THAT(Screen().GetDataModules(), ElementsAre(&first, second.get()));
  }
  EXPECT_THAT(Screen().GetForms(), IsEmpty());
  EXPECT_THAT(Screen().GetDataModules(), IsEmpty());
}

}  // namespace
}  // namespace vcl
