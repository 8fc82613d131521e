/*
 * Opens the Params property editors of a dataset and of a stored procedure and plays a user's
 * clicks and typing in their dialogs. A test prepares the component, hands a script to EditQuery
 * or EditProcedure, and compares the component's parameters during and after the dialog. Edits to
 * a dataset's parameters can be seen in the component while the dialog is open and are taken back
 * unless OK is clicked. For a procedure the typed values reach the component only on OK.
 */
#include "asacomponents/ZelAsaDS.h"
#include "design/ZelPrcEd.h"
#include "design/ZelPrmEd.h"
#include "platform/rtl/Scope.h"
#include "tests/support/Database.h"
#include "tests/support/ScriptedDisplay.h"

namespace kestrune {
namespace {

using testing::ElementsAre;

/// The names of the group's controls that can be used, in tab order.
std::string Usable(const TVeluneCustomParamsDlg& dialog) {
  // Controls that sit directly on the dialog are left out, so OK, Cancel and Help do not appear in
  // the result. Each name is followed by a space, hence the space at the end of the expected
  // texts.
  std::string names;
  for (const vcl::TControl* control : dialog.GetTabOrderList())
    if (control->GetParent() != &dialog && control->IsUsable()) names += control->GetName() + " ";
  return names;
}

class ParamsEditor : public testing::Test {
 protected:
  // Registration must come first, as Edit looks the editor up by component and property name. The
  // dataset's name is set because it appears in the dialog's caption.
  ParamsEditor() {
    ZelPrmEd::Register();
    ZelPrcEd::Register();
    orders.SetName("Orders");
  }

  // The form has to be expected before Edit is called, since the script runs while Edit shows the
  // dialog.
  template <class Dialog>
  void Edit(vcl::TComponent& component, const std::function<void(Dialog&)>& user) {
    display.ExpectForm(user);
    vcl::FindPropertyEditor(designer, {&component}, "Params")->Edit();
  }
  void EditQuery(const std::function<void(TVeluneParamsDlg&)>& user) { Edit(orders, user); }
  void EditProcedure(const std::function<void(TVeluneProcParamsDlg&)>& user) { Edit(procedure, user); }

  test::ScriptedDisplay display;
  vcl::TDesigner designer;
  TAsaDataset orders;
  TAsaStoredProc procedure;
  // Refers into orders and therefore has to be declared after it.
  TVeluneParams& params = orders.GetParams();
};

TEST_F(ParamsEditor, TypesFillsNullsAndRenamesOnOk) {
  // Setting the text creates the parameters, one for each of the three markers.
  orders.GetSQL().SetText("select * from orders where id = :id and item = :item and note = :note");
  EditQuery([](TVeluneParamsDlg& dialog) {
    EXPECT_EQ(dialog.GetCaption(), "Orders.TVeluneParams Parameters");
    // Joins both boxes to check them at once: the name is id and the value is empty.
    EXPECT_EQ(dialog.edParamName.GetText() + dialog.edParamValue.GetText(), "id");
    test::Choose(dialog.cbDataType, "vtInteger");
    dialog.edParamValue.Type("42");
    dialog.lbParamNames.Select(1);
    dialog.edParamName.Type("article");
    dialog.cbNull.Click();
    // Going back to the first line shows that 42 was kept when the selection moved, and that the
    // null set for the second line did not spread to it.
    dialog.lbParamNames.Select(0);
    EXPECT_EQ(dialog.edParamValue.GetText(), "42");
    EXPECT_FALSE(dialog.cbNull.GetChecked());
    dialog.lbParamNames.Select(2);
    // This click sets null, as it did for item; typing a value afterwards takes the null back.
    dialog.cbNull.Click();
    dialog.edParamValue.Type("urgent");
    EXPECT_THAT(dialog.lbParamNames.GetItems().GetLines(), ElementsAre("id", "article", "note"));
    dialog.btnOK.Click();
  });
  EXPECT_EQ(params.ParamByName("id").GetValue(), vcl::Variant(42));
  // Renaming changes only the alias. The name must remain the one in the SQL text, so the
  // parameter is still found as item.
  EXPECT_EQ(params.ParamByName("item").GetAlias(), "article");
  EXPECT_TRUE(params.ParamByName("item").IsNull());
  EXPECT_EQ(params.ParamByName("note").GetValue(), vcl::Variant("urgent"));
  EXPECT_TRUE(designer.IsModified());
}

TEST_F(ParamsEditor, LeavesAnEmptyTextAfterChoosingNoTypeOrUncheckingNull) {
  params.CreateParam("a").SetAsInteger(1);
  params.CreateParam("b").SetAsString("text");
  EditQuery([](TVeluneParamsDlg& dialog) {
    // Choosing no type throws away the value 1. After OK the parameter is an empty string and not
    // an untyped one.
    dialog.cbDataType.Select(vtUnknown);
    dialog.lbParamNames.Select(1);
    // The first click makes the parameter null and the second undoes that, but the old text does
    // not come back.
    dialog.cbNull.Click();
    dialog.cbNull.Click();
    EXPECT_EQ(dialog.edParamValue.GetText(), "");
    dialog.btnOK.Click();
  });
  for (const TVeluneParam* param : params.GetDistinctParams()) {
    EXPECT_EQ(param->GetDataType(), vtString);
    EXPECT_EQ(param->GetValue(), vcl::Variant(""));
  }
}

TEST_F(ParamsEditor, AddsByTheCountUpTo255AndDeletesTheSelectedLine) {
  EditQuery([&](TVeluneParamsDlg& dialog) {
    // Without a line there is nothing to edit or delete, so the boxes and the Delete button are
    // disabled.
    EXPECT_EQ(Usable(dialog), "lbParamNames btnNew btnReset ");
    for (int i = 0; i < 3; ++i) dialog.btnNew.Click();
    EXPECT_EQ(Usable(dialog),
              "lbParamNames edParamName cbDataType edParamValue cbNull btnNew btnDelete btnReset ");
    // A new line is selected at once, so this text belongs to p3.
    dialog.edParamValue.Type("kept");
    dialog.lbParamNames.Select(1);
    dialog.btnDelete.Click();
    dialog.btnNew.Click();
    dialog.edParamValue.Type("new");
    // Deleting the second line removed p2, and the next new line is p4: neither the freed name nor
    // the existing p3 is used.
    EXPECT_THAT(dialog.lbParamNames.GetItems().GetLines(), ElementsAre("p1", "p3", "p4"));
    EXPECT_EQ(params.ParamByName("p3").GetAsString(), "kept");
    // Deletes p4, the line just added. The value of p3 must survive although its line is the
    // neighbour.
    dialog.btnDelete.Click();
    EXPECT_EQ(params.ParamByName("p3").GetAsString(), "kept");

    while (params.GetCount() < 254) params.CreateParam("?");
    // The first click makes 255 parameters; the second must add none.
    dialog.btnNew.Click();
    dialog.btnNew.Click();
    EXPECT_EQ(params.GetCount(), 255);
  });
}

TEST_F(ParamsEditor, GivesANewLineAParameterOfItsOwn) {
  EditQuery([&](TVeluneParamsDlg& dialog) {
    for (int i = 0; i < 3; ++i) dialog.btnNew.Click();
    dialog.edParamName.Type("qty");
    // The line called qty is still the parameter p3. Deleting p2 and giving p1 the alias p3 leaves
    // a list in which what is shown and what is stored disagree, which is the trap for the new
    // line that follows.
    dialog.lbParamNames.Select(1);
    dialog.btnDelete.Click();
    dialog.lbParamNames.Select(0);
    dialog.edParamName.Type("p3");
    dialog.btnNew.Click();
    dialog.edParamName.Type("price");
    dialog.edParamValue.Type("9");
    // No line shows p4 any more, since it was renamed to price, yet the name is taken; the new
    // line must be p5.
    dialog.btnNew.Click();
    EXPECT_THAT(dialog.lbParamNames.GetItems().GetLines(), ElementsAre("p3", "qty", "price", "p5"));
    dialog.btnOK.Click();
  });
  std::vector<std::pair<std::string, std::string>> names;
  for (const TVeluneParam* param : params.GetDistinctParams())
    names.emplace_back(param->GetName(), param->GetAlias());
  EXPECT_THAT(names, ElementsAre(std::pair("p1", "p3"), std::pair("p3", "qty"), std::pair("p4", "price"),
                                 std::pair("p5", "p5")));
  // The 9 went to the parameter behind price and not to another one that its line might be
  // confused with.
  EXPECT_EQ(params.ParamByAlias("price").GetAsString(), "9");
}

TEST_F(ParamsEditor, GivesBackExactlyTheListOnCancelAndOnClosing) {
  orders.GetSQL().SetText("select :untyped, :binary, :none, :gone, :gone");
  params.ParamByName("binary").SetAsBinary("abc");
  params.ParamByName("none").SetAsInteger(5);
  params.ParamByName("none").Clear();
  params.ParamByName("gone").SetAsDate(vcl::EncodeDate(2011, 3, 15));
  // Goes by index, because a lookup by name cannot tell the two parameters called gone apart. The
  // null and bound flags are part of the comparison, so restoring the values alone would not be
  // enough.
  const auto state = [&] {
    std::vector<std::tuple<std::string, std::string, int, vcl::TBytes, bool, bool>> all;
    for (int i = 0; i < params.GetCount(); ++i) {
      const TVeluneParam& p = params.GetParam(i);
      all.emplace_back(p.GetName(), p.GetAlias(), p.GetDataType(), p.GetAsBytes(), p.IsNull(), p.GetBound());
    }
    return all;
  };
  const auto before = state();

  EditQuery([&](TVeluneParamsDlg& dialog) {
    dialog.edParamName.Type("other");
    dialog.lbParamNames.Select(3);
    dialog.btnDelete.Click();
    dialog.btnNew.Click();
    // The line is never left after this, so the text is still pending in the box when Cancel
    // closes the dialog and must not be stored then.
    dialog.edParamValue.Type("left in the box");
    dialog.btnCancel.Click();
  });
  EXPECT_EQ(state(), before);

  // This script ends without a closing button. Reset has already removed the type of binary from
  // the dataset itself, so closing has to bring back the whole former list.
  EditQuery([&](TVeluneParamsDlg& dialog) {
    dialog.btnNew.Click();
    dialog.btnReset.Click();
    EXPECT_EQ(dialog.lbParamNames.GetItems().GetCount(), 5);
    EXPECT_EQ(params.ParamByName("binary").GetDataType(), vtUnknown);
  });
  EXPECT_EQ(state(), before);
  EXPECT_FALSE(designer.IsModified());
}

TEST_F(ParamsEditor, RefusesToResetAnOpenDatasetAndAsksForHelp) {
  const test::Database database;
  const auto session = database.Connect();
  orders.SetSession(session.get());
  orders.GetSQL().SetText("select 1 as one where 1 = :id");
  params.ParamByName("id").SetAsInteger(1);
  orders.Open();
  std::string topic;
  // The handler belongs to the global application object and refers to a local variable, so it
  // must be taken out again when the test ends.
  const vcl::ScopedValue help(vcl::Application().OnHelp, [&](std::string_view asked) { topic = asked; });
  EditQuery([&](TVeluneParamsDlg& dialog) {
    // Reset has to fail before it changes anything: the value 1 that the open dataset was opened
    // with is still there afterwards.
    EXPECT_THROW(dialog.btnReset.Click(), vcl::EDatabaseError);
    EXPECT_EQ(params.ParamByName("id").GetAsInteger(), 1);
    dialog.btnHelp.Click();
  });
  EXPECT_EQ(topic, "Params_Property");
}

TEST_F(ParamsEditor, DiscoversAProceduresParametersAndStoresTheCopyOnlyOnOk) {
  test::Database database;
  database.Run(
      "create procedure store(in id integer, in data binary(8), out total integer) begin set total = id end");
  const auto session = database.Connect();
  // The editor needs both the session and the procedure's name to read the parameters from the
  // catalogue.
  procedure.SetSession(session.get());
  procedure.SetStoredProcName("store");
  // Clicks no button, so on its own it plays a user who closes the dialog, and with a click on OK
  // after it one who accepts.
  const auto fillIn = [&](TVeluneProcParamsDlg& dialog) {
    EXPECT_EQ(dialog.GetCaption(), "TVeluneParams Parameters");
    // The parameters are dictated by the database here, so lines can be neither added nor deleted.
    EXPECT_EQ(Usable(dialog), "lbParamNames edParamName cbParamType cbDataType edParamValue cbNull ");
    dialog.lbParamNames.Select(1);
    EXPECT_EQ(dialog.cbDataType.GetItems().GetString(dialog.cbDataType.GetItemIndex()), "vtBinary");
    dialog.lbParamNames.Select(0);
    dialog.edParamValue.Type("7");
    dialog.lbParamNames.Select(2);
    EXPECT_EQ(dialog.cbParamType.GetItems().GetString(dialog.cbParamType.GetItemIndex()), "Output");
    // An output takes no value from the user, so the value box and the null box are disabled.
    EXPECT_EQ(Usable(dialog), "lbParamNames edParamName cbParamType cbDataType ");
    // The 7 is only in the dialog's copy so far, and the procedure's own parameter is not bound.
    EXPECT_FALSE(procedure.ParamByName("id").GetBound());
  };

  EditProcedure(fillIn);
  EXPECT_EQ(procedure.GetParams().GetCount(), 0) << "what was discovered goes with Cancel";
  EXPECT_FALSE(designer.IsModified());

  EditProcedure([](TVeluneProcParamsDlg& dialog) { dialog.btnOK.Click(); });
  EXPECT_EQ(procedure.ParamByName("data").GetDataType(), vtBinary);
  // Makes the next dialog discover the parameters again instead of starting from those just
  // stored.
  procedure.GetParams().Clear();

  EditProcedure([&](TVeluneProcParamsDlg& dialog) {
    fillIn(dialog);
    dialog.btnOK.Click();
  });
  EXPECT_TRUE(designer.IsModified());
  procedure.ExecProc();
  // The procedure copies id to total, so the typed 7 has gone to the server and back.
  EXPECT_EQ(procedure.ParamByName("total").GetAsInteger(), 7);
}

TEST_F(ParamsEditor, LetsAProcedureWithoutANameBeDeclaredByHand) {
  const test::Database database;
  const auto session = database.Connect();
  procedure.SetSession(session.get());
  EditProcedure([](TVeluneProcParamsDlg& dialog) {
    EXPECT_EQ(Usable(dialog), "lbParamNames btnNew ");
    dialog.btnNew.Click();
    // Nothing is preselected: the user has to say what kind of parameter it is.
    EXPECT_EQ(dialog.cbParamType.GetItemIndex(), -1);
    test::Choose(dialog.cbParamType, "Result");
    EXPECT_EQ(Usable(dialog), "lbParamNames edParamName cbParamType cbDataType btnNew btnDelete ");
    // A result has no value to enter. The change to Input/Output enables the value box again,
    // which the typing below needs.
    test::Choose(dialog.cbParamType, "Input/Output");
    dialog.edParamValue.Type("x");
    dialog.btnOK.Click();
  });
  EXPECT_EQ(procedure.ParamByName("p1").GetParamType(), vptInputOutput);
  EXPECT_EQ(procedure.ParamByName("p1").GetAsString(), "x");
}

TEST_F(ParamsEditor, ShowsNoDialogWhenTheCatalogueCannotBeRead) {
  // Has no connection settings, so reading the catalogue fails. No form is expected on the
  // display, and the error must reach the caller of Edit.
  TAsaSession unreachable;
  procedure.SetSession(&unreachable);
  procedure.SetStoredProcName("store");
  EXPECT_THROW(vcl::FindPropertyEditor(designer, {&procedure}, "Params")->Edit(), EAsaException);
}

}  // namespace
}  // namespace kestrune
